// Downloads as a client hears them: real GETs of the test service's files, streamed to a
// partial file that takes its name only when the body is whole; each framing, a body cut short,
// answers that are no file, the client's decline, cancel, a partial file that is not ours, and
// the close of the browser mid-way.

#include <filesystem>
#include <fstream>

#include "platform/cef/CefFixture.h"
#include "support/DownloadsEndpoint.h"
#include "support/ScratchHome.h"
#include "support/TcpListener.h"
#include "win32/testing/Pump.h"

namespace {

using testsupport::DownloadsEndpoint;
using testsupport::TestService;
namespace fs = std::filesystem;

// The final states come first, and an interruption carries its reason number, so the text alone
// tells how a download ended.
std::string StateOf(CefRefPtr<CefDownloadItem> item) {
    if (item->IsComplete())
        return "complete";
    if (item->IsCanceled())
        return "canceled";
    if (item->IsInterrupted())
        return "interrupted " + std::to_string(item->GetInterruptReason());
    return item->IsInProgress() ? "progress" : "?";
}

// Counts files at any depth and leaves out folders, so zero means that nothing was written
// anywhere below.
size_t RegularFiles(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// A client that downloads: it records "before <suggested name>" and each update as
// "update <state> <received>/<total> <percent>", continues a download to what `target` answers
// (empty: not continued), and keeps the last update's callback.
class DownloadClient : public CefClient, public CefLifeSpanHandler, public CefDownloadHandler {
public:
    ceftest::EventLog log;
    // Called from OnBeforeDownload without a lock. Tests replace it only while no download is
    // waiting for its answer.
    std::function<std::string(CefRefPtr<CefDownloadItem>)> target;

    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }

    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
        {
            // The inner block releases the lock before the event is logged. A test woken by the
            // event can then read the browser at once.
            std::lock_guard<std::mutex> lock(mutex_);
            browser_ = browser;
        }
        log.Add("created");
    }
    void OnBeforeClose(CefRefPtr<CefBrowser>) override { log.Add("closed"); }

    void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& suggested,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            before_ = item;
        }
        // Logged before the download is continued, so "before" stands ahead of the updates that
        // the answer sets off.
        log.Add("before " + suggested.ToString());
        const std::string path = target ? target(item) : std::string();
        // With an empty path the callback is dropped unanswered, which is how a client declines.
        // The false passed to it asks for no save dialog.
        if (!path.empty())
            callback->Continue(CefString(path), false);
    }
    void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                           CefRefPtr<CefDownloadItemCallback> callback) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before the event is logged, so a test that waited for a given update finds an
            // item and a callback at least that recent.
            last_ = item;
            callback_ = callback;
        }
        log.Add("update " + StateOf(item) + " " + std::to_string(item->GetReceivedBytes()) + "/" +
                std::to_string(item->GetTotalBytes()) + " " + std::to_string(item->GetPercentComplete()));
    }

    CefRefPtr<CefBrowser> Browser() {
        log.WaitFor("created");
        std::lock_guard<std::mutex> lock(mutex_);
        return browser_;
    }
    CefRefPtr<CefDownloadItem> BeforeItem() {
        std::lock_guard<std::mutex> lock(mutex_);
        return before_;
    }
    CefRefPtr<CefDownloadItem> LastItem() {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }
    CefRefPtr<CefDownloadItemCallback> LastCallback() {
        std::lock_guard<std::mutex> lock(mutex_);
        return callback_;
    }
    // Counts updates that are not "progress", so complete, canceled and interrupted each add one.
    // Tests use it to show that the end of a download is told once, or not at all.
    size_t Ends() const {
        size_t ends = 0;
        for (const std::string& event : log.Events())
            ends += event.rfind("update ", 0) == 0 && event.rfind("update progress", 0) != 0 ? 1 : 0;
        return ends;
    }

private:
    std::mutex mutex_;
    CefRefPtr<CefBrowser> browser_;
    CefRefPtr<CefDownloadItem> before_;
    CefRefPtr<CefDownloadItem> last_;
    CefRefPtr<CefDownloadItemCallback> callback_;
    IMPLEMENT_REFCOUNTING(DownloadClient);
};

class CefDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the browser exists, so no callback can meet an empty function by accident.
        client_->target = [this](CefRefPtr<CefDownloadItem>) { return Target(); };
        ASSERT_TRUE(CefBrowserHost::CreateBrowser(ceftest::PopupWindow(), client_.get(),
                                                  CefString("about:blank"), CefBrowserSettings(), nullptr));
        browser_ = client_->Browser();
        ASSERT_TRUE(browser_);
    }
    void TearDown() override {
        // A test that closed the browser itself sets this to null, and the close is then not
        // repeated here.
        if (browser_) {
            browser_->GetHost()->CloseBrowser(true);
            EXPECT_TRUE(client_->log.WaitFor("closed"));
        }
        // The fixture's members are destroyed after this, among them the folder the downloads
        // write to and the service they read from. No download may still be active by then.
        EXPECT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    }

    // A file that stops after `pauseAt` bytes until its gate opens.
    static DownloadsEndpoint::File SlowFile(uint64_t size, uint64_t pauseAt) {
        DownloadsEndpoint::File file;
        file.size = size;
        file.pauseAt = pauseAt;
        // Copies of the file share the gate, so the test can release it through its own copy after
        // handing the file to the endpoint.
        file.gate = std::make_shared<testsupport::Gate>();
        return file;
    }
    // An absolute path with a name of its own, so the tests can tell the client's answer from the
    // suggested name.
    std::string Target() const { return (home_.Root() / "Report.bin").string(); }
    std::string Partial() const { return Target() + ".download"; }
    // Returns at the first end in the log. A test that runs several downloads has to clear the log
    // in between, or an older end would satisfy it.
    bool WaitUntilEnded() {
        return win32::testing::PumpUntil([this] { return client_->Ends() > 0; });
    }

    testsupport::ScratchHome home_;
    TestService service_;
    // Built on the service, so it has to be declared after it; members are constructed in this
    // order and destroyed in reverse.
    DownloadsEndpoint files_{service_};
    CefRefPtr<DownloadClient> client_ = new DownloadClient;
    CefRefPtr<CefBrowser> browser_;
};

TEST_F(CefDownloadTest, ABodyGoesToAPartialFileThatTakesItsNameOnlyWhenWhole) {
    DownloadsEndpoint::File file = SlowFile(300000, 100000);
    // Differs from the last part of the address, "report.bin", to show that the header decides the
    // suggested name.
    file.contentDisposition = "attachment; filename=\"Report 1.bin\"";
    // Mixed case and a parameter, which the item must reduce to "video/mp4".
    file.contentType = "Video/MP4; charset=binary";
    files_.Add("/files/report.bin", file);
    files_.Redirect("/go", "/files/report.bin?sig=1");

    browser_->GetHost()->StartDownload(CefString(files_.Url("/go")));
    ASSERT_TRUE(client_->log.WaitFor("before "));
    EXPECT_TRUE(client_->log.Has("before Report 1.bin"));
    CefRefPtr<CefDownloadItem> before = client_->BeforeItem();
    // After the redirect the item names the address that served the file, query included, and
    // keeps the one first asked for as the original.
    EXPECT_EQ(before->GetURL().ToString(), files_.Url("/files/report.bin?sig=1"));
    EXPECT_EQ(before->GetOriginalUrl().ToString(), files_.Url("/go"));
    EXPECT_EQ(before->GetTotalBytes(), 300000);
    EXPECT_EQ(before->GetMimeType().ToString(), "video/mp4");
    // The client has not chosen a place yet when this item is handed over.
    EXPECT_TRUE(before->GetFullPath().empty());

    // The bytes before the pause are reported although no more arrive.
    ASSERT_TRUE(client_->log.WaitFor("update progress 100000/300000 33"));
    // The item already gives the final path, although the bytes are still in the partial file and
    // nothing exists under that name.
    EXPECT_EQ(client_->LastItem()->GetFullPath().ToString(), Target());
    EXPECT_EQ(fs::file_size(Partial()), 100000u);
    EXPECT_FALSE(fs::exists(Target()));

    // The pause made the half-way state stable enough to check; from here the remaining 200000
    // bytes can flow.
    file.gate->Release();
    ASSERT_TRUE(client_->log.WaitFor("update complete 300000/300000 100"));
    EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(Target(), file.size));
    EXPECT_FALSE(fs::exists(Partial()));
    // Checked before the ends are counted, so that a second end sent late would have been noticed.
    EXPECT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    EXPECT_EQ(client_->Ends(), 1u);
    // The last request is the one that followed the redirect, and it carries the user agent from
    // the runtime's settings.
    EXPECT_EQ(service_.Requests().back().Header("User-Agent"), "HalvoTest/1.0");
}

