#pragma once
// The main window's tests: the program's entry run in-process on a thread that plays the main
// thread, against the test service (the session endpoints of support/SessionEndpoints.h), the
// engine stand-in and the browser stand-in. The window opens as the start-up loop opens it:
// after the stored user signs in, or after a login window that logged the meeting account in;
// a test's body then runs inside the main window's modal run and ends by closing it. Every
// later login window closes with 18, so the run ends.

#include <gtest/gtest.h>

#include <json/value.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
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
#include "core/PageMessages.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "duilib/WindowWnd.h"
#include "duilib/testing/UiDriver.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "net/BusinessLogic.h"
#include "support/ScratchHome.h"
#include "support/SessionEndpoints.h"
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
#include "win32/testing/ScreenSetup.h"
#include "win32/testing/SystemFacts.h"

namespace uitest {

using namespace std::chrono_literals;
using DuiLib::testing::UiDriver;
using DuiLib::testing::UiWindow;

// Whether a message of this number waits in the window's queue (left there).
inline bool Queued(HWND window, UINT message) {
    MSG msg;
    return PeekMessageW(&msg, window, message, message, PM_NOREMOVE) != FALSE;
}

inline std::string CompactJson(const Json::Value& value) {
    return JsonToString(value);
}

// The main window while a test's body runs in it.
struct MainSession {
    UiDriver& driver;
    UiWindow window;
    CFrameWnd& frame;

    HWND Handle() const { return window.Handle(); }
    bool Until(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10s) {
        return driver.PumpUntil(condition, bound);
    }
    // Asks the window to close with `code`, as a modal run's closer does.
    void Close(int code) { PostMessageW(Handle(), WM_CLOSE, static_cast<WPARAM>(code), 0); }
    // The meeting account is logged in.
    bool SignedIn() const {
        CAuthServiceMgr* auth = gdata::GlobalData::getInstance().getAuthServiceMgr();
        return auth != nullptr && auth->IsSDKLoginSuccess();
    }
    // After the sign-in, an instant meeting started through the engine is in progress.
    bool EnterMeeting() {
        CMeetingServiceMgr* meetings = gdata::GlobalData::getInstance().getMeetingServiceMgr();
        if (!Until([&] { return SignedIn(); }) || meetings == nullptr || !meetings->Init())
            return false;
        meetings->StartInstantMeeting();
        return Until([&] { return meetings->GetMeetingStatus() == 3; });
    }
    // The next confirmation or notice (class "ConfirmWnd") is accepted; its text goes to `text`.
    void AcceptNextNotice(std::wstring& text) {
        driver.WhenModal(L"ConfirmWnd", [&text](UiWindow& notice) {
            text = notice.Text(L"logout_tips");
            EXPECT_TRUE(notice.Click(L"accept_btn"));
        });
    }
};

struct ProgramRun {
    int exitCode = -1;
    int mainWindows = 0;
    // The close code of each main window, as the next login window was told it.
    std::vector<int> mainCloseCodes;
};

class MainWindowTest : public ::testing::Test {
protected:
    using Body = std::function<void(MainSession&)>;

    void SetUp() override {
        std::filesystem::create_directories(home_.Data() / "OrsenTest");
        const std::string host = "127.0.0.1:" + std::to_string(service_.Port());
        std::ofstream(home_.Data() / "OrsenTest" / "settings.ini")
            << "[Endpoints]\nApiHost = " << host << "\nWebHost = " << host << "\nLogHost = " << host
            << "\nLogServiceHost = " << host << "\nIpReportHost = " << host
            << "\n[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
        const std::string program = std::string(std::getenv("HALVO_BINARY_DIR")) + "/src/OrsenTest";
        win32::testing::SetModulePath(std::wstring(program.begin(), program.end()));
        win32::testing::SetUserDefaultUILanguage(language_);
        settings::Reload();
        HLVSDK::testing::Reset();
        win32::testing::ClearProcessRecords();
        win32::testing::ResetMessageBoxes();
        win32::testing::SetShellStartsPrograms(false);
        user_ = DefaultUser();
        session_.SetUser(user_);
    }

    void TearDown() override {
        win32::testing::SetShellStartsPrograms(true);
        win32::testing::ResetScreen();
        gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
    }

    static Json::Value DefaultUser() {
        Json::Value user;
        user["UserId"] = "u-1";
        user["UserName"] = "Ann";
        user["Email"] = "ann@example.test";
        user["IMId"] = "13800000000";
        user["EnterpriseId"] = "e-1";
        user["Token"] = "token-of-ann";
        user["ContactExpires"] = static_cast<Json::Int>(std::time(nullptr) + 3600);
        user["IsVip"] = false;
        return user;
    }

    // Makes the user a VIP on domains of its own on the test service ("vip-api", "vip-web");
    // the returned module answers the user's own API.
    std::unique_ptr<testsupport::SessionEndpoints> MakeVipUser() {
        auto vip = std::make_unique<testsupport::SessionEndpoints>(service_, "/vip-api/");
        user_["IsVip"] = true;
        user_["ApiDomain"] = service_.BaseUrl() + "vip-api";
        user_["H5Domain"] = service_.BaseUrl() + "vip-web";
        vip->SetUser(user_);
        return vip;
    }

