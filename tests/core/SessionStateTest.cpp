/*
 * Checks the process-wide session record: what a reset clears and keeps, how readers get whole
 * snapshots, and the JSON it gives to pages. All tests work on the single GlobalData instance, so
 * each has to undo its changes; the fixture does this in TearDown, and the JSON test resets the
 * session itself. Two tests run threads against it, one to show that a single pending request
 * wins, the other that no reader sees a half-written record.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <json/json.h>

#include <sstream>

#include "core/GlobalData.h"
#include "core/Text.h"

namespace {

using gdata::GlobalData;

// Sets a start flag of 1, which differs from the default of -1, so a later check can tell a
// cleared meeting from one that is still set.
JoinMeetingInfo Meeting(int64_t number, const std::wstring& id) {
    JoinMeetingInfo meeting;
    meeting.MeetingNo = number;
    meeting.MeetingId = id;
    meeting.Password = L"secret";
    meeting.StartFlag = 1;
    return meeting;
}

class SessionStateTest : public ::testing::Test {
protected:
    // resetSession leaves the pending request and the option flags alone, so it is not enough by
    // itself. A pending request left over from one test would make the next one's be refused.
    void TearDown() override {
        GlobalData& session = GlobalData::getInstance();
        session.resetSession();
        session.resetJoinMeetingInfo2();
        session.setOptionFlags(OptionFlags());
        session.setSubtitleStyle(SubtitleStyle());
    }
    GlobalData& session = GlobalData::getInstance();
};

TEST_F(SessionStateTest, RecordsStartEmpty) {
    JoinMeetingInfo empty;
    EXPECT_EQ(empty.StartFlag, -1);
    EXPECT_EQ(empty.FromType, -1);
    EXPECT_EQ(empty.Status, -1);
    EXPECT_EQ(empty.MeetingType, -1);
    EXPECT_EQ(empty.OrderMode, 0);
    EXPECT_EQ(empty.MeetingNo, 0);
    EXPECT_FALSE(empty.Pending);

    // An unset meeting number is -1 here but 0 in JoinMeetingInfo, so the two records need
    // different tests for "none".
    AutoJoinParam link;
    EXPECT_EQ(link.Action, -1);
    EXPECT_EQ(link.MeetingNo, -1);

    SubtitleStyle style;
    EXPECT_EQ(style.fontSize, 16);
    EXPECT_EQ(style.textColor, "0xFFFFFF");
    EXPECT_EQ(style.position, 0);
}

// Every field is filled first, with a different number for each kind of meeting (111, 222, 333,
// 444), so a mix-up between them would show in the checks after the reset.
TEST_F(SessionStateTest, ResetSessionForgetsThePassButKeepsWhatOutlivesIt) {
    LoginUserInfo user;
    user.IMId = L"13800000000";
    session.setLoginInfo(user);
    // An invented handle value that is only stored and compared.
    session.setMainWnd(reinterpret_cast<HWND>(0x1234));
    session.setCurrentMeetingInfo(Meeting(111, L"current"));
    session.setJoinMeetingInfo(Meeting(222, L"deferred"));
    ASSERT_TRUE(session.tryBeginPendingRequest(Meeting(333, L"pending")));
    AutoJoinParam link;
    link.Action = 0;
    link.MeetingNo = 444;
    session.setAutoJoinParam(link);
    session.setStoredData(L"page text");
    session.setInstallerPath(L"/tmp/installer");
    session.setTelephoneID(L"tel");
    session.setBrowserWindow(7, reinterpret_cast<HWND>(0x77));
    session.updateOptionFlags([](OptionFlags& options) { options.EnableCMR = true; });
    session.setFraudDetect(1);

    session.resetSession();

    EXPECT_EQ(session.getLoginInfo(), nullptr);
    EXPECT_EQ(session.getIMId(), L"");
    EXPECT_EQ(session.getMainWnd(), nullptr);
    EXPECT_FALSE(session.isMeetingInProgress());
    EXPECT_EQ(session.getCurrentMeetingInfo().MeetingNo, 0);
    EXPECT_EQ(session.getCurrentMeetingInfo().StartFlag, -1);
    EXPECT_EQ(session.getJoinMeetingInfo().MeetingId, L"");
    EXPECT_EQ(session.getAutoJoinParam().MeetingNo, -1);
    EXPECT_EQ(session.getStoredData(), L"");

    // The pending request outlives the reset along with the installer path, telephone id, browser
    // windows, options and fraud setting.
    EXPECT_TRUE(session.getJoinMeetingInfo2().Pending);
    EXPECT_EQ(session.getJoinMeetingInfo2().MeetingNo, 333);
    EXPECT_EQ(session.getInstallerPath(), L"/tmp/installer");
    EXPECT_EQ(session.getTelephoneID(), L"tel");
    EXPECT_EQ(session.getBrowserWindow(7), reinterpret_cast<HWND>(0x77));
    EXPECT_TRUE(session.getOptionFlags().EnableCMR);
    EXPECT_EQ(session.getFraudDetect(), 1);
    // The reset keeps browser windows and TearDown does not clear them, so the entry is taken out
    // by hand.
    session.removeBrowserWindow(7);
}

TEST_F(SessionStateTest, BrowserMapAnswersNullForUnknownAndRemovedIds) {
    EXPECT_EQ(session.getBrowserWindow(42), nullptr);
    session.setBrowserWindow(42, reinterpret_cast<HWND>(0x42));
    // Setting the same id again replaces the window instead of keeping the first.
    session.setBrowserWindow(42, reinterpret_cast<HWND>(0x43));
    EXPECT_EQ(session.getBrowserWindow(42), reinterpret_cast<HWND>(0x43));
    session.removeBrowserWindow(42);
    // Removing an id that is already gone is allowed and does nothing.
    session.removeBrowserWindow(42);
    EXPECT_EQ(session.getBrowserWindow(42), nullptr);
}

TEST_F(SessionStateTest, PublishedUserIsAnImmutableSnapshot) {
    LoginUserInfo user;
    user.UserName = L"before";
    session.setLoginInfo(user);
    // A caller may hold on to this pointer. setUserName publishes a new record instead of editing
    // the shared one, so the held record still says "before" while a new call returns "after".
    auto snapshot = session.getLoginInfo();
    session.setUserName(L"after");
    EXPECT_EQ(snapshot->UserName, L"before");
    EXPECT_EQ(session.getLoginInfo()->UserName, L"after");

    session.resetSession();
    session.setUserName(L"nobody");  // no user: nothing to change
    EXPECT_EQ(session.getLoginInfo(), nullptr);
}

TEST_F(SessionStateTest, APendingRequestRefusesASecondUntilReset) {
    EXPECT_TRUE(session.tryBeginPendingRequest(Meeting(1, L"a")));
    EXPECT_FALSE(session.tryBeginPendingRequest(Meeting(2, L"b")));
    // The refused call must leave the first request as it was.
    EXPECT_EQ(session.getJoinMeetingInfo2().MeetingNo, 1);

    // Taking returns the request and clears the slot in one call, after which a new request is
    // accepted.
    JoinMeetingInfo taken = session.takeJoinMeetingInfo2();
    EXPECT_EQ(taken.MeetingId, L"a");
    EXPECT_FALSE(session.getJoinMeetingInfo2().Pending);
    EXPECT_TRUE(session.tryBeginPendingRequest(Meeting(2, L"b")));
}

TEST_F(SessionStateTest, ConcurrentRequestsTakeExactlyOne) {
    constexpr int kThreads = 16;
    std::atomic<int> accepted{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // The threads wait here until all have been started, so that they reach the request at
            // nearly the same moment. Without this the first might finish before the last begins.
            while (!go.load())
                std::this_thread::yield();
            if (session.tryBeginPendingRequest(Meeting(100 + i, L"m" + std::to_wstring(i))))
                accepted.fetch_add(1);
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(accepted.load(), 1);
    JoinMeetingInfo winner = session.getJoinMeetingInfo2();
    EXPECT_TRUE(winner.Pending);
    // Number and id are both made from i, so thread 3 offers 103 and "m3". A winner whose parts do
    // not match would be a mix of two requests.
    EXPECT_EQ(winner.MeetingId, L"m" + std::to_wstring(winner.MeetingNo - 100));
}

TEST_F(SessionStateTest, ReadersNeverSeeATornRecord) {
    // Writers alternate two consistent users and meetings; readers check that what they
    // get belongs together.
    std::atomic<bool> stop{false};
    // The order matters below: elements 0 and 1 are the writers, the rest are readers.
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            // Adding w puts the two writers out of step: at i = 0 one writes the even user and the
            // other the odd one.
            for (int i = 0; !stop.load(); ++i) {
                LoginUserInfo user;
                user.UserId = (i + w) % 2 ? L"odd" : L"even";
                user.IMId = user.UserId;
                session.setLoginInfo(user);
                session.setCurrentMeetingInfo(Meeting((i + w) % 2 ? 1 : 2, (i + w) % 2 ? L"one" : L"two"));
                // Both fields change inside one update call, so a reader must see either both new
                // values or neither.
                session.updateSubtitleStyle([&](SubtitleStyle& style) {
                    style.meetingId = user.IMId == L"odd" ? "odd" : "even";
                    style.groupId = style.meetingId;
                });
            }
        });
    }
    std::atomic<int> mismatches{0};
    for (int r = 0; r < 4; ++r) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                // The pointer is fetched once and both fields are read from it; two separate calls
                // could return two different users. It may be null until a writer has published
                // the first one.
                if (auto user = session.getLoginInfo(); user && user->UserId != user->IMId)
                    mismatches.fetch_add(1);
                JoinMeetingInfo meeting = session.getCurrentMeetingInfo();
                // A number of 0, seen before the first write, matches neither check and is not
                // counted as a mismatch.
                if (meeting.MeetingNo == 1 && meeting.MeetingId != L"one")
                    mismatches.fetch_add(1);
                SubtitleStyle style = session.getSubtitleStyle();
                if (style.groupId != style.meetingId)
                    mismatches.fetch_add(1);
            }
        });
    }
    // Readers are joined first because they end by themselves. The writers run until stop is set,
    // so waiting for them earlier would never return, and stopping them earlier would leave the
    // readers nothing to race with.
    for (size_t i = 2; i < threads.size(); ++i)
        threads[i].join();
    stop = true;
    threads[0].join();
    threads[1].join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

namespace {

// Extraction throws when the text is not valid JSON, so a malformed page text fails the test at
// once.
Json::Value Parse(const std::wstring& text) {
    Json::Value value;
    std::istringstream in(WideToUtf8(text));
    in >> value;
    return value;
}

TEST(SessionJsonTest, PageTextsOfTheSignedInUser) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    session.resetSession();
    // Without a user the groups are still a valid empty array, whereas the other two texts are
    // empty strings and not JSON.
    EXPECT_EQ(session.getGroupsJson(), L"[]");
    EXPECT_EQ(session.getUserInfoJson(), L"");
    EXPECT_EQ(session.getLoginResultJson(), L"");

    LoginUserInfo user;
    user.Email = L"a@b.c";
    user.UserName = L"张三";
    user.UserId = L"u1";
    user.IsPersonal = true;
    session.setLoginInfo(user);
    EXPECT_EQ(session.getGroupsJson(), L"[]");

    Json::Value info = Parse(session.getUserInfoJson());
    EXPECT_EQ(info["UserName"].asString(), "张三");
    EXPECT_EQ(info["Email"].asString(), "a@b.c");
    EXPECT_EQ(info["UserId"].asString(), "u1");
    // The flag must be written as a number. asInt would also turn a JSON true into 1, so the type
    // is checked separately.
    EXPECT_TRUE(info["IsPersonal"].isInt());
    EXPECT_EQ(info["IsPersonal"].asInt(), 1);
    EXPECT_EQ(info["BindingPellum"].asInt(), 0);

    Json::Value result = Parse(session.getLoginResultJson());
    EXPECT_EQ(result["Code"].asInt(), 0);
    EXPECT_EQ(result["Message"].asString(), "Success");
    EXPECT_EQ(result["Data"]["UserName"].asString(), "张三");
    // Exactly three members: the login result carries a selection of the user's fields, not the
    // whole record.
    EXPECT_EQ(result["Data"].size(), 3u);

    user.Groups = {{L"g1", L"研发", L"north"}, {L"g2", L"Ops", L""}};
    session.setLoginInfo(user);
    Json::Value groups = Parse(session.getGroupsJson());
    // Stops the test on a wrong count, since the checks below index into the array.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]["Id"].asString(), "g1");
    EXPECT_EQ(groups[0]["Name"].asString(), "研发");
    EXPECT_EQ(groups[0]["AreaBelong"].asString(), "north");
    EXPECT_EQ(groups[1]["Name"].asString(), "Ops");
    session.resetSession();
}

}  // namespace