TEST_F(CefDownloadTest, EveryFramingCompletesAndWhatFailsEndsInterruptedWithNothingLeft) {
    TestService untrusted(TestService::Https, TestService::Certificate::Untrusted);
    DownloadsEndpoint untrustedFiles(untrusted);
    struct Case {
        const char* name;
        DownloadsEndpoint::Framing framing;
        uint64_t cutAt;
        bool asked;  // OnBeforeDownload came
        std::string end;
    };
    using Framing = DownloadsEndpoint::Framing;
    const uint64_t size = 200000;
    // Without a declared length the total stays 0 and the percentage is -1, even when the download
    // completes. A body cut at half of 200000 gives 100000, which is 50 percent only where the
    // total is known. There is no cut case for the framing that ends by closing, as there the
    // close itself marks the end of the body.
    const Case cases[] = {
        {"length", Framing::Length, DownloadsEndpoint::kNever, true, "update complete 200000/200000 100"},
        {"chunked", Framing::Chunked, DownloadsEndpoint::kNever, true, "update complete 200000/0 -1"},
        {"close", Framing::Close, DownloadsEndpoint::kNever, true, "update complete 200000/0 -1"},
        {"length-cut", Framing::Length, size / 2, true, "update interrupted 38 100000/200000 50"},
        {"chunked-cut", Framing::Chunked, size / 2, true, "update interrupted 22 100000/0 -1"},
        {"missing", Framing::Length, 0, false, "update interrupted 33 0/0 -1"},
        {"untrusted", Framing::Length, 0, false, "update interrupted 35 0/0 -1"},
        {"refused", Framing::Length, 0, false, "update interrupted 20 0/0 -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's events, so the checks for "before" and for a single end
        // concern this download alone.
        client_->log.Clear();
        const std::string path = std::string("/files/") + c.name;
        DownloadsEndpoint::File file;
        file.size = size;
        file.framing = c.framing;
        file.cutAt = c.cutAt;
        std::string url = files_.Url(path);
        // The name picks the way to fail: a service with an untrusted certificate, a port that
        // refuses connections, or, for "missing", a path that is not added to the endpoint.
        if (std::string(c.name) == "untrusted") {
            untrustedFiles.Add(path, file);
            url = untrustedFiles.Url(path);
        } else if (std::string(c.name) == "refused") {
            url = "http://127.0.0.1:" + std::to_string(testsupport::RefusingPort()) + path;
        } else if (std::string(c.name) != "missing") {
            files_.Add(path, file);
        }
        browser_->GetHost()->StartDownload(CefString(url));
        ASSERT_TRUE(WaitUntilEnded());
        const std::vector<std::string> events = client_->log.Events();
        // The end must also be the last event: no update may follow it.
        EXPECT_EQ(events.back(), c.end);
        // The suggested name is the last part of the path, which is the case's name. Where no file
        // was offered, the client must not be asked at all.
        EXPECT_EQ(client_->log.Has("before " + std::string(c.name)), c.asked);
        EXPECT_EQ(client_->Ends(), 1u);
        const bool complete = c.end.rfind("update complete", 0) == 0;
        EXPECT_EQ(fs::exists(Target()), complete);
        if (complete) {
            EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(Target(), size));
        }
        EXPECT_FALSE(fs::exists(Partial()));
        // Makes room for the next case, which expects to find no file unless it completes.
        // Removing a file that is not there is no error.
        fs::remove(Target());
    }
}

