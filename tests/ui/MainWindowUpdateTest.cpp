// The update flow against the test service's version check and package download: up to date,
// an automatic update that downloads silently and installs through close code 225, an asked-for
// update with the progress window, a stored package reused or replaced, a package that fails its
// MD5, a cut-off download, a refused forced update, a backend name that tries to leave the
// temporary folder, and the main window closed while the download waits.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/BackgroundThreads.h"
#include "core/Version.h"
#include "net/HttpRequest.h"
#include "support/UpdateEndpoints.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/UpdateDownload.h"
#include "win32/Folders.h"

namespace {

using testsupport::UpdateEndpoints;
using testsupport::UpdatePackage;
using uitest::MainSession;
using uitest::UiWindow;
using namespace std::chrono_literals;

// GetTempPathW returns the length without the terminating null, and the path ends in a separator.
// Callers can therefore append a file name directly.
std::wstring TempFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder, length);
}

// Goes through UTF-8 so that the wide paths of the Windows calls can be used with std::filesystem
// and the file streams.
std::filesystem::path Narrow(const std::wstring& path) {
    return std::filesystem::path(WideToUtf8(path));
}

// Adds a scripted update backend to the main window fixture. A test offers a package, registers
// handlers for the windows it expects, runs the program, then reads the downloads, the file on
// disk and the programs started.
class MainWindowUpdateTest : public uitest::MainWindowTest {
protected:
    // The content depends only on the size, so a file on disk can be compared byte for byte with
    // what was offered. Tests that hold or cut the reply ask for larger packages.
    static UpdatePackage Package(size_t size = 10000) {
        UpdatePackage package;
        package.name = "OrsenTestSetup.exe";
        package.bytes.reserve(size);
        // Index 0 gives 'a', 25 gives 'z' and 26 gives 'a' again.
        for (size_t i = 0; i < size; ++i)
            package.bytes.push_back(static_cast<char>('a' + i % 26));
        return package;
    }

    std::wstring InstallerPath(const std::string& leaf = "OrsenTestSetup.exe") const {
        return TempFolder() + Utf8ToWide(leaf);
    }

    // What the start-up loop started after the last window: the installers it opened.
    static std::vector<std::wstring> StartedPrograms() {
        // The files are kept in call order. Comparing the whole list also catches an installer
        // that is started twice.
        std::vector<std::wstring> started;
        for (const auto& call : win32::testing::ShellCalls())
            started.push_back(call.file);
        return started;
    }

    // Accepts the next tips window, keeping its release notes in `notes`.
    static void AcceptTips(MainSession& main, std::wstring& notes) {
        // The handler is registered before the window opens and runs while it is modal. It writes
        // through the reference later, so `notes` must outlive the run.
        main.driver.WhenModal(L"DownloadTipsWnd", [&notes](UiWindow& tips) {
            notes = tips.Text(L"tips_list");
            EXPECT_EQ(tips.Text(L"title_label"), L"版本更新");
            EXPECT_EQ(tips.Text(L"accept_btn"), L"更新");
            EXPECT_EQ(tips.Text(L"cancel_btn"), L"取消");
            EXPECT_TRUE(tips.Click(L"accept_btn"));
        });
    }

    // Installs from the next progress window as soon as it offers the installation.
    static void InstallFromProgress(MainSession& main, std::vector<std::wstring>* percents = nullptr) {
        main.driver.WhenModal(L"UpdateLoadingWnd", [&main, percents](UiWindow& progress) {
            // Until keeps pumping messages inside the modal window's handler, so progress and
            // completion can still reach the window. The button is clicked only once it is
            // visible.
            ASSERT_TRUE(main.Until([&] {
                if (percents != nullptr) {
                    const std::wstring percent = progress.Text(L"lbl_Percent");
                    if (percents->empty() || percents->back() != percent)
                        percents->push_back(percent);
                }
                return progress.IsControlVisible(L"setupbtn");
            }));
            EXPECT_TRUE(progress.Click(L"setupbtn"));
        });
    }

    size_t RunWithStoredPackage(bool lowerCaseMd5);

    // Built on the base class's service_, which is already constructed when this member is.
    UpdateEndpoints updates_{service_};
};

