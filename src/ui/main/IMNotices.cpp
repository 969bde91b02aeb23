// IM notices with handlers of their own: a meeting's check-in started or ended (the
// check-in prompt) and the list of who checked in (to the participants page), the service's
// request for the client's logs, and the pause or resumption of the account's multimedia
// use. Main thread; the log-upload question runs a modal loop inside the IM handler.

#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/ReplyTarget.h"
#include "ui/dialogs/SignInToPromptWnd.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ImMessage.h"
#include "win32/Win32.h"

namespace {

constexpr int kSignInStart = 34;
constexpr int kSignInEnd = 35;
constexpr DWORD kPromptExStyle = 0x108;  // the common extended style, topmost

}  // namespace

// A notice passes three gates, namely being in a meeting, well-typed members and the same meeting,
// before it reaches the participants page. After that its action and order number decide whether
// the prompt is opened, replaced, closed or left alone.
void CFrameWnd::IMNotifyChangeSignInProcess(const Json::Value& message) {
    if (!InMeeting()) {
        LOGI << " Ignore IM messages if not in meeting!";
        return;
    }
    int action = 0;
    int mode = 0;
    int orderNum = 0;
    int64_t endSignInTime = 0;
    std::wstring meetingId;
    // All members are read before anything is acted on, so a notice with a member of the wrong
    // type is dropped whole and neither the page nor the prompt sees half of it.
    try {
        action = immsg::Int(message, "Action");
        meetingId = immsg::StringOnly(message, "MeetingId");
        // The results of this read and the next are not used. The calls still matter as type
        // checks, because a value that is not a number throws and rejects the notice.
        immsg::Int64(message, "MeetingNo");
        immsg::Int64(message, "StartSignInTime");
        endSignInTime = immsg::Int64(message, "EndSignInTime");
        mode = immsg::Int(message, "Mode");
        orderNum = immsg::Int(message, "OrderNum");
    } catch (const std::exception& error) {
        LOGE << " Error: " << error.what();
        return;
    } catch (...) {
        LOGE << " JSON data parsing error";
        return;
    }
    const JoinMeetingInfo current = gdata::GlobalData::getInstance().getCurrentMeetingInfo();
    // The empty test comes first because a missing MeetingId reads as empty text, and two empty
    // ids would otherwise count as the same meeting.
    if (current.MeetingId.empty() || current.MeetingId != meetingId) {
        LOGI << " It's not the same meeting!";
        return;
    }
    // Posted before the action is examined, so the page gets the notice whatever its action is,
    // including those that leave the prompt untouched.
    if (m_hParticipantsWnd != nullptr)
        PostTextMessage(m_hParticipantsWnd, WM_WEB_SIGN_IN_STATUS, Utf8ToWide(JsonToString(message)), 0);

    if (action == kSignInEnd) {
        // An end notice closes only the prompt of its own round: an end for order 2 that arrives
        // late leaves the prompt of order 3 open.
        if (m_pSignInPromptWnd && m_pSignInPromptWnd->GetOrderNum() == orderNum)
            CloseSignInPrompt();
        return;
    }
    if (action != kSignInStart)
        return;
    // With order 3 on screen, a notice of order 2 is ignored, while 3 or 4 goes on and replaces
    // the prompt. The comparison is unsigned, so a negative number counts as a very large one.
    if (m_pSignInPromptWnd &&
        static_cast<uint32_t>(orderNum) < static_cast<uint32_t>(m_pSignInPromptWnd->GetOrderNum())) {
        LOGI << " The current check-in number is greater than IM notifications!";
        return;
    }
    // The old prompt goes before the new one is considered, so it is also gone when the new round
    // turns out to have ended already.
    CloseSignInPrompt();
    if (mode == 0) {
        OpenCheckInPrompt(CSignInToPromptWnd::kPlainPrompt, 0, orderNum, meetingId);
        return;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // EndSignInTime is in milliseconds and the clock in seconds. An end of 1700000060500 gives
    // 1700000060, and with now at 1700000000 the prompt runs for 60 seconds. A result of 0 still
    // opens it; only a negative one is refused, which also keeps the cast to uint32_t below in
    // range at the low end.
    const int64_t seconds = endSignInTime / 1000 - now;
    if (seconds < 0) {
        LOGI << " The signature end time is earlier than the current time! now Time " << now
             << " endSignInTime " << endSignInTime;
        return;
    }
    OpenCheckInPrompt(CSignInToPromptWnd::kTimedPrompt, static_cast<uint32_t>(seconds), orderNum, meetingId);
}

void CFrameWnd::OpenCheckInPrompt(int mode, uint32_t seconds, int orderNum, const std::wstring& meetingId) {
    PointSkinsAtProgramFolder();
    // The prompt stays in a local pointer until its window exists. When creation fails it is freed
    // on return and m_pSignInPromptWnd is not given an object without a window.
    auto prompt = std::make_unique<CSignInToPromptWnd>(mode, seconds, orderNum, meetingId, m_hWnd);
    if (prompt->Create(nullptr, GetLangString("FrameTitleLabel", L"签到").c_str(), kDialogStyle,
                       kPromptExStyle) == nullptr) {
        LOGE << "the check-in prompt could not be made";
        return;
    }
    prompt->CenterWindow();
    prompt->ShowWindow(true, true);
    m_pSignInPromptWnd = std::move(prompt);
}

void CFrameWnd::IMNotifySignInList(const Json::Value& message) {
    if (m_hParticipantsWnd == nullptr)
        return;
    // The list is rebuilt in the page's fixed form instead of being forwarded as received. A
    // member of the wrong type throws from there to this method's caller.
    PostTextMessage(m_hParticipantsWnd, WM_WEB_SIGN_IN_LIST, immsg::SignInListText(message), 0);
}

void CFrameWnd::IMNotifyreUploadingLogFiles(const Json::Value& message) {
    // A question left open by an earlier request is closed first, so a repeated request does not
    // stack dialogs.
    CloseWindowByHandle(m_hUploadLogConfirmWnd);
    PointSkinsAtProgramFolder();
    CConfirmWnd confirm(L"", GetLangString("UploadingLogFiles", L"Halvo需要上传日志帮助您排查故障"),
                        CONFIRM_BUTTON_ACCEPT | CONFIRM_BUTTON_CANCEL | CONFIRM_BUTTON_CLOSE);
    if (confirm.Create(m_hWnd, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the log-upload question could not be made";
        return;
    }
    // The handle is kept for as long as the modal run below lasts, which lets a later request find
    // this question and close it.
    m_hUploadLogConfirmWnd = confirm.GetHWND();
    confirm.SetButtonTexts(GetLangString("ConfirmUpload", L"确认上传"),
                           GetLangString("CancelUpload", L"暂不上传"));
    const UINT code = CBusinessLogic::CenterWindowOnMonitor(m_hWnd, &confirm);
    m_hUploadLogConfirmWnd = nullptr;
    // Cancelling, closing the window or any other ending uploads nothing; only the accept code
    // leads on to the upload.
    if (code != CLOSE_CODE_ACCEPT)
        return;
    const std::string mobile = immsg::Utf8(message, "Mobile");
    const std::string guid = immsg::Utf8(message, "Guid");
    LOGI << "[CFrameWnd::IMNotifyreUploadingLogFiles] Confirm uploading the log file. ";
    CBusinessLogic::GetInstance().UploadingLogFilesToServer(mobile, guid);
}

void CFrameWnd::ImNotifyUserMultiMediaStatusChange(bool pause, const std::wstring& userId) {
    LOGI << " pause:" << pause << " userid:" << userId;
    auto& session = gdata::GlobalData::getInstance();
    auto user = session.getLoginInfo();
    // Only a notice about this account pauses it: one about another user changes nothing here.
    if (!user || user->UserId != userId) {
        LOGE << " currentUser is NULL or Is not himself, userId: " << userId;
        return;
    }
    // The account's flag follows both pause and resumption, and it is updated before the test
    // below, so it changes even when no notice is shown.
    session.updateLoginInfo([pause](LoginUserInfo& signedIn) { signedIn.MultimediaPaused = pause; });
    // The window appears only for a pause, outside a meeting, and when none is open yet. During a
    // meeting the flag alone changes.
    if (InMeeting() || !pause || m_hPausedNoticeWnd != nullptr)
        return;
    CloseWindowByHandle(m_hRingWnd);
    ShowMultiMediaPausedNotice(1);
}
