/*
 * Sends the join request for a launch link and turns its reply into posted messages.
 * RequestJoinMeeting checks the link and the user, then hands the request a callback that holds
 * the shared state instead of the object, so OnJoinReply can run on a worker thread even after the
 * object is gone. The reply first re-enables the accept button, then its code decides between
 * handing a meeting to the main window, telling the user and closing. The in-meeting flag is read
 * when the reply arrives, not when the request goes out.
 */
#include "ui/dialogs/MeetingPasswordWnd.h"

#include <json/value.h>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/InputValidators.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/QueltSDKHelper.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/BackendReply.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/Message.h"

namespace {

constexpr LPARAM kToastMs = 3000;
// Compared with a meeting's Status, while kWebinar is compared with MeetingType and
// kFromLaunchLink is written to MeetingFrom; the two threes are unrelated.
constexpr int kMeetingEnded = 3;
constexpr int kWebinar = 2;
constexpr int kFromLaunchLink = 3;

// Backend codes of the join request.
constexpr int kMeetingNotExist = 6004;
constexpr int kMeetingOver = 6013;
constexpr int kMeetingNotStarted = 6017;
constexpr int kPasswordNeeded = 6023;
constexpr int kPasswordWrong = 6024;
constexpr int kNotice = 6051;

void Toast(HWND mainWnd, const std::wstring& text) {
    PostTextMessage(mainWnd, WM_UI_TOAST, text, kToastMs);
}

// A heap copy of a meeting for the main window, which frees it.
void PostMeeting(HWND mainWnd, UINT message, const JoinMeetingInfo& meeting, LPARAM lParam) {
    auto* payload = new JoinMeetingInfo(meeting);
    // Ownership passes with the message. Only a failed post leaves the copy here, so this is the
    // one case in which it is deleted on this side.
    if (!PostMessageW(mainWnd, message, reinterpret_cast<WPARAM>(payload), lParam)) {
        delete payload;
        LOGE << "post " << message << " failed: the main window is gone";
    }
}

}  // namespace

CMeetingPasswordWnd::CMeetingPasswordWnd(HWND mainWnd) {
    m_state->mainWnd = mainWnd;
}

CMeetingPasswordWnd::~CMeetingPasswordWnd() {
    // A request still under way keeps the state alive through its own shared pointer; retiring the
    // target is what tells its late reply to stop.
    m_state->target->Retire();
}

LPCTSTR CMeetingPasswordWnd::GetWindowClassName() const {
    return L"WebinarPasswordWnd";
}

std::wstring CMeetingPasswordWnd::GetSkinFile() {
    return L"WebinarPasswordWnd.xml";
}

void CMeetingPasswordWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    if (auto* title = m_pm.FindControl(L"title_label"))
        title->SetText(GetLangString("InputMeetingPassword", L"请输入会议密码").c_str());
    if (auto* accept = m_pm.FindControl(L"accept_btn")) {
        accept->SetText(GetLangString("Confirm", L"确定").c_str());
        // The box starts empty, so there is nothing to accept yet; OnPasswordTyped enables the
        // button with the first character it keeps.
        accept->SetEnabled(false);
    }
    if (auto* cancel = m_pm.FindControl(L"cancel_btn"))
        cancel->SetText(GetLangString("Cancle", L"取消").c_str());
    if (auto* password = FindControlAs<DuiLib::CEditUI>(m_pm, L"password_edit", L"Edit"))
        password->SetTipValue(GetLangString("Password", L"密码").c_str());
    m_state->target->Attach(m_hWnd);
    CenterWindow();
}

LRESULT CMeetingPasswordWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    switch (uMsg) {
        case WM_SHOW_FORM:
            // Returns only when the modal run ends. The messages handled below reach the window
            // through that inner loop in the meantime.
            ShowModal();
            break;
        case WM_SHOW_ERROR_TEXT:
            if (std::unique_ptr<std::wstring> text = TakePostedText(wParam))
                ShowErrorText(*text);
            break;
        case WM_CLOSE_DONE:
            Close(CLOSE_CODE_DEFAULT);
            break;
        case WM_DIALOG_REPLY_STEP:
            // Sent for every reply that finds the object alive, whatever its code, so the user can
            // try again after a wrong password.
            if (wParam == kReplyArrived) {
                if (auto* accept = m_pm.FindControl(L"accept_btn"))
                    accept->SetEnabled(true);
            }
            break;
        case WM_DESTROY:
            m_state->target->Detach();
            break;
        default:
            break;
    }
    return 0;
}

