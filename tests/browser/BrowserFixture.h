#pragma once
// What the browser tests share: one client home for the test program (the local store, the
// client's verifying TLS context trusting the test CA, a log file to read back, the build's
// skin archive) with the browser runtime started as the client starts it, and an owner window
// on the test's thread that keeps every page message its browser client posts (freeing their
// payloads as owners do).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserRuntime.h"
#include "cef/String.h"
#include "cef/testing/CefTesting.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "duilib/PaintManager.h"
#include "net/TlsClientContext.h"
#include "support/BuildSkin.h"
#include "support/PagesEndpoint.h"
#include "support/ScratchHome.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "win32/Message.h"
#include "win32/Module.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/testing/Pump.h"

namespace browsertest {

class BrowserHome : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<testsupport::ScratchHome>();
        LogFile() = home_->File("client.log");
        ASSERT_TRUE(hlog::StartFileLog(std::wstring(LogFile().begin(), LogFile().end()),
                                       hlog::Severity::Debug, 1u << 24, 2));
        ASSERT_TRUE(dbhelper::GetInstance().initDB());
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
        const std::string folder = SKIN_ARCHIVE_DIR;
        DuiLib::CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
        DuiLib::CPaintManagerUI::SetResourcePath(std::wstring(folder.begin(), folder.end()).c_str());
        ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(L"Skin.zip", false,
                                                            testsupport::BuildSkinPassword().c_str()));
        StartBrowserRuntime(GetModuleHandleW(nullptr));
        ASSERT_TRUE(cef::testing::IsRunning());
    }
    void TearDown() override {
        StopBrowserRuntime();
        dbhelper::GetInstance().CloseDB();
        home_.reset();
    }

    static std::string LogText() { return testsupport::ReadFileBytes(LogFile()); }

private:
    static std::string& LogFile() {
        static std::string file;
        return file;
    }
    std::unique_ptr<testsupport::ScratchHome> home_;
};

// A plain window that a browser control can live in; it records the page messages.
class OwnerWindow {
public:
    struct Received {
        UINT message;
        WPARAM wParam;
        std::wstring url;  // of 2125
    };

    OwnerWindow() {
        static const bool registered = [] {
            WNDCLASSEXW windowClass;
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = L"BrowserTestOwner";
            return RegisterClassExW(&windowClass) != 0;
        }();
        (void)registered;
        hwnd_ = CreateWindowExW(0, L"BrowserTestOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                1000, 800, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~OwnerWindow() {
        if (IsWindow(hwnd_))
            DestroyWindow(hwnd_);
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    const std::vector<Received>& Messages() const { return received_; }
    size_t Count(UINT message) const {
        size_t count = 0;
        for (const auto& m : received_)
            count += m.message == message ? 1 : 0;
        return count;
    }
    // Pumps until `count` messages of the kind came.
    bool WaitFor(UINT message, size_t count = 1, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        return win32::testing::PumpUntil([&] { return Count(message) >= count; }, bound);
    }
    const Received* Last(UINT message) const {
        for (auto it = received_.rbegin(); it != received_.rend(); ++it)
            if (it->message == message)
                return &*it;
        return nullptr;
    }
    void Clear() { received_.clear(); }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message >= WM_WEB_LOAD_END && message <= WM_WEB_BROWSER_CLOSED) {
            Received received{message, wParam, L""};
            if (message == WM_WEB_LOAD_END) {
                std::unique_ptr<CefString> url(reinterpret_cast<CefString*>(lParam));
                received.url = url ? url->ToWString() : L"(none)";
            }
            self->received_.push_back(received);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
    std::vector<Received> received_;
};

// The console lines of a browser's pages that record calls of `function`, as their arguments.
inline std::vector<Json::Value> RecordedCalls(int browserId, const std::string& function) {
    std::vector<Json::Value> calls;
    for (const std::wstring& line : cef::testing::ConsoleTexts(browserId)) {
        Json::Value arguments;
        if (testsupport::PagesEndpoint::ParseCall(line, function, arguments))
            calls.push_back(arguments);
    }
    return calls;
}

}  // namespace browsertest
