// Page functions for IM events, account services and page hand-overs: the hidden IM page
// reports its connection and messages, pages report backend errors, write to the client's
// log and hand requests to the main window, and read small facts and keys. Also the
// timed-process hook that runs before the dispatch.

#include <json/value.h>

#include <memory>
#include <string_view>

#include "browser/CEFV8HandlerEx.h"
#include "browser/PageFunctions.h"
#include "browser/PageJson.h"
#include "core/Crypto.h"
#include "core/GlobalData.h"
#include "core/HiddenValues.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/QueltSDKHelper.h"
#include "core/Text.h"
#include "meeting/MeetingServiceMgr.h"

namespace {

// Turns calls from web pages into window messages, log records and small answers. ImPageFunctions
// maps page names to handlers; a handler checks its arguments on the BridgeCall, then posts to the
// main window, reads the shared GlobalData or calls an H5Notify member of the bridge. Returning
// true without an answer leaves the page with undefined. Text for the main window travels as a
// heap object whose unique_ptr is moved into the post helper, so a handler must finish using it
// first. Telemetry reports take their own path, from ShortProcessReportHandler to
// H5NotifyQueltSDK, outside the table.
gdata::GlobalData& Session() {
    return gdata::GlobalData::getInstance();
}

// The IM page's events leave the page undefined.
bool Event(UINT message, const char* log = nullptr) {
    pagemsg::Post(message);
    if (log) {
        LOGI << log;
    }
    return true;
}

bool OnIMConnect(BridgeCall&) {
    return Event(WM_IM_CONNECT, "onIMConnect ");
}

// The main window signs out while this call waits for it.
bool OnIMDisconnect(BridgeCall&) {
    pagemsg::Send(WM_IM_DISCONNECT);
    LOGI << "onIMDisconnect ";
    return true;
}

bool PostMessageText(BridgeCall& call, UINT message) {
    // Any other argument count drops the message without telling the page. The text is copied to
    // the heap because the message may be handled after this call has returned; the receiver finds
    // the CefString in lParam.
    if (call.Count() == 1)
        pagemsg::PostWithLParam(message, 0, std::make_unique<CefString>(pagearg::Text(call.At(0))));
    return true;
}

bool OnIMReceiveMessages(BridgeCall& call) {
    return PostMessageText(call, WM_IM_RECEIVE_MESSAGES);
}

bool OnIMReceiveCmdMessages(BridgeCall& call) {
    return PostMessageText(call, WM_IM_RECEIVE_CMD_MESSAGES);
}

bool OnIMOnline(BridgeCall&) {
    return Event(WM_IM_ONLINE, "onIMOnline ");
}

bool OnIMOffline(BridgeCall&) {
    return Event(WM_IM_OFFLINE, "onIMOffline ");
}

// A numeric code goes to the main window; a text is only logged.
bool OnIMError(BridgeCall& call) {
    if (call.Count() != 1)
        return true;
    if (call.At(0)->IsInt()) {
        const int32_t code = call.At(0)->GetIntValue();
        // A negative code is sign-extended by the cast: in a 64-bit build -1 becomes a WPARAM with
        // all bits set, so the receiver must narrow it back to a 32-bit int.
        pagemsg::Post(WM_IM_ERROR, static_cast<WPARAM>(code));
        LOGI << "onIMError " << code;
    } else if (call.IsString(0)) {
        LOGI << "onIMError " << pagearg::Text(call.At(0));
    }
    return true;
}

bool OnIMLoginFail(BridgeCall&) {
    return Event(WM_IM_LOGIN_FAIL);
}

bool OnIMUserNotFound(BridgeCall&) {
    return Event(WM_IM_USER_NOT_FOUND);
}

bool OnIMLoginTimeout(BridgeCall&) {
    return Event(WM_IM_LOGIN_TIMEOUT, "onIMLoginTimeout");
}

bool CloseVoiceControl(BridgeCall& call) {
    pagemsg::Post(WM_CONTACT_CLOSE_VOICE_CONTROL);
    return call.Answer(true);
}

// The main window decides by the code (a disabled or expired account signs out; anything
// else is shown as a toast). The page is answered false in any case.
bool RequestError(BridgeCall& call) {
    if (call.Count() == 2) {
        // A code that is not an integer counts as 0 and a message that is not a string as empty
        // text, so a call with two arguments is still passed on.
        const int32_t code = call.At(0)->IsInt() ? call.At(0)->GetIntValue() : 0;
        auto message =
            std::make_unique<std::wstring>(call.IsString(1) ? pagearg::Text(call.At(1)) : std::wstring());
        // The record must come before the post, because std::move leaves message null.
        LOGI << "RequestError code : " << code << ", error : " << *message;
        pagemsg::PostWithWParam(WM_UI_ACCOUNT_INVALID, std::move(message), code);
    }
    return call.Answer(false);
}

bool WriteLogs(BridgeCall& call) {
    if (call.Count() == 1 && call.IsString(0)) {
        LOGI << pagearg::Text(call.At(0));
    }
    return true;
}

bool GetCloudRecordAccess(BridgeCall& call) {
    const OptionFlags options = Session().getOptionFlags();
    // Either flag alone is enough: EnableCMR false and CloseCMRTemporary true gives 1. The cast
    // makes the answer an integer, so the page sees 0 or 1 and not a boolean.
    return call.Answer(static_cast<int32_t>(options.EnableCMR || options.CloseCMRTemporary ? 1 : 0));
}

// The keys the pages encrypt contact requests with, from the settings' stored forms.
bool EncryptionConfig(BridgeCall& call) {
    Json::Value config;
    config["contactApiKey"] = hidden::ContactApiKey();
    config["contactApiIv"] = hidden::ContactApiIv();
    config["apiPubKey"] = hidden::RsaPublicKey();
    return call.Answer(AnsiToWide(JsonToString(config)));
}

bool CloseFeedBack(BridgeCall&) {
    pagemsg::Post(WM_UI_CLOSE_FEEDBACK);
    return false;
}

bool GetWatiRoomUserList(BridgeCall& call) {
    CMeetingServiceMgr* meeting = Session().getMeetingServiceMgr();
    return meeting ? call.Answer(meeting->GetJsonWatiRoomUserList()) : true;
}

bool GetBroadcastStatus(BridgeCall& call) {
    // The explicit std::wstring matters: a bare literal is a pointer, and C++ prefers converting a
    // pointer to bool over building a string, so the bool form of Answer could be chosen.
    return call.Answer(std::wstring(Session().getLiveStreaming() ? L"1" : L"0"));
}

// The hand-overs that take the page's JSON: at least one argument, a string.
template <bool (CCEFV8HandlerEx::*HandOver)(const std::string&)>
bool HandJsonOver(BridgeCall& call) {
    // The member to call is a template argument, so each instantiation is a plain function that
    // fits the table. Arguments after the first are ignored.
    if (call.Count() < 1 || !call.IsString(0))
        return call.Answer(false);
    return call.Answer((call.bridge.*HandOver)(pagearg::Utf8(call.At(0))));
}

bool GetUserInfo(BridgeCall& call) {
    return call.Answer(Session().getUserInfoJson());
}

bool RegistrationQVault(BridgeCall& call) {
    return call.Answer(call.bridge.H5NotifyRegistrationQVault());
}

bool ShowTabTip(BridgeCall& call) {
    return call.Answer(call.bridge.H5NotifyShowTabTip());
}

bool IsShowContacts(BridgeCall& call) {
    auto user = Session().getLoginInfo();
    return user ? call.Answer(user->ShowContacts) : true;
}

bool OpenNativeSetting(BridgeCall& call) {
    pagemsg::Post(WM_WEB_OPEN_NATIVE_SETTING);
    return call.Answer(true);
}

bool RsaCodecHandler(BridgeCall& call) {
    // Bad input answers empty text instead of false, so the page receives a string on both paths.
    if (call.Count() < 1 || !call.IsString(0))
        return call.Answer(std::wstring());
    return call.AnswerUtf8(RsaEncrypt(pagearg::Utf8(call.At(0))));
}

// Logs a hand-over with the page's JSON as a log record may show it.
void LogHandOver(const char* function, const std::string& text) {
    LOGI << function << " jsonStr:" << pagejson::ForLog(text);
}

// A copy of the page's JSON for the main window.
bool PostJsonCopy(UINT message, const std::string& text) {
    // Empty text is refused, so the main window does not receive an empty string. The text is not
    // parsed here; the receiver gets its own copy and has to do that.
    if (text.empty())
        return false;
    pagemsg::PostWithLParam(message, 0, std::make_unique<std::string>(text));
    return true;
}

}  // namespace

