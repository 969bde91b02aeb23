/*
 * Moves a step to the heap and posts its address to the login window; the unique_ptr lets go only
 * after the post succeeds, so a dropped step is freed.
 */
#include "ui/login/LoginTask.h"

#include "core/Log.h"

bool RunOnLoginWindow(ReplyTarget& target, const char* what, LoginTask task) {
    auto payload = std::make_unique<LoginTask>(std::move(task));
    if (!target.Post(WM_LOGIN_RUN_TASK, 0, reinterpret_cast<LPARAM>(payload.get()))) {
        LOGI << what << " dropped: the login window is closed";
        return false;
    }
    payload.release();  // the window's handler owns it now
    return true;
}
