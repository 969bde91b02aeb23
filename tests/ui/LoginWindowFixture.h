#pragma once
// The login window's tests: the program's entry runs in-process on a thread of its own that
// plays the main thread (as tests/app/StartupTest.cpp runs it), against the test service with
// the sign-in and account endpoints, the meeting-engine stand-in and the build's skin and
// language files beside the program. A test drives each login window the loop opens, inside
// its modal run, as a user would (the window-library test driver); main windows close at once
// with the codes the test gives (18 when it gives none), a login window left open afterwards
// with its close button.
//
// The language is Chinese (zh-CN) for the whole program: it is fixed once asked for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/WinMain.h"
#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "db/dbhelper.h"
#include "duilib/Edit.h"
#include "duilib/WindowWnd.h"
#include "duilib/testing/UiDriver.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "net/HttpRequest.h"
#include "support/AccountEndpoints.h"
#include "support/LoginEndpoints.h"
#include "support/ScratchHome.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "ui/login/LoginForm.h"
#include "ui/main/FrameWnd.h"
#include "win32/CommandLine.h"
#include "win32/Message.h"
#include "win32/Module.h"
#include "win32/Window.h"
#include "win32/testing/MessageBoxes.h"
#include "win32/testing/ProcessRecords.h"
#include "win32/testing/SystemFacts.h"

