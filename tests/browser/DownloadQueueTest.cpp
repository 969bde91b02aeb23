// The file page's download queue against the test service's files: three at a time in URL
// order, progress as page calls, safe and unique local names, failures that free their place
// and leave no finished-looking file, cancel of one and of all, the network going down, files
// of another user, and what a restart lists.

#include <fstream>
#include <map>
#include <set>

#include "browser/DownloadFixture.h"

namespace browsertest {
namespace {

// Set at namespace scope so that it is registered before the tests run. The test framework owns
// the environment and deletes it, so nothing here may.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new BrowserHome);

using testsupport::DownloadsEndpoint;

// The tests steer time with gates: a slow file stops sending at a set byte until its gate opens,
// and the waits pump the main thread so that browser callbacks and posted messages arrive. Row
// statuses read here are 0 queued, 1 under way, 2 finished, 3 finished but its file gone, 4
// failed, and -1 when there is no row.
class DownloadQueueTest : public DownloadFixture {
protected:
    // Queues a, b, c (each stops half-way until its gate opens) and d (whole), and waits
    // until the first three download.
    std::map<std::string, DownloadsEndpoint::File> StartThreeSlowAndOneQueued() {
        // Copies of a File share one gate through its shared pointer, so releasing the gate of an
        // entry in the returned map lets the endpoint's file go on.
        std::map<std::string, DownloadsEndpoint::File> slow;
        for (const std::string name : {"a", "b", "c"}) {
            slow[name] = SlowFile(60000, 30000);
            files_.Add("/rec/" + name + ".mp4", slow[name]);
        }
        // Last in URL order, so it stays queued until one of the three places is free; being
        // whole, it then finishes without a gate.
        files_.Add("/rec/d.mp4", WholeFile(2000));
        handler_->download({Recording("f-a", "/rec/a.mp4", "a.mp4"), Recording("f-b", "/rec/b.mp4", "b.mp4"),
                            Recording("f-c", "/rec/c.mp4", "c.mp4"),
                            Recording("f-d", "/rec/d.mp4", "d.mp4")});
        for (const std::string name : {"a", "b", "c"})
            EXPECT_TRUE(WaitForStatus("f-" + name, 1)) << name;
        return slow;
    }
};

// The exact call the queue posts: a JSON object escaped into a script string. For (50, 102400,
// "f-a") it is
// RefreshDownloadFileStatus("{\"downloadValue\":50,\"completed\":102400,\"FileId\":\"f-a\"}"). The
// id goes in unescaped and is widened byte by byte, so use it only with plain ASCII ids that need
// no escaping.
std::wstring ProgressScript(int percent, int64_t completed, const std::string& fileId) {
    const std::string text = "RefreshDownloadFileStatus(\"{\\\"downloadValue\\\":" + std::to_string(percent) +
                             ",\\\"completed\\\":" + std::to_string(completed) + ",\\\"FileId\\\":\\\"" +
                             fileId + "\\\"}\")";
    return std::wstring(text.begin(), text.end());
}

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A missing answer becomes empty text, so a function that set none fails the caller's check
// instead of crashing on a null pointer.
std::string TextOf(CefRefPtr<CefV8Value> value) {
    return value ? value->GetStringValue().ToString() : std::string();
}

TEST_F(DownloadQueueTest, FiveRecordingsRunThreeAtATimeInUrlOrderAndAllComplete) {
    OpenFilePage();
    const uint64_t size = 204800;
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    std::map<std::string, DownloadsEndpoint::File> slow;
    for (const std::string& name : names) {
        slow[name] = SlowFile(size, size / 2);
        files_.Add("/rec/" + name + ".mp4", slow[name]);
    }
    std::vector<DownloadRecord> list;
    // Handed over from e to a, so that a, b and c running first can only come from the queue's own
    // order and not from that of the list.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        list.push_back(Recording("f-" + *it, "/rec/" + *it + ".mp4", *it + ".mp4", size));
    handler_->download(list);

    // Each file stops at 102400 of 204800 bytes, so the progress to wait for is 50. With all three
    // held there, the checks below see a steady state: three places taken, d and e not even
    // requested.
    for (const std::string name : {"a", "b", "c"}) {
        ASSERT_TRUE(win32::testing::PumpUntil([&] {
            return Contains(main_.ScriptsFor("f-" + name), ProgressScript(50, size / 2, "f-" + name));
        })) << name;
        EXPECT_EQ(Row("f-" + name).Status, 1);
        EXPECT_EQ(Row("f-" + name).FileLocalPath, InFolder(name + ".mp4"));
    }
    EXPECT_EQ(files_.Hits("/rec/d.mp4"), 0u);
    EXPECT_EQ(files_.Hits("/rec/e.mp4"), 0u);
    EXPECT_EQ(Row("f-d").Status, 0);
    EXPECT_EQ(cef::testing::ActiveDownloads(), 3u);

    // One finished file frees exactly one place: d is requested while b, c and d now hold all
    // three and e keeps waiting.
    slow["a"].gate->Release();
    ASSERT_TRUE(WaitForStatus("f-a", 2));
    ASSERT_TRUE(files_.WaitForHits("/rec/d.mp4", 1));
    EXPECT_EQ(files_.Hits("/rec/e.mp4"), 0u) << "three at a time";
    EXPECT_TRUE(win32::testing::PumpUntil(
        [&] { return Contains(main_.ScriptsFor("f-a"), ProgressScript(100, size, "f-a")); }));

    // The gate of a is already open; this lets the other four finish.
    for (const std::string& name : names)
        slow[name].gate->Release();
    // Event 3 with value 1 arrives once for each finished file, so five of them mean that all rows
    // and files can be checked.
    ASSERT_TRUE(win32::testing::PumpUntil([this] { return main_.CountStatus(3, 1) == 5; }));
    for (const std::string& name : names) {
        const DownloadRecord row = Row("f-" + name);
        EXPECT_EQ(row.Status, 2) << name;
        EXPECT_EQ(row.DownloadSize, static_cast<int64_t>(size));
        EXPECT_GT(row.UpdateTime, 0);
        EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(InFolder(name + ".mp4"), size)) << name;
    }
    EXPECT_GE(main_.CountStatus(0, 0), 6u) << "the list, then each file's start";
    // The exact list also shows that no partial file, named with ".download" at its end, was left
    // behind.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"}));
}

TEST_F(DownloadQueueTest, ProgressReachesThePageAsTheCallsItsFunctionsRead) {
    OpenFilePage();
    DownloadsEndpoint::File live = SlowFile(100000, 40000);
    live.framing = DownloadsEndpoint::Framing::Chunked;  // no length: the share stays 0
    files_.Add("/rec/live.mp4", live);
    // A quote, a backslash and a U+2028 line separator: the id has to be escaped once for the JSON
    // and once more for the script string, or the call would not parse or would name another file.
    const std::string fileId = "f\"1\\x\xE2\x80\xA8";
    handler_->download({Recording(fileId, "/rec/live.mp4", "live.mp4")});
    ASSERT_TRUE(files_.WaitForBytesSent("/rec/live.mp4", 40000));
    // Searches all scripts by hand because ScriptsFor() looks for the id unescaped and would not
    // find this one.
    ASSERT_TRUE(win32::testing::PumpUntil([this] {
        for (const std::wstring& script : main_.scripts)
            if (script.find(L"completed\\\":40000,") != std::wstring::npos)
                return true;
        return false;
    }));
    live.gate->Release();
    ASSERT_TRUE(WaitForStatus(fileId, 2));
    // The scripts are replayed and counted below, so the download has to be over first; a script
    // arriving later would make the two counts differ.
    ASSERT_TRUE(win32::testing::PumpUntil([this] { return main_.CountStatus(3, 1) == 1; }));

    // The main window runs each script in the file page.
    const int browserId = handler_->GetBrowser()->GetIdentifier();
    // Running the posted text in a real page proves that it is valid script; the page records the
    // arguments of each call, which are read back below.
    for (const std::wstring& script : main_.scripts)
        handler_->GetBrowser()->GetMainFrame()->ExecuteJavaScript(CefString(script), CefString(), 0);
    std::vector<Json::Value> calls;
    ASSERT_TRUE(win32::testing::PumpUntil([&] {
        calls = RecordedCalls(browserId, "RefreshDownloadFileStatus");
        return calls.size() == main_.scripts.size();
    }));
    // Starts below zero so that a first report of 0 bytes passes. From there the count may repeat
    // but not fall, and the last call has to carry the full size.
    int64_t completed = -1;
    for (const Json::Value& call : calls) {
        const std::string text = call[0].asString();
        EXPECT_EQ(text.rfind("{\"downloadValue\":0,\"completed\":", 0), 0u) << text;
        const Json::Value progress = ParseJson(text);
        EXPECT_EQ(progress["FileId"].asString(), fileId);
        EXPECT_GE(progress["completed"].asInt64(), completed);
        completed = progress["completed"].asInt64();
    }
    EXPECT_EQ(completed, 100000);
    EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(InFolder("live.mp4"), 100000));
}

