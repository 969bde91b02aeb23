/*
 * Lets other threads post to a dialog's window without holding the dialog. One mutex guards the
 * window handle and the retired flag, and posting happens while it is held, so Detach cannot slip
 * in between the check for a window and the post itself.
 */
#include "ui/dialogs/ReplyTarget.h"

#include <utility>

#include "core/Log.h"
#include "core/WindowMessages.h"
#include "win32/Message.h"

std::shared_ptr<ReplyTarget> ReplyTarget::Create() {
    return std::shared_ptr<ReplyTarget>(new ReplyTarget());
}

void ReplyTarget::Attach(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = window;
}

void ReplyTarget::Detach() {
    HWND window = nullptr;
    {
        // Posts happen under the lock and only to an attached window, so once it is
        // detached nothing new can arrive for it.
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(window, window_);
    }
    if (window == nullptr)
        return;
    // Drained after the lock is released: PeekMessageW can deliver sent messages to this thread's
    // windows, and a handler that called Post would block on the mutex. It sees only the calling
    // thread's queue, hence the need for the window's thread.
    MSG queued;
    while (PeekMessageW(&queued, window, WM_SHOW_ERROR_TEXT, WM_SHOW_ERROR_TEXT, PM_REMOVE))
        TakePostedText(queued.wParam).reset();
}

void ReplyTarget::Retire() {
    std::lock_guard<std::mutex> lock(mutex_);
    retired_ = true;
}

bool ReplyTarget::IsRetired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return retired_;
}

bool ReplyTarget::HasWindow() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_ != nullptr;
}

bool ReplyTarget::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_ != nullptr && PostMessageW(window_, message, wParam, lParam);
}

bool ReplyTarget::PostText(const std::wstring& text, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_ == nullptr)
        return false;
    return PostTextMessage(window_, WM_SHOW_ERROR_TEXT, text, lParam);
}

bool PostTextMessage(HWND window, UINT message, const std::wstring& text, LPARAM lParam) {
    // Ownership travels with the message: after a successful post the receiver frees the copy, so
    // it must not be touched here.
    auto* payload = new std::wstring(text);
    if (PostMessageW(window, message, reinterpret_cast<WPARAM>(payload), lParam))
        return true;
    delete payload;
    LOGE << "post " << message << " failed: the window is gone";
    return false;
}