namespace uitest {

using DuiLib::testing::UiDriver;
using DuiLib::testing::UiWindow;
using namespace std::chrono_literals;

// The window object behind an open window of the loop.
inline DuiLib::CWindowWnd* WindowObject(HWND window) {
    return reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

inline CLoginForm* LoginFormOf(const UiWindow& window) {
    return dynamic_cast<CLoginForm*>(WindowObject(window.Handle()));
}

struct ProgramRun {
    int exitCode = -1;
    // "login <reason> <mode>" and "main plain" or "main join-view", in the order they opened.
    std::vector<std::string> windows;
};

class LoginWindowTest : public ::testing::Test {
protected:
    // One login window's part of a test, on the program's main thread.
    using Drive = std::function<void(UiWindow& login)>;

    static void SetUpTestSuite() { win32::testing::SetUserDefaultUILanguage(2052); }

    void SetUp() override {
        // Everything not scripted answers as a quiet backend; the modules' routes come later
        // and so take precedence.
        service_.On("POST", "*", testsupport::Reply::Json(R"({"Code":0,"Data":{}})"));
        service_.On("GET", "/healthcheck", testsupport::Reply::Text("ok", 200, "text/plain"));
        backend_ = std::make_unique<testsupport::LoginEndpoints>(service_);
        accounts_ = std::make_unique<testsupport::AccountEndpoints>(service_);
        WriteSettings(service_.BaseUrl());
        std::string program = std::string(std::getenv("HALVO_BINARY_DIR")) + "/src/OrsenTest";
        win32::testing::SetModulePath(std::wstring(program.begin(), program.end()));
        HLVSDK::testing::Reset();
        win32::testing::ClearProcessRecords();
        win32::testing::ResetMessageBoxes();
        win32::testing::SetShellStartsPrograms(false);
    }

    void TearDown() override {
        net::WaitForIdleRequests(10s);
        win32::testing::SetShellStartsPrograms(true);
        gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
        gdata::GlobalData::getInstance().resetAutoJoinParam();
    }

    // The settings of the run: every host is the test service; the meeting web domain (the
    // proxy test's target) is `webDomain` ("https://host:port/", its slash dropped).
    void WriteSettings(std::string webDomain) {
        if (!webDomain.empty() && webDomain.back() == '/')
            webDomain.pop_back();
        std::filesystem::create_directories(home_.Data() / "OrsenTest");
        const std::string host = "127.0.0.1:" + std::to_string(service_.Port());
        std::ofstream(home_.Data() / "OrsenTest" / "settings.ini")
            << "[Endpoints]\nApiHost = " << host << "\nWebHost = " << host << "\nLogHost = " << host
            << "\nLogServiceHost = " << host << "\n[Meeting]\nWebDomain = " << webDomain
            << "\n[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
        settings::Reload();
    }

    // Runs the program. The n-th login window runs drives[n] inside its modal run (a window
    // beyond them is closed at once); main windows close with mainCloseCodes in turn, 18 after.
    ProgramRun RunProgram(std::vector<Drive> drives, std::vector<int> mainCloseCodes = {},
                          std::vector<std::string> arguments = {"OrsenTest"}) {
        ProgramRun run;
        std::thread entry([&] {
            UiDriver driver;
            driver_ = &driver;
            size_t logins = 0;
            size_t mains = 0;
            std::function<void(UiWindow&)> next = [&](UiWindow& window) {
                driver.WhenModal(L"HLVForm", next);
                if (auto* login = LoginFormOf(window)) {
                    run.windows.push_back("login " + std::to_string(login->GetReason()) + " " +
                                          std::to_string(login->GetStartMode()));
                    if (logins < drives.size())
                        drives[logins](window);
                    ++logins;
                    if (window.IsOpen())
                        PostMessageW(window.Handle(), WM_CLOSE, CLOSE_CODE_QUIT, 0);
                    return;
                }
                auto* frame = dynamic_cast<CFrameWnd*>(WindowObject(window.Handle()));
                run.windows.push_back(std::string("main ") +
                                      (frame && frame->IsJoinViewRequested() ? "join-view" : "plain"));
                int code = mains < mainCloseCodes.size() ? mainCloseCodes[mains] : CLOSE_CODE_QUIT;
                ++mains;
                PostMessageW(window.Handle(), WM_CLOSE, static_cast<WPARAM>(code), 0);
            };
            driver.WhenModal(L"HLVForm", next);
            std::vector<const char*> argv;
            for (const auto& argument : arguments)
                argv.push_back(argument.c_str());
            win32::SetProcessArguments(static_cast<int>(argv.size()), argv.data());
            run.exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
            driver_ = nullptr;
        });
        entry.join();
        return run;
    }

    ProgramRun RunProgram(Drive drive, std::vector<std::string> arguments = {"OrsenTest"}) {
        return RunProgram(std::vector<Drive>{std::move(drive)}, {}, std::move(arguments));
    }

    // Pumps the program's main thread (inside a drive) until the condition holds.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10s) {
        return driver_->PumpUntil(condition, bound);
    }
    // Pumps until `count` requests reached the backend's endpoint of `path`.
    bool PumpUntilRequests(const std::string& path, size_t count) {
        return PumpUntil([&] { return backend_->WaitFor(path, count, 0ms); });
    }
    // Handles what is ready now (messages already posted), without waiting.
    void Settle() { driver_->Pump(); }

    UiDriver& Driver() { return *driver_; }

    std::string LogText() const {
        std::string text;
        std::error_code error;
        for (const auto& file :
             std::filesystem::directory_iterator(home_.Data() / "OrsenTest" / "logs", error))
            text += testsupport::ReadFileBytes(file.path());
        return text;
    }
    // The close codes the login windows of the run closed with, in order.
    std::vector<int> LoginCloseCodes() const {
        std::vector<int> codes;
        const std::string text = LogText();
        const std::string marker = "LoginForm close code=";
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            codes.push_back(std::atoi(text.c_str() + at + marker.size()));
        return codes;
    }

    // A store of the test's own on the run's files (the program closes its own at its end).
    std::unique_ptr<dbhelper> OpenStore() {
        auto store = std::make_unique<dbhelper>();
        EXPECT_TRUE(store->initDB());
        return store;
    }

    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    testsupport::ScratchHome home_;
    testsupport::TestService service_{testsupport::TestService::Https};
    std::unique_ptr<testsupport::LoginEndpoints> backend_;
    std::unique_ptr<testsupport::AccountEndpoints> accounts_;
    UiDriver* driver_ = nullptr;
};

// User input that must be taken; the driver's reason otherwise.
#define UI_DO(action)                                               \
    do {                                                            \
        auto outcome_ = (action);                                   \
        ASSERT_TRUE(static_cast<bool>(outcome_)) << outcome_.Why(); \
    } while (false)

inline std::string Narrow(const std::wstring& text) {
    return WideToUtf8(text);
}

inline std::string JsonText(const Json::Value& value) {
    return JsonToString(value);
}

inline DuiLib::CEditUI* EditOf(const UiWindow& window, LPCTSTR name) {
    return window.ControlAs<DuiLib::CEditUI>(name, L"Edit");
}

// Deletes what an edit holds, key by key, and types `text`.
inline void Retype(UiWindow& window, const wchar_t* name, const std::wstring& text) {
    DuiLib::CEditUI* edit = EditOf(window, name);
    ASSERT_NE(edit, nullptr);
    if (!edit->GetText().empty()) {
        UI_DO(window.Click(name));
        while (!edit->GetText().empty())
            UI_DO(window.PressKey(VK_BACK));
    }
    if (!text.empty())
        UI_DO(window.Type(name, text));
}

}  // namespace uitest