TEST_F(DownloadQueueTest, ANameFromThePageStaysInsideTheRecordingFolder) {
    OpenFilePage();
    struct Case {
        const char* name;
        const char* local;
    };
    // Every name here must end up as a plain file directly in the recording folder.
    const Case cases[] = {
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"a\\b", "b"},
        {"..", "suggested.mp4"},  // nothing usable: the server's name
        {"", "suggested.mp4"},
        {"re\x01"
         "c\x7f.mp4",
         "rec.mp4"},
        {"  spaced.mp4 ", "spaced.mp4"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own URL, so none can be mistaken for another, but all end in the same
        // name, which is what the queue falls back to when the page's name leaves nothing.
        const std::string path = "/rec/" + std::to_string(++n) + "/suggested.mp4";
        files_.Add(path, WholeFile(3000));
        const std::string fileId = "f-" + std::to_string(n);
        handler_->download({Recording(fileId, path, c.name)});
        ASSERT_TRUE(WaitForStatus(fileId, 2));
        EXPECT_EQ(Row(fileId).FileLocalPath, InFolder(c.local));
        EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(InFolder(c.local), 3000));
        // Two cases end as "suggested.mp4"; without removing the first file the second would
        // become "suggested (1).mp4".
        fs::remove(InFolder(c.local));
    }
    // Taken literally, "../../x" would land two levels above the recording folder; one level is
    // checked as well.
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "x"));
    EXPECT_FALSE(fs::exists(folder_.parent_path().parent_path() / "x"));
    EXPECT_TRUE(FolderNames().empty());
}