// Covers both kinds of check in one run: the one the window makes by itself, which must stay
// quiet, and the one posted for the user. IgnoreStrategy in the request body tells the backend
// which it was.
TEST_F(MainWindowUpdateTest, AnUpToDateClientShowsTheToastOnlyWhenTheUserAsked) {
    std::vector<std::wstring> toasts;
    RunOne([&](MainSession& main) {
        // The test has posted nothing yet: this check comes from the start of the main window.
        ASSERT_TRUE(main.Until([&] { return updates_.Checks().size() == 1; }));
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        // The reply being in does not mean that its result has been handled, so the window gets
        // another 200 ms before the checks that nothing appeared.
        main.Until([] { return false; }, 200ms);
        EXPECT_FALSE(main.window.IsControlVisible(L"update_dot"));
        EXPECT_EQ(main.driver.Find(L"AlertWnd").Handle(), nullptr);

        // Registered before the post, because the toast is modal and something must end it.
        main.driver.WhenModal(L"AlertWnd", [&](UiWindow& toast) {
            toasts.push_back(toast.Text(L"lbl_msg"));
            // A timer message posted by hand, so the test need not wait for the toast's own time
            // to pass.
            PostMessageW(toast.Handle(), WM_TIMER, 1, 0);
        });
        PostMessageW(main.Handle(), WM_UI_CHECK_UPDATE, 0, 0);
        ASSERT_TRUE(main.Until([&] { return !toasts.empty(); }));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_EQ(toasts, (std::vector<std::wstring>{L"当前已是最新版本！"}));
    const std::vector<Json::Value> checks = updates_.Checks();
    // Exactly one request per check, in order: first the automatic one, then the asked-for one.
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0]["AppVersion"].asString(), kAppVersion);
    EXPECT_EQ(checks[0]["Platform"].asInt(), 0);
    EXPECT_EQ(checks[0]["Brand"].asString(), "Windows");
    EXPECT_EQ(checks[0]["Lang"].asString(), "zh-CN");
    // The value depends on the machine running the test, so only its type is checked.
    EXPECT_TRUE(checks[0]["OSVersion"].isString());
    EXPECT_TRUE(checks[0]["ProductSeries"].isString());
    EXPECT_FALSE(checks[0]["IgnoreStrategy"].asBool());
    EXPECT_TRUE(checks[1]["IgnoreStrategy"].asBool());
}

// The download is finished before the tips window asks, so the progress window can offer the
// installation at once. Clicking it ends the main window, and the start-up loop then opens the
// file.
TEST_F(MainWindowUpdateTest, AnAutomaticUpdateDownloadsSilentlyAndInstallsThroughTheStartUpLoop) {
    const UpdatePackage package = Package();
    // Offered before the run, so the window's very first check already finds the package.
    updates_.Offer(package);
    std::wstring notes;
    bool badge = false;
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        main.driver.WhenModal(L"DownloadTipsWnd", [&](UiWindow& tips) {
            // Read while the tips window is open and kept in a local, because the main window no
            // longer exists when the expectation is checked.
            badge = main.window.IsControlVisible(L"update_dot");
            notes = tips.Text(L"tips_list");
            EXPECT_TRUE(tips.Click(L"accept_btn"));
        });
        // No Close follows: the installation itself has to end the main window, or the run would
        // not finish.
        InstallFromProgress(main);
    });
    EXPECT_TRUE(badge);
    EXPECT_EQ(notes, L"Faster start\nFixes\n");
    // Accepting the update must use the file already fetched, not fetch it a second time.
    EXPECT_EQ(updates_.Downloads(), 1u);
    EXPECT_EQ(testsupport::ReadFileBytes(Narrow(InstallerPath())), package.bytes);
    EXPECT_EQ(gdata::GlobalData::getInstance().getInstallerPath(), InstallerPath());
    EXPECT_EQ(StartedPrograms(), (std::vector<std::wstring>{InstallerPath()}));
    EXPECT_TRUE(run.mainCloseCodes.empty()) << "225 ends the program";
    // On a POSIX file system a file needs the execute bit to be started, and a freshly written
    // download does not have it by default.
    const auto perms = std::filesystem::status(Narrow(InstallerPath())).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