void CMeetingPasswordWnd::Notify(DuiLib::TNotifyUI& msg) {
    // A notification without a sender gets an empty name, which matches none of the branches and
    // just goes on to the base class.
    const std::wstring name = msg.pSender != nullptr ? msg.pSender->GetName() : L"";
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && name == L"accept_btn") {
        DuiLib::CControlUI* password = m_pm.FindControl(L"password_edit");
        const std::wstring text = password != nullptr ? password->GetText() : L"";
        if (!text.empty()) {
            // Keeps a second click from sending the same join again while the first is under way;
            // kReplyArrived enables the button later.
            msg.pSender->SetEnabled(false);
            RequestJoinMeeting(text);
        }
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && name == L"cancel_btn") {
        Close(CLOSE_CODE_CANCEL);
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_TEXTCHANGED && name == L"password_edit") {
        OnPasswordTyped();
    }
    WindowImplBase::Notify(msg);
}

void CMeetingPasswordWnd::OnPasswordTyped() {
    auto* password = FindControlAs<DuiLib::CEditUI>(m_pm, L"password_edit", L"Edit");
    if (password == nullptr)
        return;
    const std::wstring text = password->GetText();
    const std::wstring kept = FilterByRegex(text, L"[A-Za-z0-9]+");
    // Written back only when the filter removed something, for example "ab-1" becoming "ab1".
    // Should SetText raise another text change, that pass finds nothing to remove and the chain
    // ends.
    if (kept != text) {
        password->SetText(kept.c_str());
        // Start and end are equal, so nothing is selected and the caret goes behind the last kept
        // character.
        password->SetSel(static_cast<long>(kept.size()), static_cast<long>(kept.size()));
    }
    // Judged on the filtered text, so a box the filter emptied offers no accept.
    if (auto* accept = m_pm.FindControl(L"accept_btn"))
        accept->SetEnabled(!kept.empty());
    if (auto* error = m_pm.FindControl(L"error_label"))
        error->SetText(L"");
}

void CMeetingPasswordWnd::ShowErrorText(const std::wstring& text) {
    if (auto* error = m_pm.FindControl(L"error_label"))
        error->SetText(text.c_str());
    if (auto* password = m_pm.FindControl(L"password_edit"))
        password->SetFocus();
}

void CMeetingPasswordWnd::SetMeetingState(int meetingNo, bool inMeeting) {
    m_state->meetingNo = meetingNo;
    m_state->inMeeting = inMeeting;
}

void CMeetingPasswordWnd::RequestJoinMeeting(const std::wstring& password) {
    // A copy, captured by the callback as well: the reply is matched with the link it was asked
    // for even if the global one has changed since.
    const AutoJoinParam link = gdata::GlobalData::getInstance().getAutoJoinParam();
    if (link.Action < 0 || link.MeetingNo <= 0) {
        LOGI << "no launch link to join: action " << link.Action << ", meeting " << link.MeetingNo;
        return;
    }
    std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user || user->MultimediaPaused) {
        LOGI << (user ? "multimedia paused: the link's meeting is not joined" : "nobody signed in");
        return;
    }
    // Begun only after the checks above, so a refused call opens no timed process. OnJoinReply
    // ends it as a failure for a nonzero code.
    QueltSDKHelper::GetInstance().QueltBegin(kLinkJoinProcess);
    Json::Value body;
    body["MeetingNo"] = Json::Int64(link.MeetingNo);
    // The field is left out rather than sent empty; the first try goes out this way and learns
    // from code 6023 that a password is wanted.
    if (!password.empty())
        body["Password"] = WideToAnsi(password);
    body["Token"] = WideToAnsi(user->Token);
    body["NeedMeetingInfo"] = true;
    // The callback takes this local pointer and not the object, which may be deleted before the
    // reply comes.
    std::shared_ptr<JoinState> state = m_state;
    PostAsynJson(
        GetDefaultEndpoints().CapiBaseUrl, L"v22/meeting/JoinMeeting", user->Token, body,
        [state, link](int status, const Json::Value& reply, const std::wstring&) {
            OnJoinReply(state, link, status, reply);
        },
        NowEpochMs());
}

bool CMeetingPasswordWnd::StoreInMeetingSlot(const JoinState& state, const JoinMeetingInfo& meeting) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    if (state.inMeeting) {
        session.setJoinMeetingInfo(meeting);
        return true;
    }
    // Checks and claims in one step; a separate check followed by a store would let another start
    // or join slip in between.
    if (session.tryBeginPendingRequest(meeting))
        return true;
    LOGI << "has someone meeting to start/join";
    Toast(state.mainWnd, GetLangString("JoinMeetingPending", L"正在加入其他会议，请稍后再试"));
    return false;
}

