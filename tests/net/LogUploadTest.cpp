// The log uploads against the log endpoints of the test service (HTTPS, test CA), with the
// real store, log folders of this test's home and this run's real log file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/LogFiles.h"
#include "core/Md5.h"
#include "core/SystemHelpers.h"
#include "net/BusinessLogic.h"
#include "net/ClientServicesHome.h"
#include "net/LogUpload.h"
#include "support/LogUploadEndpoint.h"
#include "support/TestProxy.h"
#include "support/TestService.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LogUpload;
using testsupport::LogUploadEndpoint;
using testsupport::Reply;
using testsupport::TestService;

// Runs the log uploads against a local HTTPS service and checks both what the service received and
// what is left on disk. The global environment is registered during static initialization, so its
// set-up runs before the first test. The fixture then points the endpoints at its own service,
// clears the stored login and empties two log folders, the client's and the engine's, before
// logging starts in the first. Uploads at start are finished when SendLogFile returns, so their
// results are read at once; on-demand uploads finish later and have to be waited for.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);

using Names = std::set<std::string>;

Names Sorted(const std::vector<std::string>& names) {
    return Names(names.begin(), names.end());
}

// Polls every 2 ms for up to 20 seconds. The condition is tested before the deadline, so one that
// already holds returns at once; false means the time ran out.
bool WaitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LogUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::PointEndpointsAt({{"LogServiceHost", service_.Port()}, {"ApiHost", service_.Port()}});
        nettest::ClearStore();
        dbhelper::GetInstance().DeleteLoginUser(true);
        const fs::path data = fs::path(std::getenv("HALVO_HOME")) / "data";
        client_ = data / "OrsenTest" / "logs";
        engine_ = data / "hlvSDK" / "logs";
        // Both folders are emptied before StartLogging, so that this run's log file is there when
        // its name is read into ownLog_ and the listings start from that file alone.
        fs::remove_all(client_);
        fs::remove_all(engine_);
        fs::create_directories(engine_);
        ASSERT_TRUE(hlog::StartLogging());  // this run's log, in the client's folder
        ownLog_ = fs::path(GetLogFilePath()).filename().string();
    }

    static void Write(const fs::path& file, const std::string& text = "line\n") {
        // Creates missing parents, which lets a name such as "deeper/d.log" work. The stream below
        // is a temporary, so no handle stays open and the file counts as free to delete.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // What a folder holds (files and folders, not below).
    static Names Listing(const fs::path& folder) {
        Names names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string OwnLogText() const {
        // Opened anew on each call, so a caller that polls sees lines written since the last one.
        std::ifstream in(client_ / ownLog_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Must be declared before endpoint_, which is constructed with a reference to it.
    TestService service_{TestService::Https};
    LogUploadEndpoint endpoint_{service_};
    fs::path client_;
    fs::path engine_;
    std::string ownLog_;
};

TEST_F(LogUploadTest, AtStartEachFolderIsPostedAndWhatWentIntoTheArchiveIsDeleted) {
    ASSERT_TRUE(dbhelper::GetInstance().SaveLoginUser("13800138000", "", 0));
    // d.log lies one level down and is still collected, under its bare name; notes.txt has an
    // extension that is not collected.
    for (const char* name : {"a.log", "b.xml", "c.dmp", "notes.txt", "deeper/d.log"})
        Write(client_ / name);
    // Write closes the file and the next line opens it again for the rest of the test. It goes
    // into the archive, but being open protects it from deletion.
    Write(client_ / "held.log");
    std::ofstream held(client_ / "held.log", std::ios::app);  // still open here
    Write(engine_ / "e.log");

    logupload::SendLogFile();

    std::vector<LogUpload> uploads = endpoint_.Uploads();
    // One upload for each folder, the client's first and the engine's second.
    ASSERT_EQ(uploads.size(), 2u);
    const LogUpload& first = uploads[0];
    EXPECT_TRUE(first.multipart);
    EXPECT_EQ(first.request.path, LogUploadEndpoint::kStartupPath);
    EXPECT_TRUE(first.request.secure);
    EXPECT_TRUE(first.request.chunked);
    EXPECT_EQ(first.request.Header("User-Agent"), GetUserAgent());
    EXPECT_EQ(first.request.Header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(first.FieldNames(), (std::vector<std::string>{"mobile", "platform"}));
    EXPECT_EQ(first.Field("mobile"), "13800138000");
    EXPECT_EQ(first.Field("platform"), "window");
    EXPECT_EQ(first.filePartName, "file");
    EXPECT_EQ(first.fileName, "log.zip");
    EXPECT_EQ(first.fileContentType, "application/octet-stream");
    EXPECT_EQ(Sorted(first.archivedNames), (Names{"a.log", "b.xml", "c.dmp", "d.log", "held.log"}));
    EXPECT_EQ(Sorted(uploads[1].archivedNames), Names{"e.log"});

    // This run's log and the open file stay, so does what was not collected.
    EXPECT_EQ(Listing(client_), (Names{ownLog_, "held.log", "notes.txt", "deeper"}));
    // The collected file below is deleted, but its folder stays.
    EXPECT_TRUE(fs::is_empty(client_ / "deeper"));
    EXPECT_TRUE(fs::is_empty(engine_));
}

TEST_F(LogUploadTest, ARefusedUploadDeletesNothing) {
    struct Case {
        Reply answer;
        const char* logged;
    };
    // Success takes a numeric zero in "Code": the text "0" is refused just like 1, with an empty
    // message in the log.
    const Case cases[] = {
        {Reply::Json(R"({"Code":1,"Message":"busy"})"), "UploadLog message busy"},
        {Reply::Json(R"({"Code":"0"})"), "UploadLog message "},
        {Reply::Status(500), "UploadLog failed status_code=500"},
        {Reply::Text("<html>"), "UploadLog json reader error"},
    };
    // One file is enough for the four cases, because a refusal deletes nothing. The engine folder
    // is empty and sends nothing, which makes one upload for each case.
    Write(client_ / "a.log");
    for (const Case& c : cases) {
        endpoint_.SetAnswer(c.answer);
        logupload::SendLogFile();
        // The archive of a refused upload stays too, so from the second case on SendLogFile starts
        // with an old log.zip in the folder.
        EXPECT_EQ(Listing(client_), (Names{ownLog_, "a.log", "log.zip"})) << c.logged;
        EXPECT_NE(OwnLogText().find(c.logged), std::string::npos) << c.logged;
    }
    std::vector<LogUpload> uploads = endpoint_.Uploads();
    ASSERT_EQ(uploads.size(), 4u);
    EXPECT_EQ(uploads[0].Field("mobile"), "");  // no remembered login
    EXPECT_EQ(uploads[0].FieldNames(), (std::vector<std::string>{"mobile", "platform"}));
}

TEST_F(LogUploadTest, ThisRunsLogAloneSendsNothingForItsFolder) {
    Write(engine_ / "e.log");
    logupload::SendLogFile();
    std::vector<LogUpload> uploads = endpoint_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(Sorted(uploads[0].archivedNames), Names{"e.log"});
    EXPECT_EQ(Listing(client_), Names{ownLog_});

    // The first call deleted e.log after its upload and this run's log does not count as something
    // to send, so the request count stays at 1.
    logupload::SendLogFile();  // nothing at all now
    EXPECT_EQ(service_.RequestCount(), 1u);
    EXPECT_EQ(Listing(client_), Names{ownLog_});
    EXPECT_TRUE(fs::is_empty(engine_));
}

TEST_F(LogUploadTest, AnArchiveThatCannotBeWrittenSendsAndDeletesNothing) {
    Write(client_ / "a.log");
    // A folder with the archive's name makes creating the file fail, whatever rights the test runs
    // with.
    fs::create_directories(client_ / "log.zip");  // where the archive would go
    logupload::SendLogFile();
    EXPECT_EQ(service_.RequestCount(), 0u);
    EXPECT_EQ(Listing(client_), (Names{ownLog_, "a.log", "log.zip"}));
}

TEST_F(LogUploadTest, TheUploadGoesThroughTheStoredProxy) {
    testsupport::TestProxy proxy("alice", "s3cret");
    // The "x" after the digits checks that the stored port is read up to its first non-digit.
    ASSERT_TRUE(dbhelper::GetInstance().SaveHttpProxy(1, "127.0.0.1", std::to_string(proxy.Port()) + "x",
                                                      "alice", "s3cret"));
    Write(client_ / "a.log");
    logupload::SendLogFile();
    ASSERT_EQ(endpoint_.Uploads().size(), 1u);
    ASSERT_FALSE(proxy.Requests().empty());
    EXPECT_EQ(proxy.Requests()[0].head.method, "CONNECT");
    EXPECT_TRUE(proxy.Requests()[0].admitted);
    // A successful upload by way of the proxy deletes the file and the archive as a direct one
    // does.
    EXPECT_EQ(Listing(client_), Names{ownLog_});
}

TEST_F(LogUploadTest, OnDemandUploadsSendTheClientsFilesAndKeepThem) {
    Write(client_ / "a.log");
    Write(client_ / "c.dmp");
    Write(engine_ / "e.log");
    // Two calls in a row, without waiting, use the same archive name; both uploads must still
    // arrive whole and with their own Guid.
    CBusinessLogic::GetInstance().UploadingLogFilesToServer("13900000000", "request-1");
    CBusinessLogic::GetInstance().UploadingLogFilesToServer("13900000000", "request-2");
    ASSERT_TRUE(endpoint_.WaitForUploads(2));
    // Collected as a set because the two uploads may arrive in either order.
    std::set<std::string> guids;
    for (const LogUpload& upload : endpoint_.Uploads()) {
        EXPECT_EQ(upload.request.path, LogUploadEndpoint::kOnDemandPath);
        EXPECT_EQ(upload.FieldNames(), (std::vector<std::string>{"mobile", "platform", "Guid"}));
        EXPECT_EQ(upload.Field("mobile"), "13900000000");
        EXPECT_EQ(upload.Field("platform"), "window");
        EXPECT_EQ(upload.fileName, "file.zip");
        // Neither this run's log nor the engine's e.log is sent here, and the first request's
        // archive does not end up in the second.
        EXPECT_EQ(Sorted(upload.archivedNames), (Names{"a.log", "c.dmp"}));
        guids.insert(upload.Field("Guid"));
    }
    EXPECT_EQ(guids, (std::set<std::string>{"request-1", "request-2"}));
    // The service has the upload before the client has cleaned up, so the removal of the archive
    // needs its own wait.
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(client_ / "file.zip"); }));
    EXPECT_EQ(Listing(client_), (Names{ownLog_, "a.log", "c.dmp"}));
    EXPECT_EQ(Listing(engine_), Names{"e.log"});
    // The log tells the outcome of each.
    EXPECT_TRUE(WaitUntil([&] {
        std::string log = OwnLogText();
        // The second search starts one past the first hit, so a single "success." cannot count
        // twice. The npos test comes first because npos + 1 would wrap to 0 and search from the
        // start again.
        size_t first = log.find("success.");
        return first != std::string::npos && log.find("success.", first + 1) != std::string::npos;
    }));
}

TEST(LogFileEntryTest, SplitsThePathIntoItsFourTexts) {
    LogFileEntry entry = logupload::MakeLogFileEntry("/home/li/OrsenTest/logs/20261221.log");
    // The Id is the MD5 text of the whole path, not of the content, so the file need not exist.
    EXPECT_EQ(entry.Id, Md5String("/home/li/OrsenTest/logs/20261221.log"));
    EXPECT_EQ(entry.Id.size(), 32u);
    EXPECT_EQ(entry.FileName, "20261221.log");
    EXPECT_EQ(entry.FilePath, "/home/li/OrsenTest/logs/20261221.log");
    EXPECT_EQ(entry.Dir, "/home/li/OrsenTest/logs/");
    // Dir keeps its final slash; a bare file name has no directory part and gives an empty text.
    EXPECT_EQ(CBusinessLogic::MakeLogFileEntry("x.dmp").Dir, "");
}

}  // namespace