TEST_F(DownloadQueueTest, TwoRecordingsOfOneNameGetTwoFilesAndAFileThatWasThereStays) {
    OpenFilePage();
    // This file has no row, so only the look at the disk can keep the queue from writing over it.
    std::ofstream(InFolder("meeting.mp4")) << "not a recording";
    files_.Add("/rec/one.mp4", WholeFile(1000));
    files_.Add("/rec/two.mp4", WholeFile(2000));
    handler_->download(
        {Recording("f-1", "/rec/one.mp4", "meeting.mp4"), Recording("f-2", "/rec/two.mp4", "meeting.mp4")});
    ASSERT_TRUE(WaitForStatus("f-1", 2));
    ASSERT_TRUE(WaitForStatus("f-2", 2));
    const std::string first = Row("f-1").FileLocalPath;
    const std::string second = Row("f-2").FileLocalPath;
    // Compared as a set because either recording may be given its name first. Both run at the same
    // time, so the second has to avoid a name that is promised even if no file has it yet.
    EXPECT_EQ((std::set<std::string>{first, second}),
              (std::set<std::string>{InFolder("meeting (1).mp4"), InFolder("meeting (2).mp4")}));
    EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(first, 1000));
    EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(second, 2000));
    EXPECT_EQ(testsupport::ReadFileBytes(InFolder("meeting.mp4")), "not a recording");

    // Queued again, a recording replaces its own earlier file and nothing else.
    handler_->download({Recording("f-1", "/rec/one.mp4", "meeting.mp4")});
    ASSERT_TRUE(WaitForStatus("f-1", 2));
    EXPECT_EQ(Row("f-1").FileLocalPath, first);
    EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(first, 1000));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"meeting (1).mp4", "meeting (2).mp4", "meeting.mp4"}));
    // The second request shows that the file was really fetched again, not just reported as
    // finished.
    EXPECT_EQ(files_.Hits("/rec/one.mp4"), 2u);
}

