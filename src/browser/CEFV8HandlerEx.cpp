/*
 * Turns a script call on the page object into a run of one native function found by name. Execute
 * takes the browser from the current V8 context, checks the page's origin, looks the name up in an
 * index built once from the function tables, and hands the branch a BridgeCall. A failed check, an
 * unknown name or a caught exception ends in false, which leaves the call unhandled.
 */
#include "browser/CEFV8HandlerEx.h"

#include <exception>
#include <unordered_map>

#include "browser/PageFunctions.h"
#include "core/Log.h"

namespace {

using Index = std::unordered_map<std::wstring, const PageFunction*>;

// The hooks that run before the functions, as entries of their own: their names are no
// function's, so one look-up finds either.
bool Subtitles(BridgeCall& call) {
    return call.bridge.SubtitleExecute(call.name, call.arguments, call.retval);
}

bool ShortProcess(BridgeCall& call) {
    return call.bridge.ShortProcessReportHandler(call.name, call.arguments, call.retval);
}

const std::vector<PageFunction>& PreDispatch() {
    static const std::vector<PageFunction> hooks = {
        {L"getSubtitlesConfig", Subtitles},
        {L"onSubtitlesConfigChange", Subtitles},
        {L"showSubtitles", Subtitles},
        {L"shortProcessReportHandler", ShortProcess},
    };
    return hooks;
}

Index BuildIndex() {
    Index index;
    // The index keeps pointers into these tables, so they must stay in place and unchanged for as
    // long as it lives. The hooks stand first in the list: a family function that shares a hook's
    // name is never reached.
    for (const auto* family : {&PreDispatch(), &WindowPageFunctions(), &MeetingPageFunctions(),
                               &QuestionPageFunctions(), &ImPageFunctions(), &DownloadPageFunctions()})
        for (const PageFunction& function : *family)
            index.emplace(function.name, &function);  // keeps the first of a name
    return index;
}

}  // namespace

const PageFunction* FindPageFunction(const std::wstring& name) {
    // Built at the first look-up; a static local is initialised once even if threads race for it,
    // and later calls only read it.
    static const Index index = BuildIndex();
    auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

bool CCEFV8HandlerEx::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                              CefRefPtr<CefV8Value>& retval, CefString&) {
    try {
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        if (!context)
            return false;
        CefRefPtr<CefBrowser> browser = context->GetBrowser();
        if (!browser)
            return false;
        // Session tokens, keys and meeting passwords are for the service's own pages only.
        if (!origins_.Allows(context)) {
            CefRefPtr<CefFrame> frame = context->GetFrame();
            LOGW << "page object: " << name.ToWString() << " refused for the page of "
                 << PageOrigins::OriginOf(frame ? frame->GetURL().ToWString() : std::wstring());
            return false;
        }
        const PageFunction* function = FindPageFunction(name.ToWString());
        if (!function)
            return false;
        // The call only borrows the name, the arguments and the return slot by reference, so a
        // branch must not keep it after returning.
        BridgeCall call{name, arguments, browser->GetIdentifier(), *this, retval};
        return function->run(call);
    } catch (const std::exception& error) {
        LOGE << "page object: " << name.ToWString() << " failed: " << error.what();
    } catch (...) {
        LOGE << "page object: " << name.ToWString() << " failed";
    }
    return false;
}
