// Pages the main window opens outside itself and the saved chat: the preferred browser from the
// registry, the management platform's signed-in address asked for once, the page's "open in
// the local browser" for web addresses only, the cloud-drive registration page, and the chat
// file's exact bytes in a folder named after the meeting's topic.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/CEFWebkitUI.h"
#include "cef/testing/CefTesting.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/SystemHelpers.h"
#include "core/TimeHelpers.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"
#include "win32/Win32.h"
#include "win32/testing/Registry.h"

namespace {

using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using namespace std::chrono_literals;

const std::wstring kBrowsers = L"SOFTWARE\\Clients\\StartMenuInternet";

using uitest::Queued;

class MainWindowExternalTest : public MainWindowTest {
protected:
    // The service's port differs from run to run, so its address can only be written here. The
    // base SetUp creates settings.ini, and this appends two sections to it; opening without the
    // append mode would drop the hosts and the certificate file written there.
    void SetUp() override {
        MainWindowTest::SetUp();
        const std::string base = "https://127.0.0.1:" + std::to_string(service_.Port());
        std::ofstream(home_.Data() / "OrsenTest" / "settings.ini", std::ios::app)
            << "[MiniApp]\nBaseUrl = " << base << "\n[Endpoints]\nLiveApiBaseUrl = " << base << "\n";
        // The base SetUp has already loaded the file without the appended sections, so it must be
        // read again. The temporary stream is closed at the end of its statement, which puts the
        // text on disk before this call.
        settings::Reload();
        // GlobalData lives as long as the process. An address kept by an earlier test would let a
        // click open it without a request and upset the request counts.
        gdata::GlobalData::getInstance().setLivePlatformUrl(L"");
    }

    // A browser installation: an executable file and its registration under `root`.
    std::wstring InstallBrowser(HKEY root, const std::wstring& key, const std::string& file) {
        const std::filesystem::path program = home_.Root() / "programs" / file;
        std::filesystem::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        const std::wstring path = Utf8ToWide(program.string());
        // The registered command has the path in quotes followed by an argument, while the bare
        // path is returned. A lookup equals the returned value only if it strips both the quotes
        // and the argument.
        EXPECT_TRUE(win32::testing::SeedRegistryString(root,
                                                       kBrowsers + L"\\" + key + L"\\shell\\open\\command",
                                                       L"", L"\"" + path + L"\" --single-argument %1"));
        return path;
    }