TEST_F(DownloadQueueTest, AFailedDownloadFreesItsPlaceAndLeavesNoFinishedLookingFile) {
    OpenFilePage();
    // Announces 100000 bytes but breaks off after 50000, so the download fails with part of the
    // file already written.
    DownloadsEndpoint::File cut = WholeFile(100000);
    cut.cutAt = 50000;
    files_.Add("/rec/a-cut.mp4", cut);
    // "/rec/b-missing.mp4" is not there: 404.
    files_.Redirect("/rec/c-moved.mp4", "/store/c.mp4");
    files_.Add("/store/c.mp4", WholeFile(3000));
    // Holds one place for the whole first half of the test, so that e can finish only if the files
    // before it gave theirs back.
    DownloadsEndpoint::File slow = SlowFile(8000, 4000);
    files_.Add("/rec/d-slow.mp4", slow);
    files_.Add("/rec/e.mp4", WholeFile(5000));
    handler_->download(
        {Recording("f-a", "/rec/a-cut.mp4", "a.mp4"), Recording("f-b", "/rec/b-missing.mp4", "b.mp4"),
         Recording("f-c", "/rec/c-moved.mp4", "c.mp4"), Recording("f-d", "/rec/d-slow.mp4", "d.mp4"),
         Recording("f-e", "/rec/e.mp4", "e.mp4")});
    ASSERT_TRUE(WaitForStatus("f-a", 4));
    ASSERT_TRUE(WaitForStatus("f-b", 4));
    ASSERT_TRUE(WaitForStatus("f-c", 2)) << "matched by the URL it was asked for";
    ASSERT_TRUE(WaitForStatus("f-e", 2)) << "the failures' places went to the next files";
    EXPECT_EQ(Row("f-d").Status, 1);
    // Neither the final name nor the partial one may remain, or a broken recording could pass for
    // a complete one.
    EXPECT_FALSE(fs::exists(InFolder("a.mp4")));
    EXPECT_FALSE(fs::exists(InFolder("a.mp4.download")));
    EXPECT_FALSE(fs::exists(InFolder("b.mp4")));
    slow.gate->Release();
    ASSERT_TRUE(WaitForStatus("f-d", 2));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"c.mp4", "d.mp4", "e.mp4"}));
    EXPECT_NE(TextOf(Call("getFileStatus", {"f-a"})).find("\"Status\":4}"), std::string::npos);
}

TEST_F(DownloadQueueTest, WithoutARecordingFolderADownloadFailsAndWritesNothing) {
    OpenFilePage();
    // Empty text makes the meeting engine report no recording path at all, rather than an empty
    // one.
    SetRecordingFolder("");
    files_.Add("/rec/a.mp4", WholeFile(1000));
    files_.Add("/rec/b.mp4", WholeFile(1000));
    handler_->download({Recording("f-a", "/rec/a.mp4", "a.mp4")});
    ASSERT_TRUE(WaitForStatus("f-a", 4));
    // One such event comes for the new list; the second shows that the page also hears of the
    // failure.
    EXPECT_TRUE(win32::testing::PumpUntil([this] { return main_.CountStatus(0, 0) >= 2; }))
        << "the page told";
    EXPECT_TRUE(FolderNames().empty());
    EXPECT_NE(BrowserHome::LogText().find("local recording path is null"), std::string::npos);

    // Its place is free again.
    SetRecordingFolder(folder_.string());
    handler_->download({Recording("f-b", "/rec/b.mp4", "b.mp4")});
    ASSERT_TRUE(WaitForStatus("f-b", 2));
    EXPECT_EQ(Row("f-a").Status, 4) << "nothing restarts by itself";
}