// The package is offered only after the automatic check has found nothing. The asked-for check is
// then the first to see it, and the download runs with its progress window open.
TEST_F(MainWindowUpdateTest, AnAskedForUpdateShowsTheDownloadsProgressThenInstalls) {
    // The gate holds back the reply until the progress window is up. Without it, the download
    // could finish before the missing install button was checked.
    UpdatePackage package = Package(300000);
    package.hold = std::make_shared<testsupport::Gate>();
    std::vector<std::wstring> percents;
    std::wstring notes;
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return updates_.Checks().size() == 1; }));  // up to date
        // The first check must be over before the offer changes what the backend answers.
        ASSERT_TRUE(net::WaitForIdleRequests(10s));
        updates_.Offer(package);
        AcceptTips(main, notes);
        main.driver.WhenModal(L"UpdateLoadingWnd", [&](UiWindow& progress) {
            EXPECT_FALSE(progress.IsControlVisible(L"setupbtn"));
            package.hold->Release();
            ASSERT_TRUE(main.Until([&] {
                const std::wstring percent = progress.Text(L"lbl_Percent");
                // Stores changes only: readings of 0%, 0%, 40%, 100% become 0%, 40%, 100%.
                if (percents.empty() || percents.back() != percent)
                    percents.push_back(percent);
                return progress.IsControlVisible(L"setupbtn");
            }));
            EXPECT_TRUE(progress.Click(L"setupbtn"));
        });
        PostMessageW(main.Handle(), WM_UI_CHECK_UPDATE, 0, 0);
    });
    EXPECT_EQ(notes, L"Faster start\nFixes\n");
    ASSERT_FALSE(percents.empty());
    // Only the last value is fixed; which steps are seen on the way depends on timing.
    EXPECT_EQ(percents.back(), L"100%");
    EXPECT_EQ(StartedPrograms(), (std::vector<std::wstring>{InstallerPath()}));
}

