// The page block (2124-2223) and the contact block (2324-2423): what the portal's pages and
// the page bridge report or ask for. Every heap payload is freed here on every path, or goes
// along to the page window it is forwarded to. The page windows are in PageWindows.cpp,
// saving the chat in ChatSaving.cpp, the external pages in ExternalPages.cpp.

#include <exception>
#include <memory>
#include <string>

#include "browser/CEFWebkitUI.h"
#include "cef/String.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "meeting/MeetingServiceMgr.h"
#include "meetingsdk/ChatController.h"
#include "ui/main/BlockPayloads.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/PageJsonText.h"
#include "win32/Win32.h"

namespace {

// Turns window messages back into the ids, flags and heap pointers that were packed into WPARAM
// and LPARAM, and acts on them. Two switch functions do the sorting: short requests go straight to
// the meeting service, which may be null and is tested first, and longer ones go to the helpers
// that follow. A payload pointer is either wrapped in a unique_ptr or handed on with the call. The
// helpers mix three effects: calls into the meeting controllers, updates of the shared session
// record, and loads in page windows or browser controls.
constexpr int kContactToastMilliseconds = 3000;

}  // namespace

void CFrameWnd::HandleCEFMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (message) {
        case WM_WEB_SHOW_HISTORY_MEETING_DETAILS:
            // The handle goes in by reference. OpenPageWindow keeps it set while its modal loop
            // runs, so this case returns only after the window has closed, and a second request
            // handled meanwhile finds the handle set and reuses the open window.
            OpenPageWindow(m_hMeetingDetailsWnd, reinterpret_cast<HWND>(wParam),
                           reinterpret_cast<CefString*>(lParam), GetLangString("MeetingInfo", L"会议详情"));
            break;
        case WM_WEB_LOAD_END: {
            // The tab is found by the browser id in wParam, not by the address, so a report with a
            // null address still counts as a load for its tab.
            std::unique_ptr<CefString> url(reinterpret_cast<CefString*>(lParam));
            OnPageLoadEnd(static_cast<int>(wParam), url ? url->ToWString() : std::wstring());
            break;
        }
        case WM_WEB_LOAD_ERROR:
            OnPageLoadError(static_cast<int>(wParam));
            break;
        case WM_WEB_BROWSER_CREATED:
            OnBrowserCreated(static_cast<int>(wParam));
            break;
        case WM_WEB_SHOW_INDIVIDUAL_DIALOG:
            OpenPageWindow(m_hIndividualPageWnd, reinterpret_cast<HWND>(wParam),
                           reinterpret_cast<CefString*>(lParam), GetLangString("PersonalInfo", L"个人信息"));
            break;
        case WM_WEB_SHOW_MY_MEETING_DIALOG:
            OpenPageWindow(m_hMyMeetingWnd, reinterpret_cast<HWND>(wParam),
                           reinterpret_cast<CefString*>(lParam), GetLangString("MyMeetings", L"我的会议"));
            break;
        case WM_WEB_SET_AS_HOST:
            LOGI << "FrameWnd SetAsHost userId : " << static_cast<unsigned int>(wParam);
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->SetAsHost(static_cast<unsigned int>(wParam));
            break;
        case WM_WEB_REMOVE_USER:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->RemoveUser(static_cast<unsigned int>(wParam));
            break;
        case WM_WEB_LOCK_MEETING:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->LockMeeting();
            break;
        case WM_WEB_UNLOCK_MEETING:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->UnlockMeeting();
            break;
        case WM_WEB_PLAY_CHIME:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->EnablePlayChimeWhenEnterOrExit(wParam != 0);
            break;
        case WM_WEB_MUTE_ON_ENTRY:
            if (m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->EnableMuteOnEntry(wParam != 0);
            break;
        case WM_WEB_UPDATE_SCHEDULE:
            UpdateSchedule();
            break;
        case WM_WEB_SEND_WEBINAR_CHAT:
            // Both pointers change owner with this call, even when there is no chat controller to
            // send to.
            SendWebinarChat(reinterpret_cast<HLVSDK::WebinarChatMessage*>(wParam),
                            reinterpret_cast<std::wstring*>(lParam));
            break;
        case WM_WEB_RAISE_HAND:
            ApplyHands(static_cast<unsigned int>(wParam), lParam);
            break;
        case WM_WEB_CHANGE_USER_NAME: {
            // Here the pointer travels in wParam and the user id in lParam, the reverse of the
            // address messages above. The name is owned before the service is tested, so it is
            // freed without a service too.
            std::unique_ptr<std::wstring> name(reinterpret_cast<std::wstring*>(wParam));
            if (name && m_pMeetingServiceMgr != nullptr)
                m_pMeetingServiceMgr->ChangeUserName(static_cast<unsigned int>(lParam), *name, true);
            break;
        }
        case WM_WEB_RECORDING_PERMISSION:
            if (m_pMeetingServiceMgr == nullptr)
                break;
            // wParam names the user and lParam the direction: 0 withdraws the permission, any
            // other value grants it.
            if (lParam != 0)
                m_pMeetingServiceMgr->AllowLocalRecording(static_cast<unsigned int>(wParam));
            else
                m_pMeetingServiceMgr->DisAllowLocalRecording(static_cast<unsigned int>(wParam));
            break;
        case WM_WEB_SAVE_CHAT:
            saveChatMsg();
            break;
        case WM_WEB_JOIN_VOICE_MEETING:
            ShowVoiceControlWnd();
            break;
        case WM_WEB_START_LIVE_STREAM:
            // Only the value 1 asks for the settings window to be closed; any other value starts
            // the stream and leaves that window alone.
            StartLiveStreamFromPage(lParam == 1);
            break;
        case WM_WEB_REGISTER_QVAULT:
            H5NotifyShowRegisiterqVault();
            break;
        case WM_WEB_UPDATE_USER_INFO: {
            // The handler takes its string by value, so it works on a copy and this one is freed
            // at the end of the block. The braces are required: a later case label may not jump
            // past an initialised local.
            std::unique_ptr<std::string> json(reinterpret_cast<std::string*>(lParam));
            if (json)
                H5NotifyUpdateUserInfoHandler(*json);
            break;
        }
        case WM_WEB_OPEN_LOCAL_BROWSER: {
            std::unique_ptr<std::string> json(reinterpret_cast<std::string*>(lParam));
            if (json)
                H5NotifyOpenLocalBrowser(*json);
            break;
        }
        case WM_WEB_OPEN_NATIVE_SETTING:
            ShowSettingDlg();
            break;
        case WM_WEB_SUBTITLE_CONFIG:
            H5NotifySubtitle(wParam, reinterpret_cast<std::string*>(lParam));
            break;
        default:
            // The message code goes along because it decides what the payload is and which
            // parameter holds it, for example a name in wParam but an address in lParam. A new
            // message with a heap payload needs its own case here or handling in that function.
            FreeBlockPayload(message, wParam, lParam);
            break;
    }
}