TEST_F(DownloadQueueTest, CancelOfOneFileAndOfAllFreesTheirPlacesAndLeavesFinishedRows) {
    OpenFilePage();
    std::map<std::string, DownloadsEndpoint::File> slow = StartThreeSlowAndOneQueued();
    // With b halted in mid-file no further update comes for it, so its place has to be freed by
    // the cancel itself and not by the next update.
    ASSERT_TRUE(files_.WaitForBytesSent("/rec/b.mp4", 30000));

    handler_->cancleDownload(L"f-b");
    EXPECT_EQ(Row("f-b").Status, -1) << "its row went";
    ASSERT_TRUE(WaitForStatus("f-d", 2)) << "its place went to the next file at once";
    slow["b"].gate->Release();  // its next update finds it gone and cancels it
    // Only a and c are left: d has finished, and b is ended by the update that followed its gate.
    ASSERT_TRUE(win32::testing::PumpUntil([this] { return cef::testing::ActiveDownloads() == 2; }));
    EXPECT_FALSE(fs::exists(InFolder("b.mp4")));
    EXPECT_FALSE(fs::exists(InFolder("b.mp4.download")));

    // Empty text cancels every unfinished file. The rows are gone as soon as the call returns,
    // before any message is pumped.
    handler_->cancleDownload(L"");
    EXPECT_EQ(Row("f-a").Status, -1);
    EXPECT_EQ(Row("f-c").Status, -1);
    EXPECT_EQ(Row("f-d").Status, 2) << "a finished row stays";
    // The browser's own downloads outlive their rows; they end at their next update, which needs
    // the gates open.
    slow["a"].gate->Release();
    slow["c"].gate->Release();
    ASSERT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"d.mp4"}));
}

TEST_F(DownloadQueueTest, TheNetworkGoingDownFailsEveryFileAndNothingRestartsWhenItIsBack) {
    OpenFilePage();
    std::map<std::string, DownloadsEndpoint::File> slow = StartThreeSlowAndOneQueued();
    files_.Add("/rec/e.mp4", WholeFile(2000));
    // Forgets the events from starting the files, so that the single one awaited below can only
    // come from the network going down.
    main_.statuses.clear();

    // All four rows are failed before the call returns, d included although it was only queued.
    // The result repeats the state passed in: true here, false further down.
    EXPECT_TRUE(handler_->networkError(true));
    for (const std::string name : {"a", "b", "c", "d"})
        EXPECT_EQ(Row("f-" + name).Status, 4) << name;
    EXPECT_TRUE(win32::testing::PumpUntil([this] { return main_.CountStatus(0, 0) == 1; }));
    // A refused file gets no row at all, hence -1 and not the 4 of a failed one.
    handler_->download({Recording("f-e", "/rec/e.mp4", "e.mp4")});
    EXPECT_EQ(Row("f-e").Status, -1) << "refused while the network is down";

    for (auto& entry : slow)
        entry.second.gate->Release();
    ASSERT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    EXPECT_TRUE(FolderNames().empty());
    EXPECT_FALSE(handler_->networkError(false));
    // Gives a wrongly restarted download the chance to show itself before the request counts are
    // checked.
    win32::testing::PumpPending();
    EXPECT_EQ(files_.Hits("/rec/d.mp4"), 0u);
    EXPECT_EQ(files_.Hits("/rec/e.mp4"), 0u);
    EXPECT_EQ(cef::testing::ActiveDownloads(), 0u);
    EXPECT_EQ(Row("f-a").Status, 4);
}