const std::vector<PageFunction>& ImPageFunctions() {
    // Built once, on the first call, and kept until the process ends, so the returned reference
    // stays valid. The string is the page's name for a handler and may differ in case from the
    // function.
    static const std::vector<PageFunction> functions = {
        {L"CloseVoiceControl", CloseVoiceControl},
        {L"RequestError", RequestError},
        {L"onIMConnect", OnIMConnect},
        {L"onIMDisconnect", OnIMDisconnect},
        {L"onIMReceiveMessages", OnIMReceiveMessages},
        {L"onIMReceiveCmdMessages", OnIMReceiveCmdMessages},
        {L"onIMOnline", OnIMOnline},
        {L"onIMOffline", OnIMOffline},
        {L"onIMError", OnIMError},
        {L"onIMLoginFail", OnIMLoginFail},
        {L"onIMUserNotFound", OnIMUserNotFound},
        {L"onIMLoginTimeout", OnIMLoginTimeout},
        {L"writeLogs", WriteLogs},
        {L"getCloudRecordAccess", GetCloudRecordAccess},
        {L"encryptionConfig", EncryptionConfig},
        {L"closeFeedBack", CloseFeedBack},
        {L"GetWatiRoomUserList", GetWatiRoomUserList},
        {L"GetBroadcastStatus", GetBroadcastStatus},
        {L"StartLiveStream", HandJsonOver<&CCEFV8HandlerEx::H5NotifyStartLiveStream>},
        {L"getUserInfo", GetUserInfo},
        {L"RegistrationQVault", RegistrationQVault},
        {L"updateUserInfoHandler", HandJsonOver<&CCEFV8HandlerEx::H5NotifyUpdateUserInfoHandler>},
        {L"OpenLocalBrowser", HandJsonOver<&CCEFV8HandlerEx::H5NotifyOpenLocalBrowser>},
        {L"ShowTabTip", ShowTabTip},
        {L"isShowContacts", IsShowContacts},
        {L"openNativeSetting", OpenNativeSetting},
        {L"rsaCodecHandler", RsaCodecHandler},
    };
    return functions;
}

