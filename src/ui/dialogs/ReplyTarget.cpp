#include "ui/dialogs/ReplyTarget.h"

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
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_ == nullptr)
        return;
    // Posts happen under the same lock, so nothing new can arrive for the window after this.
    MSG queued;
    while (PeekMessageW(&queued, window_, WM_SHOW_ERROR_TEXT, WM_SHOW_ERROR_TEXT, PM_REMOVE))
        TakePostedText(queued.wParam);
    window_ = nullptr;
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
    auto* payload = new std::wstring(text);
    if (PostMessageW(window, message, reinterpret_cast<WPARAM>(payload), lParam))
        return true;
    delete payload;
    LOGE << "post " << message << " failed: the window is gone";
    return false;
}