TEST_F(CefDownloadTest, ADownloadNotContinuedWritesNothingAndIsHeardOfNoMore) {
    DownloadsEndpoint::File file;
    file.size = 50000;
    files_.Add("/files/a.bin", file);
    client_->target = [](CefRefPtr<CefDownloadItem>) { return std::string(); };
    browser_->GetHost()->StartDownload(CefString(files_.Url("/files/a.bin")));
    ASSERT_TRUE(client_->log.WaitFor("before a.bin"));
    EXPECT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    // The whole log is compared, so a single update of any kind would fail the test.
    EXPECT_EQ(client_->log.Events(), (std::vector<std::string>{"created", "before a.bin"}));
    EXPECT_EQ(RegularFiles(home_.Root()), 0u);

    // A path that is not absolute is no place to write either.
    client_->target = [](CefRefPtr<CefDownloadItem>) { return std::string("a.bin"); };
    // The first download left no end in the log, so waiting for one works here without clearing
    // it.
    browser_->GetHost()->StartDownload(CefString(files_.Url("/files/a.bin")));
    ASSERT_TRUE(WaitUntilEnded());
    // The total is known from the reply's headers, but no byte was written: 0 of 50000 is 0
    // percent.
    EXPECT_EQ(client_->log.Events().back(), "update interrupted 1 0/50000 0");
    EXPECT_FALSE(fs::exists("a.bin"));
}

TEST_F(CefDownloadTest, ACancelledDownloadLeavesNoFileAndIsToldOnce) {
    DownloadsEndpoint::File file = SlowFile(400000, 150000);
    files_.Add("/files/slow.bin", file);
    browser_->GetHost()->StartDownload(CefString(files_.Url("/files/slow.bin")));
    // 150000 of 400000 is 37.5 percent, reported as 37: the fraction is cut off.
    ASSERT_TRUE(client_->log.WaitFor("update progress 150000/400000 37"));
    ASSERT_TRUE(fs::exists(Partial()));
    // Canceled while the service still holds back the rest, so the cancel has to work without
    // another byte arriving.
    client_->LastCallback()->Cancel();
    ASSERT_TRUE(client_->log.WaitFor("update canceled"));
    file.gate->Release();
    EXPECT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    EXPECT_EQ(client_->LastItem()->GetInterruptReason(), CEF_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED);
    // Counted after the gate was opened and the download was gone, so late bytes had their chance
    // to cause a second end.
    EXPECT_EQ(client_->Ends(), 1u);
    EXPECT_FALSE(fs::exists(Partial()));
    EXPECT_FALSE(fs::exists(Target()));
    client_->LastCallback()->Cancel();  // after the end: nothing
    EXPECT_EQ(client_->Ends(), 1u);
}

TEST_F(CefDownloadTest, APartialFileThatIsThereAlreadyIsNeverWrittenThrough) {
    const fs::path elsewhere = home_.Root() / "elsewhere.txt";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the download begins.
    std::ofstream(elsewhere) << "keep me";
    // A download that opened its partial file through this link would overwrite the other file.
    fs::create_symlink(elsewhere, Partial());
    DownloadsEndpoint::File file;
    file.size = 1000;
    files_.Add("/files/Report.bin", file);
    browser_->GetHost()->StartDownload(CefString(files_.Url("/files/Report.bin")));
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(client_->log.Events().back(), "update interrupted 1 0/1000 0");
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere), "keep me");
    // The link was there before the download, so it must survive, unlike a partial file the
    // download made itself and removes on failure.
    EXPECT_TRUE(fs::is_symlink(Partial()));
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(CefDownloadTest, ClosingTheBrowserEndsItsDownloadsQuietly) {
    DownloadsEndpoint::File file = SlowFile(400000, 100000);
    files_.Add("/files/slow.bin", file);
    browser_->GetHost()->StartDownload(CefString(files_.Url("/files/slow.bin")));
    // The download is under way and paused, so the close meets an open partial file.
    ASSERT_TRUE(client_->log.WaitFor("update progress 100000/400000 25"));
    browser_->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(client_->log.WaitFor("closed"));
    // Tells TearDown that the browser is gone, so it does not close it again.
    browser_ = nullptr;
    EXPECT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    // Waited for as well as the end of the download, since the partial file may disappear at a
    // different moment.
    EXPECT_TRUE(win32::testing::PumpUntil([this] { return !fs::exists(Partial()); }));
    file.gate->Release();
    // The client heard "closed" but no end: a closing browser drops its downloads without a final
    // update.
    EXPECT_EQ(client_->Ends(), 0u);
    EXPECT_FALSE(fs::exists(Target()));
}

}  // namespace