void CFrameWnd::HandleContactMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (message) {
        case WM_CONTACT_SYNC_COMPLETE:
            ShowAlert(GetLangString("SyncComplete", L"通讯录同步完成"), kContactToastMilliseconds);
            break;
        case WM_CONTACT_SYNC_FAILED:
            ShowAlert(GetLangString("SyncFailed", L"通讯录同步失败"), kContactToastMilliseconds);
            break;
        case WM_CONTACT_INVALID_JSON:
            ShowAlert(GetLangString("ErrorJsonFormat", L"通讯录,无效JSON数据"), kContactToastMilliseconds);
            break;
        case WM_CONTACT_CLOSE_VOICE_CONTROL:
            // The handle is set only while ShowVoiceControlWnd runs its modal loop; that function
            // clears it once the loop ends.
            CloseWindowByHandle(m_hVoiceWnd);
            break;
        default:
            FreeBlockPayload(message, wParam, lParam);
            break;
    }
}

void CFrameWnd::UpdateSchedule() {
    LOGD << "updateSchedule begin";
    // A standard exception from the script call ends here as a log line instead of leaving the
    // message handler.
    try {
        RunWebkitScript(m_pScheduleWke, L"updateSchedule()");
    } catch (const std::exception& error) {
        LOGE << "updateSchedule error : " << Utf8ToAnsi(error.what());
    }
    LOGD << "updateSchedule over";
}

