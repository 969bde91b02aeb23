#pragma once
// A window for the stand-in's tests, built the way a window library attaches its object:
// the object travels in CreateWindowExW's create params and is kept in GWLP_USERDATA from
// WM_NCCREATE on. It records every message it receives (on its own thread) and lets a test
// answer any of them; unanswered messages go to DefWindowProcW.

#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32/Win32.h"

namespace win32test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow {
public:
    using Handler = std::function<std::optional<LRESULT>(TestWindow&, UINT, WPARAM, LPARAM)>;

    // Creates the window on the calling thread.
    explicit TestWindow(HWND owner = nullptr, DWORD style = WS_POPUP,
                        const wchar_t* className = L"HalvoTestWnd", DWORD exStyle = 0);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    void OnMessage(Handler handler) { handler_ = std::move(handler); }

    std::vector<Received> Log() const;
    std::vector<UINT> Messages() const;              // every message number, in order
    std::vector<Received> Only(UINT message) const;  // the receipts of one message
    size_t Count(UINT message) const { return Only(message).size(); }
    void ClearLog();

    // The process-wide log of (window, message) pairs for order checks across windows.
    static std::vector<Received> GlobalLog();
    static void ClearGlobalLog();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    Handler handler_;
    mutable std::mutex mutex_;
    std::vector<Received> log_;
};

// A thread that owns a TestWindow and runs a GetMessageW loop until it is destroyed.
class WindowThread {
public:
    explicit WindowThread(TestWindow::Handler handler = {});
    ~WindowThread();  // asks the loop to quit and joins
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    HWND hwnd() const { return hwnd_; }
    DWORD threadId() const { return threadId_; }
    TestWindow& window() { return *window_; }

private:
    std::thread thread_;
    TestWindow* window_ = nullptr;
    HWND hwnd_ = nullptr;
    DWORD threadId_ = 0;
};

}  // namespace win32test