    // Counts the requests recorded since the test began whose path matches exactly; the count is
    // never reset, so callers compare running totals.
    size_t Requests(const std::string& path) const {
        size_t count = 0;
        for (const auto& request : service_.Requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
};

TEST_F(MainWindowExternalTest, TheBrowserIsChosenGoogleFirstAndTheCurrentUsersFirst) {
    struct Case {
        const char* what;
        std::vector<std::pair<HKEY, std::wstring>> installed;  // root and key
        // chosenKey and chosenRoot together pick one entry of `installed`. Where no entry matches,
        // as with the unknown browser, the expected path stays empty and the system's browser has
        // to be used.
        std::wstring chosenKey;                                // "" for none
        HKEY chosenRoot;
    };
    const Case cases[] = {
        {"none", {}, L"", nullptr},
        {"Firefox only",
         {{HKEY_LOCAL_MACHINE, L"Firefox-308046B0AF4A39CB"}},
         L"Firefox-308046B0AF4A39CB",
         HKEY_LOCAL_MACHINE},
        {"Google and Firefox",
         {{HKEY_LOCAL_MACHINE, L"Firefox-308046B0AF4A39CB"}, {HKEY_LOCAL_MACHINE, L"Google Chrome"}},
         L"Google Chrome",
         HKEY_LOCAL_MACHINE},
        {"Sogou only", {{HKEY_CURRENT_USER, L"SogouExplorer.exe"}}, L"SogouExplorer.exe", HKEY_CURRENT_USER},
        {"Google of both roots",
         {{HKEY_LOCAL_MACHINE, L"Google Chrome"}, {HKEY_CURRENT_USER, L"Google Chrome"}},
         L"Google Chrome",
         HKEY_CURRENT_USER},
        {"an unknown browser", {{HKEY_CURRENT_USER, L"Opera"}}, L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both roots are emptied for each case, otherwise a browser registered by the case before
        // would still be found.
        win32::testing::ClearRegistry(HKEY_CURRENT_USER);
        win32::testing::ClearRegistry(HKEY_LOCAL_MACHINE);
        std::wstring expected;
        int n = 0;
        for (const auto& [root, key] : c.installed) {
            // The root and a counter go into the file name, so no two installations of a case
            // share a path. With Google in both roots the files are hklm-0.bin and hkcu-1.bin, and
            // the path found tells which root won although the keys are equal.
            const std::wstring path = InstallBrowser(
                root, key,
                std::string(root == HKEY_CURRENT_USER ? "hkcu-" : "hklm-") + std::to_string(n++) + ".bin");
            if (root == c.chosenRoot && key == c.chosenKey)
                expected = path;
        }
        EXPECT_EQ(CFrameWnd::GetDefaultBrowserPath(), expected);

        // The address goes to that browser as its one argument, or to the system's browser.
        win32::testing::ClearProcessRecords();
        CFrameWnd::OpenManagementPlatform(L"https://live.example/console?sig=1");
        const auto calls = win32::testing::ShellCalls();
        ASSERT_EQ(calls.size(), 1u);
        if (expected.empty()) {
            EXPECT_EQ(calls[0].operation, L"open");
            EXPECT_EQ(calls[0].file, L"https://live.example/console?sig=1");
        } else {
            // A start through WinExec is recorded with the program as the file and the whole
            // command line as the parameters, so the program's quoted path appears there again
            // before the quoted address.
            EXPECT_EQ(calls[0].operation, L"WinExec");
            EXPECT_EQ(calls[0].file, expected);
            EXPECT_EQ(calls[0].parameters, L"\"" + expected + L"\" \"https://live.example/console?sig=1\"");
        }
    }
}

TEST_F(MainWindowExternalTest, OnlyAWebAddressWithoutAQuoteIsOpenedAsTheManagementPlatform) {
    // With a browser registered, an address that was let through would show up as a recorded
    // start, so an empty record means that the address itself was refused.
    InstallBrowser(HKEY_CURRENT_USER, L"Google Chrome", "chrome.bin");
    // The fourth address does begin with https, but its quote would end the quoted argument on the
    // browser's command line and make the rest an option of its own.
    for (const wchar_t* url : {L"", L"file:///etc/passwd", L"javascript:alert(1)", L"https://x/\" --evil",
                               L"calc.exe", L"ftp://x/"}) {
        SCOPED_TRACE(WideToUtf8(url));
        win32::testing::ClearProcessRecords();
        CFrameWnd::OpenManagementPlatform(url);
        EXPECT_TRUE(win32::testing::ShellCalls().empty());
    }
}

// Three clicks give two requests and two openings. Click 1 asks and is refused, so nothing opens
// and nothing is kept; click 2 asks again, gets the address, keeps it and opens it; click 3 opens
// the kept address, and the count stays at 2.
TEST_F(MainWindowExternalTest, TheManagementAddressIsAskedForOnceAndKeptAfterASignedInReply) {
    int replies = 0;
    service_.On("POST", "/auth/getToLiveUrl", [&replies](const testsupport::RecordedRequest&) {
        // The first answer refuses, the second signs in.
        return ++replies == 1 ? testsupport::Reply::Json(R"({"Code":3,"Message":"later"})")
                              : testsupport::Reply::Json(
                                    R"({"Code":0,"Data":{"Url":"https://live.example/m?token=s"}})");
    });
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        for (int click = 1; click <= 3; ++click) {
            SCOPED_TRACE(click);
            ASSERT_TRUE(main.window.Click(L"btn_manager"));
            ASSERT_TRUE(net::WaitForIdleRequests(10s));
            // An idle network does not yet mean that the window has dealt with the reply. Pumping
            // for 50 ms gives it time to do so before the requests are counted and the next click
            // is made.
            main.Until([] { return false; }, 50ms);
            EXPECT_EQ(Requests("/auth/getToLiveUrl"), click == 1 ? 1u : 2u);
        }
        main.Close(CLOSE_CODE_QUIT);
    });
    // RunOne returns only after the program's thread has been joined, so the records, the kept
    // address and the log are complete from here on.
    const auto calls = win32::testing::ShellCalls();
    ASSERT_EQ(calls.size(), 2u) << "the refused reply opens nothing";
    for (const auto& call : calls)
        EXPECT_EQ(call.file, L"https://live.example/m?token=s");
    EXPECT_EQ(gdata::GlobalData::getInstance().getLivePlatformUrl(), L"https://live.example/m?token=s");
    const std::string log = LogText();
    EXPECT_EQ(log.find("token=s"), std::string::npos) << "the signed-in address is never logged whole";
}

// The reply reports success with Code 0 but carries no address, so the code alone must not lead to
// an opening; the log line shows that this branch was reached.
TEST_F(MainWindowExternalTest, AnEmptyManagementAddressOpensNothing) {
    service_.On("POST", "/auth/getToLiveUrl", testsupport::Reply::Json(R"({"Code":0,"Data":{"Url":""}})"));
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
        ASSERT_TRUE(main.window.Click(L"btn_manager"));
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_TRUE(win32::testing::ShellCalls().empty());
    EXPECT_NE(LogText().find("url empty!"), std::string::npos);
    const auto requests = service_.Requests();
    for (const auto& request : requests) {
        // The service also records the start-up and session requests, whose bodies have other
        // members, so they are passed over.
        if (request.path != "/auth/getToLiveUrl")
            continue;
        const Json::Value body = testsupport::ParseJsonObject(request.body);
        EXPECT_EQ(body["Token"].asString(), "token-of-ann");
        // This run never enters a meeting, so the id goes out empty; the token is the one
        // DefaultUser gave the signed-in user.
        EXPECT_EQ(body["MeetingId"].asString(), "");
        EXPECT_EQ(body["UrlType"].asInt(), 2);
    }
}

TEST_F(MainWindowExternalTest, ThePageOpensOnlyWebAddressesInTheLocalBrowser) {
    const std::vector<std::string> pages = {
        "{\"url\":\"https://docs.example/a?b=1\"}",
        "{\"url\":\"file:///etc/passwd\"}",
        "{\"url\":\"javascript:alert(1)\"}",
        "{\"link\":\"https://x/\"}",
        "not json",
        "null",
    };
    RunOne([&](MainSession& main) {
        // Each string is allocated for its message and the test keeps no pointer to it, so freeing
        // it is up to the side that receives the message.
        for (const std::string& json : pages)
            PostMessageW(main.Handle(), WM_WEB_OPEN_LOCAL_BROWSER, 0,
                         reinterpret_cast<LPARAM>(new std::string(json)));
        // A message without a string has to be survived as well, and it opens nothing.
        PostMessageW(main.Handle(), WM_WEB_OPEN_LOCAL_BROWSER, 0, 0);
        // The only valid address is posted first, so its opening says nothing about the messages
        // behind it. The second wait lasts until none of them is queued, and the 100 ms after it
        // cover the last one, which may have left the queue without being fully handled. Closing
        // earlier could miss a wrong opening.
        ASSERT_TRUE(main.Until([] { return !win32::testing::ShellCalls().empty(); }));
        ASSERT_TRUE(main.Until([&] { return !Queued(main.Handle(), WM_WEB_OPEN_LOCAL_BROWSER); }));
        main.Until([] { return false; }, 100ms);
        main.Close(CLOSE_CODE_QUIT);
    });
    const auto calls = win32::testing::ShellCalls();
    // Seven messages were posted, six with a string and one without, and just the first may lead
    // to a call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, L"open");
    EXPECT_EQ(calls[0].file, L"https://docs.example/a?b=1");
    EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
}

TEST_F(MainWindowExternalTest, TheRegistrationPageIsTheMiniAppUntilTheAccountIsBound) {
    const std::string base = "https://127.0.0.1:" + std::to_string(service_.Port());
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound);
        user_["BindingPellum"] = bound;
        // Run stores user_ as the local user and the session endpoints answer with the user set
        // here, so both have to carry the same flag.
        session_.SetUser(user_);
        std::string url;
        SIZE size{};
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(main.Until([&] { return main.SignedIn(); }));
            // The flag is also set directly in the login state once the sign-in is through, so
            // that the choice of page rests on this value.
            gdata::GlobalData::getInstance().updateLoginInfo(
                [bound](LoginUserInfo& user) { user.BindingPellum = bound; });
            bool closed = false;
            // The handler has to be in place before the message that opens the page is posted
            // below. It runs while the page is open, which is the only time its address and size
            // can be read.
            main.driver.WhenModal(L"WebBorwer", [&](UiWindow& page) {
                auto* webkit = page.ControlAs<DuiLib::CCEFWebkitUI>(L"ie", L"WKEWebkit");
                // The control's address is empty until a page has been given to it, so reading it
                // at once could yield nothing.
                main.Until([&] { return !webkit->GetURL().ToString().empty(); });
                url = webkit->GetURL().ToString();
                RECT rc{};
                GetClientRect(page.Handle(), &rc);
                size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
                // The page reports the binding: the window closes.
                PostMessageW(main.Handle(), WM_WEB_UPDATE_USER_INFO, 0,
                             reinterpret_cast<LPARAM>(new std::string("{\"BindingPellum\":true}")));
                // The report goes to the main window, not to the page. Pumping here, inside the
                // page's own modal run, lets the main window handle it and close the page.
                closed = main.Until([&] { return !page.IsOpen(); });
            });
            PostMessageW(main.Handle(), WM_WEB_REGISTER_QVAULT, 0, 0);
            // `closed` is set last in the handler, so once it is true `url` and `size` are filled
            // and the main window may be closed.
            ASSERT_TRUE(main.Until([&] { return closed; }));
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(size.cx, 1000);
        EXPECT_EQ(size.cy, 600);
        const std::string drivePage = service_.BaseUrl() + "win/qvault";
        // A bound account gets the drive page itself, with no query to check; the rest of the loop
        // applies to the unbound account alone.
        if (bound) {
            EXPECT_EQ(url, drivePage);
            continue;
        }
        const std::string prefix = base + "/middle/index.html#/middlePage?pageType=0&deviceId=";
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the address begins with the prefix.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        // Each search starts where the previous member was found, so the members must be present
        // and also in this order: an &appKey= ahead of &appId= would not be found.
        size_t at = prefix.size();
        for (const char* member : {"&appId=1000000000000000001", "&appKey=", "&appTitle=Halvo",
                                   "&mobile=13800000000", "&redirectUrl=", "&uuid="}) {
            const size_t found = url.find(member, at);
            ASSERT_NE(found, std::string::npos) << member;
            at = found;
        }
        // An unbound account is sent on to the same drive page that a bound one opens directly,
        // and the address stands in the query as it is, without escaping.
        EXPECT_NE(url.find("&redirectUrl=" + drivePage + "&uuid="), std::string::npos);
        EXPECT_NE(url.find(std::string("&deviceId=") + GetMachineGuid() + "&appId="), std::string::npos);
        EXPECT_EQ(LogText().find("0123456789abcdef0123456789abcdef"), std::string::npos)
            << "the app key is no log's";
    }
}

TEST_F(MainWindowExternalTest, TheSavedChatHoldsEachLineAndLiesInOneFolderNamedAfterTheTopic) {
    user_["Email"] = "team/../x";  // the engine names the meeting "Meeting of " and the account
    session_.SetUser(user_);
    const int64_t t1 = 1700000000;
    // The times are 65 seconds apart, so the minute and the second both change. Two messages share
    // t2, which also checks that lines with equal times keep the order in which they were stored.
    const int64_t t2 = 1700000065;
    std::wstring question;
    std::filesystem::path folder;
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.EnterMeeting());
        dbhelper& store = dbhelper::GetInstance();
        // Messages already in the store would end up in the file too, and its bytes are compared
        // as a whole.
        store.deleteChatMsgs();
        ASSERT_TRUE(store.updateChatMsg(t1, "Ann", "", "hello all"));
        // The third argument is the receiver. It is empty for a message to everyone, while a name
        // adds the receiver to the saved line, here between Bob and the text.
        ASSERT_TRUE(store.updateChatMsg(t2, "Bob", "Ann", "just you"));
        ASSERT_TRUE(store.updateChatMsg(t2, "Ann", "", "\xE5\xA5\xBD"));
        CMeetingServiceMgr* meetings = gdata::GlobalData::getInstance().getMeetingServiceMgr();
        // The number is part of the folder's name and is known only once the meeting is in
        // progress, so the path is built inside the run.
        const uint64_t number = meetings->GetMeetingInfo()->GetMeetingNumber();
        // Slashes in the topic become underscores while dots stay: "team/../x" turns into
        // "team_.._x", which is one folder name and no longer a path leading elsewhere.
        folder = Utf8Path(GetAppDataSubdir(L"OrsenTest") + L"/Record/Meeting of team_.._x chat " +
                          std::to_wstring(number));
        // Saving twice shows that the second save replaces the first: the file must still hold
        // three lines, not six, and no second folder or file may appear.
        for (int save = 0; save < 2; ++save) {
            bool asked = false;
            // Set anew for each save and before the message is posted, so the question is answered
            // as soon as it opens. Cancelling declines to open the folder, which is why no shell
            // call is expected afterwards.
            main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& confirm) {
                question = confirm.Text(L"logout_tips");
                asked = true;
                EXPECT_TRUE(confirm.Click(L"cancel_btn"));
            });
            PostMessageW(main.Handle(), WM_WEB_SAVE_CHAT, 0, 0);
            ASSERT_TRUE(main.Until([&] { return asked; }));
        }
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(question, L"保存聊天记录完成,是否打开文件目录");
    EXPECT_TRUE(win32::testing::ShellCalls().empty());
    // A line is the time, a tab, the sender, the receiver if there is one, " : ", the text and a
    // single newline. The comparison is by bytes, so a byte order mark or a carriage return would
    // fail it.
    const std::string expected = FormatDateTime(t1) + "\tAnn : hello all\n" + FormatDateTime(t2) +
                                 "\tBob \xE5\xAF\xB9 Ann : just you\n" + FormatDateTime(t2) +
                                 "\tAnn : \xE5\xA5\xBD\n";
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "meeting_saved_chat.txt"), expected);
    // One folder directly in the records folder, one file in it.
    const std::filesystem::path records = folder.parent_path();
    // The walk counts folders as well as files, so the total is 2: the meeting's folder and the
    // chat file in it. A topic split at its slashes would show up as an entry elsewhere.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(records)) {
        ++entries;
        EXPECT_TRUE(entry.path() == folder || entry.path().parent_path() == folder) << entry.path();
    }
    EXPECT_EQ(entries, 2u);
}

}  // namespace
