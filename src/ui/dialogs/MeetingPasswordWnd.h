#pragma once
// CMeetingPasswordWnd: joins the meeting of a launch link. The main window keeps one object
// on the heap and asks the backend through it first without a password (no native window
// exists then); only when the backend wants a password (6023) does the main window create the
// window and run it modally, and every further try goes out from its accept button. Each
// answer becomes an action: a join request or an early-start question for the main window, a
// toast, a notice, or an error text under the password box. A definite answer ends the
// window with CLOSE_CODE_DEFAULT (WM_CLOSE_DONE); the cancel button with CLOSE_CODE_CANCEL.
//
// Threads: the object, its window and its controls belong to the main thread. The replies
// arrive on worker threads; they hold the window's ReplyTarget and the atomics of the state
// they read (never the object), post everything they do, and are dropped once the object is
// gone. A join never replaces a pending one: the session's test-and-set decides.

#include <atomic>
#include <memory>
#include <string>

#include "duilib/WindowImplBase.h"
#include "ui/dialogs/ReplyTarget.h"

struct AutoJoinParam;
struct JoinMeetingInfo;

namespace Json {
class Value;
}

class CMeetingPasswordWnd : public DuiLib::WindowImplBase {
public:
    // The telemetry bridge's timed process of a link join.
    static constexpr int kLinkJoinProcess = 14;

    explicit CMeetingPasswordWnd(HWND mainWnd);

    LPCTSTR GetWindowClassName() const override;
    ~CMeetingPasswordWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // WM_SHOW_FORM: runs the window modally; WM_SHOW_ERROR_TEXT: shows the heap text of
    // wParam and frees it; WM_CLOSE_DONE: closes with CLOSE_CODE_DEFAULT. Every message goes
    // on to the library.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // The meeting engine's current meeting number (0 for none) and whether it is in a meeting.
    void SetMeetingState(int meetingNo, bool inMeeting);
    // Asks the backend to join the launch link's meeting with `password` ("" for none).
    // Nothing is sent without a usable link (an action, a positive number), a signed-in user,
    // or while the account's multimedia use is paused.
    void RequestJoinMeeting(const std::wstring& password);
    // Writes the text under the password box and gives the box the keyboard focus.
    void ShowErrorText(const std::wstring& text);

private:
    // What a reply handler reads of the window, shared with it.
    struct JoinState {
        std::shared_ptr<ReplyTarget> target = ReplyTarget::Create();
        std::atomic<HWND> mainWnd{nullptr};
        std::atomic<bool> inMeeting{false};
        std::atomic<int> meetingNo{0};
    };
    enum ReplyStep : WPARAM { kReplyArrived = 1 };

    static void OnJoinReply(const std::shared_ptr<JoinState>& state, const AutoJoinParam& link, int status,
                            const Json::Value& reply);
    // Stores the meeting in the slot the in-meeting flag names; false when the pending
    // request is taken by another start or join (the user is told).
    static bool StoreInMeetingSlot(const JoinState& state, const JoinMeetingInfo& meeting);
    void OnPasswordTyped();

    std::shared_ptr<JoinState> m_state = std::make_shared<JoinState>();
};
