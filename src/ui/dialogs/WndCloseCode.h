#pragma once
// The numbers a dialog closes with (CWindowWnd::Close) and its opener receives from the
// modal run, shared by every dialog; and the button mask of the confirmation windows.
// A window closed by the window library's own means ("closebtn", Escape, a plain
// WM_CLOSE) returns 0, which no opener takes for acceptance.

enum WndCloseCode {
    CLOSE_CODE_DEFAULT = 1,          // closed by itself: timer out, pop-up left, toast over
    CLOSE_CODE_REFUSE_CALL = 2,      // ring window: invitation refused
    CLOSE_CODE_ACCEPT = 305,         // accept, confirm or save; the operation succeeded
    CLOSE_CODE_CANCEL = 306,         // cancel, or the window's own close button where so told
    CLOSE_CODE_END_FOR_ALL = 308,    // end-meeting dialog: end the meeting for everyone
    CLOSE_CODE_LEAVE_MEETING = 309,  // end-meeting dialog: leave the meeting
    CLOSE_CODE_ANSWER_CALL = 8010,   // ring window: invitation answered
};

// Which buttons a confirmation window shows; a cleared bit hides the control.
enum ConfirmWndButtons {
    CONFIRM_BUTTON_ACCEPT = 1 << 0,  // "accept_btn"
    CONFIRM_BUTTON_CANCEL = 1 << 1,  // "cancel_btn"
    CONFIRM_BUTTON_CLOSE = 1 << 2,   // "closebtn"
};
