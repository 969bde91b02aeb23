#pragma once
// The whole program as a user runs it: the test build of OrsenTest (build/driven, with its
// test surface) started as a process with a scratch home and settings that point every host at
// the test service, which plays the backend (sign-in, session, the portal's pages, log upload,
// everything else a quiet success). The test works the program through its surface
// (support/SurfaceClient.h) and, once it ended, checks its exit code, its standard error (no
// sanitizer report), its log (no secret) and its stores (the encrypted databases, opened with
// their key).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/HiddenValues.h"
#include "db/StoreFixture.h"
#include "db/dbhelper.h"
#include "support/ChildProcess.h"
#include "support/LocalBackend.h"
#include "support/ScratchHome.h"
#include "support/SurfaceClient.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The browser controls of the main window.
inline const std::vector<std::string>& PortalBrowsers() {
    static const std::vector<std::string> browsers = {"im", "meeting_ie", "contact_ie", "schedule_ie",
                                                      "file_ie"};
    return browsers;
}

class ScenarioTest : public ::testing::Test {
protected:
    static constexpr char kMobile[] = "13800138000";
    static constexpr char kPassword[] = "Abcdef12";
    static std::string Token() { return testsupport::LocalBackend::SampleUser()["Token"].asString(); }

    void SetUp() override {
        StartService();
        testsupport::LocalBackend::WriteSettings(Folder(), backend_->Port());
    }

    void TearDown() override {
        // A program the test left running is ended (its destructor kills it).
        surface_.reset();
        program_.reset();
        StopService();
    }

    // The backend, at `port` (0: an ephemeral one).
    void StartService(std::uint16_t port = 0) {
        backend_ = std::make_unique<testsupport::LocalBackend>(port);
    }
    // The backend goes away; its port refuses connections until StartService takes it again.
    void StopService() { backend_.reset(); }
    testsupport::LocalBackend& Backend() { return *backend_; }

    fs::path Folder() const { return home_.Data() / "OrsenTest"; }
    std::string ErrorFile() const { return home_.File("stderr"); }

    // Starts the program, in Chinese (zh-CN), and connects to its surface.
    void Start(const std::vector<std::string>& arguments = {}) {
        program_ = std::make_unique<testsupport::ChildProcess>(
            DRIVEN_PROGRAM, arguments, std::vector<std::string>{"LC_ALL=zh_CN.UTF-8"}, ErrorFile());
        ASSERT_TRUE(program_->Started());
        surface_ = std::make_unique<testsupport::SurfaceClient>(home_.Root(), program_->Pid());
        ASSERT_TRUE(surface_->Connected()) << "the program's test surface did not open";
    }

    testsupport::SurfaceClient& Surface() { return *surface_; }

    // Waits for a shown window (by class or object type).
    bool WindowShown(const std::string& window, std::chrono::milliseconds bound = 30s) {
        return surface_->Until([&] { return surface_->HasWindow(window); }, bound);
    }

    // The login form's password sign-in, typed and clicked as a user does.
    void SignInWithPassword() {
        ASSERT_TRUE(WindowShown("CLoginForm"));
        ASSERT_TRUE(surface_->Ok(surface_->Type("CLoginForm", "edit_UserName", kMobile)))
            << surface_->LastError();
        ASSERT_TRUE(surface_->Ok(surface_->Type("CLoginForm", "edit_Password", kPassword)))
            << surface_->LastError();
        ASSERT_TRUE(surface_->Ok(surface_->Click("CLoginForm", "btn_Login"))) << surface_->LastError();
    }

    // Runs a script in the page of one of the main window's browsers, as the page's own would.
    bool RunInPage(const std::string& browser, const std::string& code) {
        Json::Value request;
        request["op"] = "page";
        request["window"] = "CFrameWnd";
        request["control"] = browser;
        request["code"] = code;
        return surface_->Ok(surface_->Call(request));
    }