    // Stores `user` as the local user, so the first pass signs in without the login window.
    void StoreLocalUser(const Json::Value& user) {
        dbhelper store;
        ASSERT_TRUE(store.initDB());
        ASSERT_TRUE(store.saveLocalUser(CompactJson(user)));
        store.CloseDB();
    }

    std::string StoredLocalUser() {
        dbhelper store;
        std::string stored;
        if (store.initDB())
            store.getLocalUser(stored);
        store.CloseDB();
        return stored;
    }

    // Runs the program; each main window runs the next of `bodies` (a main window beyond them
    // is closed with 18). With `engineLoggedIn` every main window opens after a login window
    // that authenticated the engine and logged the meeting account in; otherwise the first
    // opens after the stored user signed in and later ones after a login window that only
    // signed the user in.
    ProgramRun Run(std::vector<Body> bodies, bool engineLoggedIn = false) {
        if (!engineLoggedIn)
            StoreLocalUser(user_);
        ProgramRun run;
        std::thread entry([&] {
            UiDriver driver;
            size_t next = 0;
            std::function<void(UiWindow&)> act = [&](UiWindow& window) {
                driver.WhenModal(L"HLVForm", act);
                auto* object =
                    reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(window.Handle(), GWLP_USERDATA));
                if (auto* login = dynamic_cast<CLoginForm*>(object)) {
                    if (login->GetReason() != -1)
                        run.mainCloseCodes.push_back(login->GetReason());
                    const bool more = next < bodies.size();
                    if (more)
                        SignIn(driver, engineLoggedIn);
                    PostMessageW(window.Handle(), WM_CLOSE, more ? loginCloseCode_ : CLOSE_CODE_QUIT, 0);
                    return;
                }
                auto* frame = dynamic_cast<CFrameWnd*>(object);
                ++run.mainWindows;
                if (frame == nullptr || next >= bodies.size()) {
                    PostMessageW(window.Handle(), WM_CLOSE, CLOSE_CODE_QUIT, 0);
                    return;
                }
                MainSession session{driver, window, *frame};
                bodies[next++](session);
                if (!driver.PumpUntil([&] { return !IsWindow(window.Handle()); }, 20s)) {
                    ADD_FAILURE() << "the main window did not close after the test's body";
                    PostMessageW(window.Handle(), WM_CLOSE, CLOSE_CODE_QUIT, 0);
                }
            };
            driver.WhenModal(L"HLVForm", act);
            const char* argv[] = {"OrsenTest"};
            win32::SetProcessArguments(1, argv);
            run.exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
        });
        entry.join();
        return run;
    }

    ProgramRun RunOne(Body body, bool engineLoggedIn = false) {
        return Run({std::move(body)}, engineLoggedIn);
    }

    // What a login window leaves behind: the signed-in user, and with `engineLoggedIn` the
    // meeting account authenticated and logged in.
    void SignIn(UiDriver& driver, bool engineLoggedIn) {
        LoginUserInfo user;
        ASSERT_TRUE(CBusinessLogic::GetInstance().ParseLoginUserInfo(CompactJson(user_), user));
        gdata::GlobalData::getInstance().setLoginInfo(user);
        if (!engineLoggedIn)
            return;
        CAuthServiceMgr* auth = gdata::GlobalData::getInstance().getAuthServiceMgr();
        ASSERT_NE(auth, nullptr);
        // The test plays the login window's sign-in: the engine's answers are not the window's
        // to act on, so it closes with the code the test gives.
        auth->SetEvent(nullptr);
        if (!auth->IsSDKAuthSuccess()) {
            ASSERT_TRUE(auth->Init());
            ASSERT_TRUE(auth->SDKAuth());
            ASSERT_TRUE(driver.PumpUntil([&] { return auth->IsSDKAuthSuccess(); }));
        }
        if (!auth->IsSDKLoginSuccess()) {
            HLVSDK::LoginParam param;
            param.userName = user.Email.c_str();
            param.password = user.AccountPassword.c_str();
            ASSERT_TRUE(auth->Login(param));
            ASSERT_TRUE(driver.PumpUntil([&] { return auth->IsSDKLoginSuccess(); }));
        }
    }

    std::string LogText() const {
        std::string text;
        for (const auto& file : std::filesystem::directory_iterator(home_.Data() / "OrsenTest" / "logs"))
            text += testsupport::ReadFileBytes(file.path());
        return text;
    }

    testsupport::ScratchHome home_;
    testsupport::TestService service_{testsupport::TestService::Https};
    // Every other request of the run (start-up's reports, pages) gets an empty success; the
    // session endpoints, registered after it, win over it.
    bool catchAll_ =
        (service_.On("*", "*", testsupport::Reply::Json(R"({"Code":0,"Message":"ok","Data":{}})")), true);
    testsupport::SessionEndpoints session_{service_};
    Json::Value user_;
    // The system's user-interface language; the program keeps the first it finds for the
    // whole process, so a test program keeps one.
    LANGID language_ = 2052;
    // The code a login window that signed the user in closes with (307: on the
    // verification-code page, which asks the meeting page for its join view).
    int loginCloseCode_ = CLOSE_CODE_RELOGIN;
};

}  // namespace uitest