TEST_F(DownloadQueueTest, AFileIdOfAnotherUserIsNeitherQueuedNorCancelled) {
    OpenFilePage();
    DownloadRecord theirs = Recording("f-x", "/rec/x.mp4", "x.mp4");
    // A finished row with a path of its own: taking it over would change the status or the path,
    // and cancelling it would remove the row, so the checks below catch each.
    theirs.Status = 2;
    theirs.FileLocalPath = InFolder("x.mp4");
    ASSERT_TRUE(dbhelper::GetInstance().saveDownLoadFile(theirs, kOtherUserId));
    files_.Add("/rec/x.mp4", WholeFile(1000));
    handler_->download({Recording("f-x", "/rec/x.mp4", "x.mp4")});
    handler_->cancleDownload(L"f-x");
    win32::testing::PumpPending();
    EXPECT_EQ(Row("f-x").Status, 2);
    EXPECT_EQ(Row("f-x").FileLocalPath, InFolder("x.mp4"));
    EXPECT_EQ(files_.Hits("/rec/x.mp4"), 0u);
}

TEST_F(DownloadQueueTest, ARestartListsTheRowsAsTheStoreLeftThem) {
    OpenFilePage();
    files_.Add("/rec/done.mp4", WholeFile(5000));
    files_.Add("/rec/gone.mp4", WholeFile(6000));
    DownloadsEndpoint::File stuck = SlowFile(9000, 3000);
    files_.Add("/rec/stuck.mp4", stuck);
    handler_->download({Recording("f-done", "/rec/done.mp4", "done.mp4"),
                        Recording("f-gone", "/rec/gone.mp4", "gone.mp4"),
                        Recording("f-stuck", "/rec/stuck.mp4", "stuck.mp4")});
    ASSERT_TRUE(WaitForStatus("f-done", 2));
    ASSERT_TRUE(WaitForStatus("f-gone", 2));
    ASSERT_TRUE(WaitForStatus("f-stuck", 1));
    // Both finished files have reported by now, so removing one from the disk looks like a user
    // deleting it afterwards.
    ASSERT_TRUE(win32::testing::PumpUntil([this] { return main_.CountStatus(3, 1) == 2; }));
    fs::remove(InFolder("gone.mp4"));

    // The program ends mid-way; the next start reopens the store and makes its pass.
    handler_->CloseBrowser(handler_->GetBrowser(), true);
    ASSERT_TRUE(win32::testing::PumpUntil([this] { return !handler_->GetBrowser(); }));
    ASSERT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
    ASSERT_TRUE(dbhelper::GetInstance().CloseDB());
    ASSERT_TRUE(dbhelper::GetInstance().initDB());
    // No download survives a restart, so the row left under way has to come back as failed:
    // f-stuck goes from 1 to 4 and keeps its local path.
    dbhelper::GetInstance().initDownloadDB(L"u-1");

    // Text that is not a JSON object asks for the unfinished rows; the object further down, with
    // start 10 * 0, asks for all finished ones.
    const Json::Value unfinished = ParseJson(TextOf(Call("GetDownloadList", {"refresh"})));
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0]["FileId"].asString(), "f-stuck");
    EXPECT_EQ(unfinished[0]["Status"].asInt(), 4);
    EXPECT_EQ(unfinished[0]["LocalPath"].asString(), InFolder("stuck.mp4"));
    const Json::Value finished =
        ParseJson(TextOf(Call("GetDownloadList", {R"({"pageSize":10,"pageIndex":0})"})));
    ASSERT_EQ(finished.size(), 2u);
    std::map<std::string, int> statuses;
    for (const Json::Value& row : finished)
        statuses[row["FileId"].asString()] = row["Status"].asInt();
    // Gathered by id because the two files may finish in either order, and the list is sorted by
    // update time.
    EXPECT_EQ(statuses, (std::map<std::string, int>{{"f-done", 2}, {"f-gone", 3}}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"done.mp4"})) << "no partial file stays";
    // Nothing in the test needed the rest of this file; opening the gate keeps a sender from being
    // left waiting at it during teardown.
    stuck.gate->Release();
}

}  // namespace
}  // namespace browsertest
