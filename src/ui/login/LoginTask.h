#pragma once
// One step of a backend reply or of the proxy test, handed from its worker thread to the
// login window's thread through the window's reply target (ui/dialogs/ReplyTarget.h), which
// the worker holds in place of the window. The step runs only while the window lives; one
// posted after the window went is dropped, and one still queued then is freed unrun.
//
// Threads: RunOnLoginWindow on any thread; the step on the window's thread.

#include <functional>
#include <memory>

#include "ui/dialogs/ReplyTarget.h"
#include "win32/Types.h"

class CLoginForm;

using LoginTask = std::function<void(CLoginForm&)>;

// lParam: heap LoginTask, owned by the handler.
constexpr UINT WM_LOGIN_RUN_TASK = WM_APP + 0x201;

// Posts `task` to the target's window; false, the task dropped with a log line naming `what`,
// once the window has gone.
bool RunOnLoginWindow(ReplyTarget& target, const char* what, LoginTask task);

// The task a WM_LOGIN_RUN_TASK carries, from now on owned by the caller.
inline std::unique_ptr<LoginTask> TakeLoginTask(LPARAM lParam) {
    return std::unique_ptr<LoginTask>(reinterpret_cast<LoginTask*>(lParam));
}