    // Every browser of the main window made and done loading, and every portal page served.
    bool PortalLoaded(std::chrono::milliseconds bound = 30s) {
        return surface_->Until(
            [&] {
                for (const std::string& browser : PortalBrowsers()) {
                    Json::Value request;
                    request["op"] = "page";
                    request["window"] = "CFrameWnd";
                    request["control"] = browser;
                    Json::Value page = surface_->Call(request);
                    if (!page["made"].asBool() || page["loading"].asBool())
                        return false;
                }
                for (const std::string& page : testsupport::LocalBackend::PortalPages())
                    if (backend_->Pages().Hits(page) == 0)
                        return false;
                return true;
            },
            bound);
    }

    // The wait status once the program ended; fails the test when it is still running.
    int WaitForEnd(std::chrono::milliseconds bound = 30s) {
        surface_.reset();
        auto status = program_->Wait(bound);
        EXPECT_TRUE(status) << "the program is still running";
        return status ? *status : -1;
    }

    // The program ended by itself with exit code 0 and without a sanitizer report.
    void ExpectCleanExit(int status) {
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        const std::string errors = testsupport::ReadFileBytes(ErrorFile());
        for (const char* report : {"Sanitizer", "runtime error:", "SUMMARY:"})
            EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    }

    // Every log file of the program, one after the other.
    std::string Log() const {
        std::string text;
        if (fs::is_directory(Folder() / "logs"))
            for (const auto& file : fs::directory_iterator(Folder() / "logs"))
                text += testsupport::ReadFileBytes(file.path());
        return text;
    }

    // The log holds none of the secrets the run handled: the password typed, the tokens the
    // backend handed out, the built-in keys, and `more`.
    void ExpectNoSecretsInLog(const std::vector<std::string>& more = {}) {
        const std::string log = Log();
        ASSERT_FALSE(log.empty());
        std::vector<std::string> secrets = {kPassword,
                                            Token(),
                                            hidden::DatabaseKey(),
                                            hidden::MeetingAppKey(),
                                            hidden::MeetingAppSecret(),
                                            hidden::ContactApiKey(),
                                            hidden::SkinPassword()};
        for (const auto& login : backend_->Login().Logins(testsupport::LoginEndpoints::kPasswordPath))
            secrets.push_back(login.password);
        for (const auto& request :
             backend_->Session().TokenRequests(testsupport::SessionEndpoints::kVerifyPath))
            if (!request.token.empty())
                secrets.push_back(request.token);
        secrets.insert(secrets.end(), more.begin(), more.end());
        for (const std::string& secret : secrets)
            if (!secret.empty()) {
                EXPECT_EQ(log.find(secret), std::string::npos) << "\"" << secret << "\" is in the log";
            }
    }

    // The main store, opened with its key; the test fails when it is not encrypted.
    std::unique_ptr<ndb::SQLiteDB> OpenMainStore() {
        const std::string file = (Folder() / "hlvdata.db").string();
        EXPECT_TRUE(fs::exists(file));
        auto plain = dbtest::RawOpen(file, "");
        EXPECT_TRUE(dbtest::QueryTexts(*plain, "SELECT name FROM sqlite_master").empty())
            << "the store reads without its key";
        plain.reset();
        auto store = dbtest::RawOpen(file, hidden::DatabaseKey());
        EXPECT_EQ(dbtest::QueryTexts(*store, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        return store;
    }

    // The signed-in user the store keeps for the next start ("" for none), read as the program
    // reads it.
    std::string StoredUser() {
        dbhelper store;
        std::string user;
        if (store.initDB())
            store.getLocalUser(user);
        store.CloseDB();
        return user;
    }

    testsupport::ScratchHome home_;
    std::unique_ptr<testsupport::LocalBackend> backend_;
    std::unique_ptr<testsupport::ChildProcess> program_;
    std::unique_ptr<testsupport::SurfaceClient> surface_;
};

}  // namespace e2e