// A package stored at the installer path before the check; the downloads the check made.
size_t MainWindowUpdateTest::RunWithStoredPackage(bool lowerCaseMd5) {
    // Returns the number of downloads: 0 if the stored file was accepted, 1 if it was replaced. In
    // both cases the tips window must come exactly once, and refusing it must start nothing.
    UpdatePackage package = Package();
    if (lowerCaseMd5) {
        package.md5 = UpdateEndpoints::UpperMd5(package.bytes);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        for (char& digit : package.md5)
            digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
    }
    updates_.Offer(package);
    std::filesystem::create_directories(Narrow(TempFolder()));
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the program starts.
    std::ofstream(Narrow(InstallerPath()), std::ios::binary) << package.bytes;
    int tips = 0;
    RunOne([&](MainSession& main) {
        main.driver.WhenModal(L"DownloadTipsWnd", [&](UiWindow& window) {
            ++tips;
            EXPECT_TRUE(window.Click(L"cancel_btn"));
        });
        ASSERT_TRUE(main.Until([&] { return updates_.Checks().size() >= 1; }));
        if (lowerCaseMd5) {
            // Never matches: the stored package goes and the download comes again.
            ASSERT_TRUE(main.Until([&] { return updates_.Downloads() == 1; }));
            // The download is counted while it may still be running, so the thread's end is
            // awaited separately.
            ASSERT_TRUE(WaitForBackgroundThreads(10s));
        }
        ASSERT_TRUE(main.Until([&] { return tips == 1; }));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_TRUE(StartedPrograms().empty());
    return updates_.Downloads();
}

// The bytes at the installer path match the digest, so the check goes straight to the tips window.
TEST_F(MainWindowUpdateTest, AStoredPackageWithTheUpperCaseMd5IsOfferedWithoutADownload) {
    EXPECT_EQ(RunWithStoredPackage(false), 0u);
}

// The stored bytes are identical, and only the letter case of the digest differs. The comparison
// is case-sensitive, so the file counts as a mismatch.
TEST_F(MainWindowUpdateTest, AStoredPackageIsDownloadedAgainWhenTheMd5IsGivenInLowerCase) {
    EXPECT_EQ(RunWithStoredPackage(true), 1u);
}

// The digest does not keep the installation from being offered: the progress window still shows
// its button. The click is what leads to the file being deleted.
TEST_F(MainWindowUpdateTest, APackageThatFailsItsMd5IsDeletedAndNotInstalled) {
    UpdatePackage package = Package();
    package.md5 = std::string(32, '0');
    updates_.Offer(package);
    // The path lives in a singleton. Emptying it first makes the last check show that this run did
    // not set it.
    gdata::GlobalData::getInstance().setInstallerPath(L"");
    bool offered = false;
    RunOne([&](MainSession& main) {
        main.driver.WhenModal(L"DownloadTipsWnd",
                              [](UiWindow& tips) { EXPECT_TRUE(tips.Click(L"accept_btn")); });
        main.driver.WhenModal(L"UpdateLoadingWnd", [&](UiWindow& progress) {
            ASSERT_TRUE(main.Until([&] { return progress.IsControlVisible(L"setupbtn"); }));
            offered = true;
            EXPECT_TRUE(progress.Click(L"setupbtn"));
        });
        ASSERT_TRUE(main.Until([&] { return offered; }));
        // The missing file is the sign that the click has been dealt with. The main window must
        // still be there, unlike after a successful installation.
        ASSERT_TRUE(main.Until([&] { return !std::filesystem::exists(Narrow(InstallerPath())); }));
        EXPECT_TRUE(IsWindow(main.Handle()));
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_TRUE(StartedPrograms().empty());
    EXPECT_TRUE(gdata::GlobalData::getInstance().getInstallerPath().empty());
}

// The same broken download is made twice in one run, first by the automatic check and then for the
// user, so the difference in what is shown comes only from who asked.
TEST_F(MainWindowUpdateTest, ACutOffDownloadTellsOnlyTheUserWhoAsked) {
    UpdatePackage package = Package(200000);
    package.cut = testsupport::Cut::CloseMidBody;
    // Automatic: silent, no tips window.
    updates_.Offer(package);
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(main.Until([&] { return updates_.Downloads() == 1; }));
        // The request is counted before its transfer ends, so the failure has happened only once
        // the thread is done.
        ASSERT_TRUE(WaitForBackgroundThreads(10s));
        main.Until([] { return false; }, 200ms);
        EXPECT_EQ(main.driver.Find(L"DownloadTipsWnd").Handle(), nullptr);
        EXPECT_EQ(main.driver.Find(L"AlertWnd").Handle(), nullptr);

        // Asked for: the tips, the progress window closes and the toast tells.
        std::wstring toast;
        main.driver.WhenModal(L"DownloadTipsWnd",
                              [](UiWindow& window) { EXPECT_TRUE(window.Click(L"accept_btn")); });
        main.driver.WhenModal(L"AlertWnd", [&](UiWindow& alert) {
            toast = alert.Text(L"lbl_msg");
            PostMessageW(alert.Handle(), WM_TIMER, 1, 0);
        });
        PostMessageW(main.Handle(), WM_UI_CHECK_UPDATE, 0, 0);
        ASSERT_TRUE(main.Until([&] { return !toast.empty(); }));
        EXPECT_EQ(toast, L"安装包下载错误，请重新下载");
        main.Close(CLOSE_CODE_QUIT);
    });
    // One for each check: the failed automatic attempt does not keep the asked-for one from trying
    // again.
    EXPECT_EQ(updates_.Downloads(), 2u);
    EXPECT_TRUE(StartedPrograms().empty());
}

// The cancel click alone ends the main window, so there is no Close. With an update that is not
// forced, the same click leaves the window open.
TEST_F(MainWindowUpdateTest, RefusingAForcedUpdateLogsOut) {
    UpdatePackage package = Package();
    package.forced = true;
    updates_.Offer(package);
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        main.driver.WhenModal(L"DownloadTipsWnd",
                              [](UiWindow& tips) { EXPECT_TRUE(tips.Click(L"cancel_btn")); });
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_RELOGIN}));
    EXPECT_TRUE(StartedPrograms().empty());
}

