/*
 * Lets worker threads reach the login window through its handle, which one mutex guards for both
 * the posts and Detach: a post either comes before the detach or finds null and fails. Run sends a
 * task as a heap pointer and gives up ownership only after a successful post, so a refused task is
 * freed here.
 */
#include "ui/login/LoginWindowToken.h"

#include "core/Log.h"
#include "ui/login/LoginMessages.h"
#include "win32/Message.h"

std::shared_ptr<LoginWindowToken> LoginWindowToken::Create() {
    // std::make_shared can't reach the private constructor, hence the plain new.
    return std::shared_ptr<LoginWindowToken>(new LoginWindowToken());
}

void LoginWindowToken::Attach(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = window;
}

void LoginWindowToken::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = nullptr;
}

bool LoginWindowToken::IsAlive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_ != nullptr;
}

bool LoginWindowToken::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_ != nullptr && PostMessageW(window_, message, wParam, lParam) != FALSE;
}

bool LoginWindowToken::Run(const char* what, LoginTask task) {
    auto payload = std::make_unique<LoginTask>(std::move(task));
    if (!Post(WM_LOGIN_RUN_TASK, 0, reinterpret_cast<LPARAM>(payload.get()))) {
        LOGI << what << " dropped: the login window is closed";
        return false;
    }
    payload.release();  // the window's handler owns it now
    return true;
}
