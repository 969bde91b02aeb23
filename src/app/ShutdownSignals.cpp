/*
 * Turns SIGINT and SIGTERM into a WM_CLOSE for the current window. A watcher thread polls a
 * signalfd for them, beside an eventfd that the destructor writes to stop it. The watcher sets
 * quitRequested_ before it looks for a window, and SetCurrentWindow stores the window before it
 * looks at the flag, so neither order loses the request.
 */
#include "app/ShutdownSignals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "core/CloseCodes.h"
#include "core/Log.h"
#include "win32/Message.h"

ShutdownSignals::ShutdownSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    signalFd_ = signalfd(-1, &signals_, SFD_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (signalFd_ < 0 || wakeFd_ < 0) {
        LOGW << "termination signals cannot be watched; they end the program at once";
        return;
    }
    watcher_ = std::thread([this] { Watch(); });
}

ShutdownSignals::~ShutdownSignals() {
    if (watcher_.joinable()) {
        uint64_t one = 1;
        (void)!write(wakeFd_, &one, sizeof(one));
        // Joined before the descriptors close, because the watcher still polls them.
        watcher_.join();
    }
    if (signalFd_ >= 0)
        close(signalFd_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void ShutdownSignals::SetCurrentWindow(HWND window) {
    {
        // Scoped, since CloseCurrentWindow takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        currentWindow_ = window;
    }
    // A signal that came while no window ran closes this one as soon as it exists.
    if (window && quitRequested_.load())
        CloseCurrentWindow();
}

void ShutdownSignals::Watch() {
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    while (true) {
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents & POLLIN)
            return;
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signalFd_, &info, sizeof(info)) != sizeof(info))
                continue;
            LOGI << "signal " << info.ssi_signo << ": quitting";
            quitRequested_.store(true);
            CloseCurrentWindow();
        }
    }
}

void ShutdownSignals::CloseCurrentWindow() {
    // Held across the post, so once SetCurrentWindow(nullptr) returns, no close goes to the old
    // window.
    std::lock_guard<std::mutex> lock(mutex_);
    if (currentWindow_)
        PostMessageW(currentWindow_, WM_CLOSE, CLOSE_CODE_QUIT, 0);
}
