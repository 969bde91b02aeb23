#pragma once
// LoginWindowToken: what the login window's worker threads (the backend reply handlers and
// the proxy test) hold in place of the window: a liveness token that posts to the window's
// handle while the window lives and refuses once it has gone. The window attaches its handle
// when it is set up and detaches it when the native window goes; a post is made under the
// token's lock, so none can follow the detach, and the window frees what was still queued.
//
// Threads: Attach and Detach on the window's thread; Post and Run on any thread. Shared
// (std::shared_ptr) between the window and its handlers, so a handler may outlive both.

#include <functional>
#include <memory>
#include <mutex>

#include "win32/Types.h"

class CLoginForm;

// One step for the window's thread; it runs only while the window lives.
using LoginTask = std::function<void(CLoginForm&)>;

class LoginWindowToken {
public:
    static std::shared_ptr<LoginWindowToken> Create();

    void Attach(HWND window);
    void Detach();
    bool IsAlive() const;

    // Posts a message to the window; false, nothing posted, once it has gone. A caller that
    // hands over a heap payload frees it on false.
    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Hands `task` to the window's thread (WM_LOGIN_RUN_TASK); false, the task dropped with a
    // log line naming `what`, once the window has gone.
    bool Run(const char* what, LoginTask task);

private:
    LoginWindowToken() = default;

    mutable std::mutex mutex_;
    HWND window_ = nullptr;
};

// The task a WM_LOGIN_RUN_TASK carries, from now on owned by the caller.
inline std::unique_ptr<LoginTask> TakeLoginTask(LPARAM lParam) {
    return std::unique_ptr<LoginTask>(reinterpret_cast<LoginTask*>(lParam));
}