// Runs on the request's worker thread: every effect is a posted message.
void CMeetingPasswordWnd::OnJoinReply(const std::shared_ptr<JoinState>& state, const AutoJoinParam& link,
                                      int status, const Json::Value& reply) {
    ReplyTarget& self = *state->target;
    if (self.IsRetired()) {
        LOGI << "JoinMeeting reply " << status << " after its window was deleted: dropped";
        return;
    }
    // Posted before the code is judged, so a reply that cannot be read still gives the accept
    // button back.
    self.Post(WM_DIALOG_REPLY_STEP, kReplyArrived);
    int code = 0;
    if (!ReadReplyCode(status, reply, "JoinMeeting", code))
        return;
    const std::wstring message = ReplyMessage(reply);
    if (code != 0)
        QueltSDKHelper::GetInstance().QueltEnd(kLinkJoinProcess, QueltSDKHelper::kStatusFailure, code,
                                               WideToAnsi(message));
    const HWND mainWnd = state->mainWnd;
    const bool inMeeting = state->inMeeting;
    JoinMeetingInfo meeting;
    // Only these two codes have their meeting data read; for the others the meeting stays at its
    // defaults and is not used.
    if (code == 0 || code == kMeetingNotStarted) {
        CBusinessLogic::GetInstance().ParseJoinMeetingInfo(reply["Data"], meeting);
        // Set after the parsing, so the link's number and action replace whatever the reply filled
        // in.
        meeting.MeetingNo = link.MeetingNo;
        meeting.StartFlag = link.Action;
        meeting.MeetingFrom = kFromLaunchLink;
    }
    // A text for this window while it is open, else a toast of the main window.
    auto tellUser = [&](const std::wstring& text) {
        if (self.HasWindow()) {
            self.PostText(text, kToastMs);
        } else {
            Toast(mainWnd, text);
        }
    };
    const std::wstring meetingOver = inMeeting ? GetLangString("LinkMeetingEnded", L"连接会议已结束")
                                               : GetLangString("MeetingEnded", L"会议已结束");
    switch (code) {
        case 0:
            if (meeting.Status == kMeetingEnded) {
                // In a meeting the error text goes to the main window, not to this one, which is
                // about to close.
                PostTextMessage(mainWnd, inMeeting ? WM_SHOW_ERROR_TEXT : WM_UI_TOAST, meetingOver, kToastMs);
            } else if (meeting.MeetingType == kWebinar || meeting.Status != 0) {
                // When the pending request is already taken the user has been told, and the window
                // closes all the same.
                if (StoreInMeetingSlot(*state, meeting)) {
                    if (inMeeting) {
                        PostMeeting(mainWnd, WM_UI_ALREADY_IN_MEETING, meeting, 0);
                    } else {
                        // Carries no payload: outside a meeting the data was just stored in the
                        // session's pending request.
                        PostMessageW(mainWnd, WM_JOIN_MEETING, 0, 0);
                    }
                }
            } else {
                // Leaves before the close below, so an open window stays open.
                return;  // not started and no webinar: nothing to do yet
            }
            self.Post(WM_CLOSE_DONE);
            return;
        case kMeetingNotExist:
            Toast(mainWnd, GetLangString("MeetingNotExist", L"会议不存在"));
            self.Post(WM_CLOSE_DONE);
            return;
        case kMeetingOver:
            PostTextMessage(mainWnd, inMeeting ? WM_SHOW_ERROR_TEXT : WM_UI_TOAST, meetingOver, kToastMs);
            self.Post(WM_CLOSE_DONE);
            return;
        case kMeetingNotStarted:
            // Only the owner is offered the early start; everyone else is told to wait, and no
            // slot is taken for them.
            if (!meeting.IsOwner) {
                Toast(mainWnd, GetLangString("MeetingUnStart", L"会议暂未开始，请等待"));
            } else if (StoreInMeetingSlot(*state, meeting)) {
                // The last argument tells the main window whether a meeting is already running: 1
                // if so, else 0.
                PostMeeting(mainWnd, WM_UI_LINK_ADVANCE_MEETING, meeting, inMeeting ? 1 : 0);
            }
            self.Post(WM_CLOSE_DONE);
            return;
        case kPasswordNeeded:
            // From this code on no close is posted, so an open window stays ready for another
            // password.
            PostMessageW(mainWnd, WM_UI_JOIN_BY_LINK_HANDLER, 0, 0);
            return;
        case kPasswordWrong:
            tellUser(GetLangString("PasswordError", L"会议密码错误，请重试"));
            return;
        case kNotice:
            PostTextMessage(mainWnd, WM_UI_NOTICE, message, kToastMs);
            return;
        default:
            tellUser(message);
            return;
    }
}
