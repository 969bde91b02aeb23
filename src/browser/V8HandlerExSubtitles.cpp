// Page functions for the subtitle settings, run before the dispatch: a page reads and changes
// the subtitle switches and display style of the session and asks the main window to show
// the subtitles. The style is written before the main window hears of the change.

#include <json/value.h>

#include <memory>
#include <string_view>

#include "browser/BridgeCall.h"
#include "browser/CEFV8HandlerEx.h"
#include "browser/PageJson.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/Text.h"

namespace {

std::wstring SubtitlesConfig() {
    const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
    Json::Value config;
    config["isOpenSubtitles"] = style.isOpenSubtitles;
    config["fontSize"] = style.fontSize;
    config["textColor"] = style.textColor;
    config["position"] = style.position;
    config["isOpenSummary"] = style.isOpenSummary;
    return Utf8ToWide(JsonToString(config));
}

// Tells the main window which setting changed ("" when none did).
void PostSubtitleChange(const std::string& change) {
    pagemsg::PostWithLParam(WM_WEB_SUBTITLE_CONFIG, 0, std::make_unique<std::string>(change));
}

}  // namespace

bool CCEFV8HandlerEx::SubtitleExecute(const CefString& name, const CefV8ValueList& arguments,
                                      CefRefPtr<CefV8Value>& retval) {
    const std::wstring_view function = name.ToWString();
    if (function == std::wstring_view(L"getSubtitlesConfig")) {
        retval = CefV8Value::CreateString(CefString(SubtitlesConfig()));
        return true;
    }
    if (function == std::wstring_view(L"onSubtitlesConfigChange")) {
        if (!arguments.empty())
            retval =
                CefV8Value::CreateBool(arguments[0]->IsString() &&
                                       H5NOtifySubtitleConfig(arguments[0]->GetStringValue().ToString()));
        return true;
    }
    if (function == std::wstring_view(L"showSubtitles")) {
        LOGI << "CCEFV8HandlerEx::SubtitleExecuteShowSubtitles";
        gdata::GlobalData::getInstance().updateSubtitleStyle(
            [](SubtitleStyle& style) { style.isShowSubtitles = true; });
        PostSubtitleChange("ShowSubtitle");
    }
    return false;
}

bool CCEFV8HandlerEx::H5NOtifySubtitleConfig(const std::string& text) {
    LOGI << "CCEFV8HandlerEx::H5NOtifySubtitleConfig jsonStr:" << pagejson::ForLog(text);
    Json::Value config;
    if (!pagejson::Parse(text, config))
        return false;
    std::string change;
    gdata::GlobalData::getInstance().updateSubtitleStyle([&](SubtitleStyle& style) {
        const SubtitleStyle before = style;
        style.isOpenSubtitles = pagejson::Bool(config, "isOpenSubtitles");
        style.fontSize = pagejson::Int(config, "fontSize");
        style.textColor = pagejson::Text(config, "textColor");
        style.position = pagejson::Int(config, "position");
        style.isOpenSummary = pagejson::Bool(config, "isOpenSummary");
        // The last name that applies wins.
        if (style.isOpenSummary != before.isOpenSummary)
            change = "Summary";
        if (style.isOpenSubtitles != before.isOpenSubtitles)
            change = "Subtitle";
        if (style.fontSize != before.fontSize)
            change = "FontSize";
        if (style.textColor != before.textColor)
            change = "TextColor";
        if (style.position != before.position)
            change = "Positon";
    });
    PostSubtitleChange(change);
    return true;
}