// Needs no window: both functions work on the name alone. What follows the last slash, backslash
// or colon is kept, control characters are dropped, and a result that is empty, blank, "." or ".."
// gives way to the default name.
TEST(UpdateInstallerName, TheBackendsNameStaysOneLeafInTheTemporaryFolder) {
    struct Case {
        std::wstring name;
        std::wstring leaf;
    };
    // Traced: "C:z.exe" has no slash, so the colon is the cut and "z.exe" remains. "a/." leaves
    // ".", which names a folder, so the default is used. In "a\nb\x7f.exe" the newline and the
    // delete character go, leaving "ab.exe".
    const Case cases[] = {
        {L"OrsenTestSetup_3.14.exe", L"OrsenTestSetup_3.14.exe"},
        {L"..\\..\\x.exe", L"x.exe"},
        {L"../../x.exe", L"x.exe"},
        {L"/etc/cron.d/y", L"y"},
        {L"C:\\Windows\\z.exe", L"z.exe"},
        {L"C:z.exe", L"z.exe"},
        {L"", L"OrsenTestSetup.exe"},
        {L"..", L"OrsenTestSetup.exe"},
        {L"a/.", L"OrsenTestSetup.exe"},
        {L"dir\\", L"OrsenTestSetup.exe"},
        {L"a\nb\x7f.exe", L"ab.exe"},
        {L" \t", L"OrsenTestSetup.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        EXPECT_EQ(SafeInstallerName(c.name), c.leaf);
        // The full path must be the temporary folder plus that same leaf, so the two functions
        // cannot drift apart.
        EXPECT_EQ(InstallerPathFor(c.name), TempFolder() + c.leaf);
    }
}

// Takes such a name through the whole flow: check, download, installation and start must all use
// the shortened path.
TEST_F(MainWindowUpdateTest, APathInTheBackendsNameIsDownloadedAsItsLeafOnly) {
    UpdatePackage package = Package();
    package.name = "..\\..\\x.exe";
    updates_.Offer(package);
    RunOne([&](MainSession& main) {
        main.driver.WhenModal(L"DownloadTipsWnd",
                              [](UiWindow& tips) { EXPECT_TRUE(tips.Click(L"accept_btn")); });
        InstallFromProgress(main);
    });
    EXPECT_EQ(StartedPrograms(), (std::vector<std::wstring>{TempFolder() + L"x.exe"}));
    EXPECT_EQ(testsupport::ReadFileBytes(Narrow(TempFolder() + L"x.exe")), package.bytes);
    // The first parent_path drops the trailing separator and the second goes up one folder, so
    // this looks just above the temporary folder.
    EXPECT_FALSE(std::filesystem::exists(Narrow(TempFolder()).parent_path().parent_path() / "x.exe"));
}

// The gate keeps the download open while the window goes. The thread must then end by itself,
// without reaching for the destroyed window or leaving a complete package.
TEST_F(MainWindowUpdateTest, ClosingTheMainWindowDuringADownloadStopsIt) {
    UpdatePackage package = Package(100000);
    package.hold = std::make_shared<testsupport::Gate>();
    updates_.Offer(package);
    RunOne([&](MainSession& main) {
        int tips = 0;
        // Only counts: no tips window may open for a download that outlived its main window.
        main.driver.WhenModal(L"DownloadTipsWnd", [&](UiWindow&) { ++tips; });
        ASSERT_TRUE(main.Until([&] { return updates_.Downloads() == 1; }));
        // Copied before the close, so the wait below tests the original window.
        const HWND frame = main.Handle();
        main.Close(CLOSE_CODE_QUIT);
        ASSERT_TRUE(main.Until([&] { return !IsWindow(frame); }));
        // The reply comes only now, to a thread whose window is gone.
        package.hold->Release();
        // The thread needs time to notice the end, hence the longer limit.
        EXPECT_TRUE(WaitForBackgroundThreads(20s));
        EXPECT_EQ(tips, 0);
    });
    // Holds for a missing file as well as a partial one; only the complete package is ruled out.
    EXPECT_NE(testsupport::ReadFileBytes(Narrow(InstallerPath())), package.bytes);
    EXPECT_TRUE(StartedPrograms().empty());
}

}  // namespace