bool CCEFV8HandlerEx::ShortProcessReportHandler(const CefString& name, const CefV8ValueList& arguments,
                                                CefRefPtr<CefV8Value>& retval) {
    // The view looks into a temporary string that lives until this condition has been evaluated,
    // so it must not be stored for later use.
    if (std::wstring_view(name.ToWString()) != std::wstring_view(L"shortProcessReportHandler") ||
        arguments.empty())
        return false;
    const bool reported =
        arguments[0]->IsString() && H5NotifyQueltSDK(arguments[0]->GetStringValue().ToString());
    // retval carries the outcome. The function returns false on a match too, so the return value
    // does not tell the caller that the name matched.
    retval = CefV8Value::CreateBool(reported);
    return false;
}

bool CCEFV8HandlerEx::H5NotifyQueltSDK(const std::string& text) {
    LOGI << "CCEFV8HandlerEx::H5NotifyQueltSDK jsonStr:" << pagejson::ForLog(text);
    Json::Value report;
    if (!pagejson::Parse(text, report))
        return false;
    const int code = static_cast<int>(pagejson::DecimalText(report, "eventCode"));
    const int64_t type = pagejson::DecimalText(report, "eventType");
    QueltSDKHelper& telemetry = QueltSDKHelper::GetInstance();
    // An unlisted type, say 3, or an unlisted status reports nothing, yet the result is still
    // true, since true only means that the text parsed.
    if (type == 1) {
        telemetry.QueltBegin(code);
    } else if (type == 2) {
        const int64_t status = pagejson::DecimalText(report, "eventStatus");
        if (status == QueltSDKHelper::kStatusSuccess) {
            telemetry.QueltEnd(code, QueltSDKHelper::kStatusSuccess, 0, "No Exception");
        } else if (status == QueltSDKHelper::kStatusFailure) {
            // JsonCpp's isMember demands an object, and parsed text may be an array or a number,
            // so the kind is tested first. A failure without errorCode is reported as 1.
            const bool hasCode = report.isObject() && report.isMember("errorCode");
            telemetry.QueltEnd(code, QueltSDKHelper::kStatusFailure,
                               hasCode ? static_cast<int>(pagejson::DecimalText(report, "errorCode")) : 1,
                               pagejson::Text(report, "errorMsg"));
        }
    }
    return true;
}

bool CCEFV8HandlerEx::H5NotifyStartLiveStream(const std::string& text) {
    LogHandOver("CCEFV8HandlerEx::H5NotifyStartLiveStream", text);
    Json::Value live;
    if (!pagejson::Parse(text, live))
        return false;
    // Only autoClose travels on, as a number in lParam: {"autoClose":1} arrives as 1. True tells
    // the page that the text parsed, not that a stream has started.
    pagemsg::Post(WM_WEB_START_LIVE_STREAM, 0, pagejson::Int(live, "autoClose"));
    return true;
}

bool CCEFV8HandlerEx::H5NotifyUpdateUserInfoHandler(const std::string& text) {
    LogHandOver("CCEFV8HandlerEx::H5NotifyUpdateUserInfoHandler", text);
    return PostJsonCopy(WM_WEB_UPDATE_USER_INFO, text);
}

bool CCEFV8HandlerEx::H5NotifyOpenLocalBrowser(const std::string& text) {
    LogHandOver("CCEFV8HandlerEx::H5NotifyOpenLocalBrowser", text);
    return PostJsonCopy(WM_WEB_OPEN_LOCAL_BROWSER, text);
}

bool CCEFV8HandlerEx::H5NotifyRegistrationQVault() {
    pagemsg::Post(WM_WEB_REGISTER_QVAULT);
    return true;
}

bool CCEFV8HandlerEx::H5NotifyShowTabTip() {
    LOGI << "CCEFV8HandlerEx::H5NotifyShowTabTip";
    pagemsg::Post(WM_WEB_SHOW_TAB_TIP);
    return true;
}
