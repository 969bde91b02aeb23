/*
 * Routes each message of a test window through one static procedure, which finds the object,
 * records the message in the window's log and in a process-wide log, and then asks the test's
 * handler before falling back to DefWindowProcW. Each log has its own mutex and is handed out as a
 * copy, so a test can read it while another thread pumps messages. WindowThread builds such a
 * window on a thread of its own and holds the caller back until it is ready.
 */
#include "TestWindow.h"

namespace win32test {

namespace {

std::mutex g_globalMutex;
std::vector<Received> g_globalLog;

}  // namespace

TestWindow::TestWindow(HWND owner, DWORD style, const wchar_t* className, DWORD exStyle) {
    WNDCLASSEXW windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpszClassName = className;
    windowClass.lpfnWndProc = &TestWindow::Procedure;
    RegisterClassExW(&windowClass);  // a second registration fails harmlessly
    // Messages sent during creation arrive before hwnd_ is assigned and before a handler can be
    // set, so they are logged and get the default handling.
    hwnd_ =
        CreateWindowExW(exStyle, className, L"test", style, 10, 20, 300, 200, owner, nullptr, nullptr, this);
}

TestWindow::~TestWindow() {
    // The window may already be gone, for example after a WM_CLOSE. Otherwise it is destroyed
    // here, while the log and mutex still exist to take its last messages.
    if (IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE has stored the object have no log to go to.
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    {
        // Logging comes before the handler, so a handler that counts messages includes the current
        // one. The lock ends with this block because the handler may read the log or cause nested
        // messages, and std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->log_.push_back(Received{window, message, wParam, lParam});
    }
    {
        std::lock_guard<std::mutex> lock(g_globalMutex);
        g_globalLog.push_back(Received{window, message, wParam, lParam});
    }
    if (self->handler_) {
        if (std::optional<LRESULT> answer = self->handler_(*self, message, wParam, lParam))
            return *answer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<Received> TestWindow::Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<UINT> TestWindow::Messages() const {
    std::vector<UINT> out;
    for (const Received& received : Log())
        out.push_back(received.message);
    return out;
}

std::vector<Received> TestWindow::Only(UINT message) const {
    std::vector<Received> out;
    for (const Received& received : Log()) {
        if (received.message == message)
            out.push_back(received);
    }
    return out;
}

void TestWindow::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

std::vector<Received> TestWindow::GlobalLog() {
    std::lock_guard<std::mutex> lock(g_globalMutex);
    return g_globalLog;
}

void TestWindow::ClearGlobalLog() {
    std::lock_guard<std::mutex> lock(g_globalMutex);
    g_globalLog.clear();
}

WindowThread::WindowThread(TestWindow::Handler handler) {
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    thread_ = std::thread([this, ready = std::move(ready), handler = std::move(handler)]() mutable {
        // The window must be created here, since its messages go to the queue of the creating
        // thread. As a local it is also destroyed on this thread once the loop ends.
        TestWindow window;
        window.OnMessage(std::move(handler));
        window_ = &window;
        hwnd_ = window.hwnd();
        threadId_ = GetCurrentThreadId();
        // The fields above are written before this signal, so they are visible to the
        // constructor's caller when the wait returns.
        ready.set_value();
        MSG msg;
        // Both WM_QUIT (0) and an error (-1) end the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    started.wait();
}

WindowThread::~WindowThread() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
}

}  // namespace win32test