void CFrameWnd::SendWebinarChat(HLVSDK::WebinarChatMessage* record, std::wstring* text) {
    // Both arguments are owned before the first return, so neither leaks when the controller or
    // the record is missing.
    std::unique_ptr<HLVSDK::WebinarChatMessage> chat(record);
    std::unique_ptr<std::wstring> content(text);
    HLVSDK::IMeetingChatController* controller =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetChatController() : nullptr;
    if (controller == nullptr || !chat)
        return;
    // A missing text is sent as an empty one. The characters belong to `content`, which lives
    // until the function returns and so outlasts the send call.
    chat->content = content ? content->c_str() : L"";
    controller->SendWebinarChat(chat.get());
}

void CFrameWnd::ApplyHands(unsigned int userId, LPARAM kind) {
    HLVSDK::IMeetingParticipantsController* participants =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetParticipantsController() : nullptr;
    if (participants == nullptr)
        return;
    // Kind 0 lowers the hand of `userId`, 1 lowers all hands, and any other value raises a hand.
    // The user id is used for kind 0 only.
    if (kind == 0) {
        LOGI << "LowerHand : " << userId;
        participants->LowerHand(userId);
    } else if (kind == 1) {
        LOGI << "LowerAllHands";
        participants->LowerAllHands();
    } else {
        LOGI << "RaiseHand";
        participants->RaiseHand();
    }
}

void CFrameWnd::StartLiveStreamFromPage(bool closeSettings) {
    // SendMessageW waits until the settings window has handled WM_CLOSE, so that is over before
    // the stream is requested.
    if (closeSettings && m_hLiveStreamWnd != nullptr)
        SendMessageW(m_hLiveStreamWnd, WM_CLOSE, 0, 0);
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    const JoinMeetingInfo meeting = session.getCurrentMeetingInfo();
    if (!meeting.namesMeeting())
        return;
    // `meeting` is a copy taken earlier: this changes the stored record, while the copy still
    // supplies the id for the request below.
    session.updateCurrentMeetingInfo([](JoinMeetingInfo& current) { current.WithLive = true; });
    RequestLiveStreamingInfo(meeting.MeetingId, L"", true, 1, false);
}

void CFrameWnd::H5NotifyUpdateUserInfoHandler(std::string json) {
    LOGD << "[CFrameWnd::H5NotifyUpdateUserInfoHandler] json content: " << hlog::RedactSecrets(json);
    Json::Value value;
    if (!ParsePageJson(json, value)) {
        LOGE << "[CFrameWnd::H5NotifyUpdateUserInfoHandler] json string is error";
        return;
    }
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    // ParsePageJson also accepts arrays and plain numbers, and isMember may be asked only of an
    // object, so isObject has to be tested first.
    if (!value.isObject() || !value.isMember("BindingPellum") || !session.getLoginInfo())
        return;
    const Json::Value& binding = value["BindingPellum"];
    // A boolean is taken as it is and a whole number counts as true unless it is 0: true and 1
    // give bound, while 0, null and the text "1" give false. False is stored as well, not skipped.
    const bool bound = binding.isBool() ? binding.asBool() : binding.isIntegral() && binding.asInt64() != 0;
    session.updateLoginInfo([bound](LoginUserInfo& user) { user.BindingPellum = bound; });
    CloseWindowByHandle(m_hQVaultRegisterWnd);
    LoadPageUrl(m_pFileWke, m_strFilePageUrl);
}

void CFrameWnd::ReloadParticipantsWnd() {
    // A host keeps the page it has. Without a meeting service the host test is skipped and the
    // page is loaded.
    if (m_hParticipantsWnd == nullptr ||
        (m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->CheckMySelfIsHost()))
        return;
    const bool webinar = gdata::GlobalData::getInstance().getCurrentMeetingInfo().MeetingType == 2;
    auto url = std::make_unique<CefString>(webinar ? m_strWebinarPageUrl : m_strControlPageUrl);
    // The receiving window owns the address only if the post succeeds. Releasing it before that
    // test would leak it whenever the post fails.
    if (PostMessageW(m_hParticipantsWnd, WM_WEB_LOAD_URL, 0, reinterpret_cast<LPARAM>(url.get())))
        url.release();
}

void CFrameWnd::LoadPageUrl(DuiLib::CCEFWebkitUI* webkit, const std::wstring& url) {
    if (webkit != nullptr)
        webkit->LoadURL(CefString(url));
}
