#pragma once
// ReplyTarget: what a backend reply handler holds of the dialog that sent the request, in
// place of the dialog object. The dialog attaches its native window while it is open and
// retires the target when the object goes; the handler, on its worker thread, never touches
// a control: it posts to the window through the target, and every effect runs on the
// window's own thread. A post after the window closed is refused (its text freed here), so
// a late reply changes nothing of a closed window.
//
// Threads: Attach, Detach and Retire on the window's thread; everything else on any thread.
// Shared by the dialog and its handlers (std::shared_ptr), so a handler may outlive both.

#include <memory>
#include <mutex>
#include <string>

#include "win32/Types.h"

// A dialog's own message that carries one step of a reply's handling to the window's thread;
// wParam names the step, in each dialog's own terms.
constexpr UINT WM_DIALOG_REPLY_STEP = WM_APP + 0x101;

class ReplyTarget {
public:
    static std::shared_ptr<ReplyTarget> Create();

    // The dialog's native window is up (InitWindow).
    void Attach(HWND window);
    // The native window goes (WM_DESTROY): later posts are refused, and the texts still
    // queued for it (WM_SHOW_ERROR_TEXT) are taken out of its queue and freed.
    void Detach();
    // The dialog object goes: replies still under way are dropped.
    void Retire();

    bool IsRetired() const;
    bool HasWindow() const;

    // Posts a message without payload to the attached window; false when none is attached.
    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Posts WM_SHOW_ERROR_TEXT with a heap copy of `text` in wParam, which the window frees;
    // false, the copy freed, when no window is attached or the post fails.
    bool PostText(const std::wstring& text, LPARAM lParam = 0);

private:
    ReplyTarget() = default;

    mutable std::mutex mutex_;
    HWND window_ = nullptr;
    bool retired_ = false;
};

// The heap text a posted message carries in wParam, from now on owned by the caller (null
// when it carries none).
inline std::unique_ptr<std::wstring> TakePostedText(WPARAM wParam) {
    return std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(wParam));
}

// Posts `message` with a heap copy of `text` in wParam to `window` (the main window takes
// ownership); frees the copy and logs when the post fails. True when posted.
bool PostTextMessage(HWND window, UINT message, const std::wstring& text, LPARAM lParam);
