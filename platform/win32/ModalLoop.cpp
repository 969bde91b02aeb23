/*
 * Runs a nested message loop on the calling thread until the given window is destroyed or a quit
 * request arrives. The owner is disabled before the window is shown, and an OwnerRelease gives it
 * back on the way out. Destruction is seen through the window's alive flag and the result through
 * its lastCloseCode, so the loop holds a shared reference to the record.
 */
#include "win32/ModalLoop.h"

#include "win32/Activation.h"
#include "win32/Error.h"
#include "win32/Message.h"
#include "win32/Thread.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"
#include "win32/detail/ThreadQueue.h"
#include "win32/detail/WindowTable.h"

using namespace win32::detail;

namespace win32 {

namespace {

// Gives the owner back when the run ends by any path (DestroyWindow may have done it already).
// When nothing is active once the run ended (the window hid itself while its owner was
// disabled), the owner is activated, as a library's ShowModal gives it the focus back.
class OwnerRelease {
public:
    OwnerRelease(std::shared_ptr<Window> window, HWND owner) : window_(std::move(window)), owner_(owner) {}
    ~OwnerRelease() {
        bool reenable = false;
        {
            std::lock_guard<std::mutex> lock(TheTable().mutex);
            // Reading and clearing the flag under the table's lock means that the owner is given
            // back once.
            reenable = window_->ownerDisabledByModal;
            window_->ownerDisabledByModal = false;
        }
        if (reenable && owner_)
            EnableWindow(owner_, TRUE);
        if (owner_ && IsWindowVisible(owner_) && IsWindowEnabled(owner_) && !GetActiveWindow())
            SetActiveWindow(owner_);
    }
    OwnerRelease(const OwnerRelease&) = delete;
    OwnerRelease& operator=(const OwnerRelease&) = delete;

private:
    std::shared_ptr<Window> window_;
    HWND owner_;
};

}  // namespace

INT_PTR RunModalLoop(HWND handle, const std::function<bool(MSG&)>& preTranslate) {
    std::shared_ptr<Window> window = Resolve(handle);
    if (!window || window->threadId != GetCurrentThreadId()) {
        SetLastError(window ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // Drops the code of an earlier run, so a window destroyed without WM_CLOSE gives 0.
    window->lastCloseCode.store(0);
    const HWND owner = GetWindow(handle, GW_OWNER);
    // An owner that is already disabled is left so. In a second run on the same owner the flag
    // stays false, and its end does not enable the owner under the first.
    if (owner && IsWindowEnabled(owner)) {
        {
            std::lock_guard<std::mutex> lock(TheTable().mutex);
            window->ownerDisabledByModal = true;
        }
        EnableWindow(owner, FALSE);
    }
    // Stands before anything that can run window procedures or preTranslate, so an exception from
    // there also releases the owner.
    OwnerRelease release(window, owner);
    ShowWindow(handle, SW_SHOWNORMAL);

    ThreadQueue& queue = CurrentQueue();
    // Lets NextMessage stop waiting once the window is gone; otherwise the loop would sleep until
    // some unrelated message came.
    const std::function<bool()> gone = [&] { return !window->alive.load(); };
    bool quit = false;
    int quitCode = 0;
    while (window->alive.load()) {
        MSG msg;
        Taken taken = NextMessage(queue, &msg, MessageFilter{}, true, true, kForever, &gone);
        if (taken == Taken::Nothing)
            break;
        if (taken == Taken::Quit || (msg.message == WM_QUIT && !msg.hwnd)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (preTranslate && preTranslate(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The loop has already taken the request from the queue, so it is posted again for the outer
    // loop.
    if (quit)
        PostQuitMessage(quitCode);
    return static_cast<INT_PTR>(window->lastCloseCode.load());
}

}  // namespace win32
