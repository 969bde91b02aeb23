// IM notices with windows of their own: the meeting check-in prompt (opened, replaced only by
// a check-in as new or newer, closed by its own end), the service's request for the client's
// logs, and the pause of the account's multimedia use.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/LogUploadEndpoint.h"
#include "ui/ImChannelFixture.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;

// Each test signs in a main window, delivers notices and follows the windows they open. Check-in
// prompts stand beside the main window and are looked up by class, while confirmations and the
// ringing are modal and answered by WhenModal handlers, which must be set before the delivery that
// opens the dialog. CheckIn supplies a notice that starts now and ends 90 s later, both in
// milliseconds; mode 0 gives the plain prompt and mode 1 the timed one. Its order number decides
// whether a later notice replaces or closes the prompt shown.
Json::Value CheckIn(int action, int orderNum, int mode = 0, const std::string& meetingId = "m-1") {
    Json::Value message;
    message["Action"] = action;
    message["SendTime"] = SendTime(0);
    message["MeetingId"] = meetingId;
    message["MeetingNo"] = static_cast<Json::Int64>(81234567890);
    message["StartSignInTime"] = static_cast<Json::Int64>(std::time(nullptr)) * 1000;
    message["EndSignInTime"] = static_cast<Json::Int64>(std::time(nullptr) + 90) * 1000;
    message["Mode"] = mode;
    message["OrderNum"] = orderNum;
    return message;
}

class ImNoticesTest : public ImChannelTest {
protected:
    // Looks the prompt up afresh at every call and gives null when none is open, so tests can
    // compare the handles before and after a delivery.
    static HWND Prompt(MainSession& main) { return main.driver.Find(L"CSignInToPromptWnd").Handle(); }
};

TEST_F(ImNoticesTest, ACheckInPromptIsReplacedOnlyByACheckInAsNewAndClosedByItsOwnEnd) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        // Outside a meeting, and for another meeting, nothing opens.
        Deliver(main, CheckIn(34, 3));
        Settle(main);
        EXPECT_EQ(Prompt(main), nullptr);
        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        // The window is in m-1 now, so only the foreign meeting id can keep this prompt from
        // opening.
        Deliver(main, CheckIn(34, 3, 0, "m-2"));
        Settle(main);
        EXPECT_EQ(Prompt(main), nullptr);

        Deliver(main, CheckIn(34, 3));
        ASSERT_TRUE(main.Until([&] { return Prompt(main) != nullptr; }));
        UiWindow first = main.driver.Find(L"CSignInToPromptWnd");
        EXPECT_EQ(first.Title(), L"签到");
        EXPECT_NE(first.ExStyle() & WS_EX_TOPMOST, 0u);
        // Without a time limit: the plain prompt.
        EXPECT_TRUE(first.IsControlVisible(L"sign_in_panel"));
        EXPECT_FALSE(first.IsControlVisible(L"sign_in_timing_panel"));

        // The prompt open at the start has number 3. Number 2 is older and ignored, an equal 3 and
        // a newer 4 each replace it, the end of 3 no longer fits the open 4, and the end of 4
        // closes it. Each step builds on the one before, so their order matters.
        const struct {
            int action;
            int orderNum;
            bool replaced;  // a new prompt stands in its place
            bool open;
        } steps[] = {
            {34, 2, false, true}, {34, 3, true, true},   {34, 4, true, true},
            {35, 3, false, true}, {35, 4, false, false},
        };
        for (const auto& step : steps) {
            const HWND before = Prompt(main);
            Deliver(main, CheckIn(step.action, step.orderNum));
            Settle(main);
            const HWND after = Prompt(main);
            EXPECT_EQ(after != nullptr, step.open) << step.action << " " << step.orderNum;
            // A replacement is recognised by a different handle. With no prompt left, the
            // comparison would only be against null and say nothing about replacing.
            if (step.open) {
                EXPECT_EQ(after != before, step.replaced) << step.action << " " << step.orderNum;
            }
            // Counts all prompts, since the lookup of a single one would not reveal an old prompt
            // left open beside the new.
            EXPECT_EQ(main.driver.FindAll(L"CSignInToPromptWnd").size(), step.open ? 1u : 0u);
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(ImNoticesTest, ATimedCheckInCountsDownToItsEndAndOneAlreadyOverOpensNothing) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        Json::Value over = CheckIn(34, 1, 1);
        // An end 5 s in the past, in milliseconds like the value it replaces. The start stays at
        // now, so only the end rules the prompt out.
        over["EndSignInTime"] = static_cast<Json::Int64>(std::time(nullptr) - 5) * 1000;
        Deliver(main, over);
        Settle(main);
        EXPECT_EQ(Prompt(main), nullptr);

        Deliver(main, CheckIn(34, 2, 1));
        ASSERT_TRUE(main.Until([&] { return Prompt(main) != nullptr; }));
        UiWindow prompt = main.driver.Find(L"CSignInToPromptWnd");
        EXPECT_TRUE(prompt.IsControlVisible(L"sign_in_timing_panel"));
        // 90 s (89 when the second turned on the way).
        const std::wstring minutes = prompt.Text(L"minute_label");
        const std::wstring seconds = prompt.Text(L"second_label");
        // 90 s are shown as one full minute and the remaining 30 s, each in its own label and
        // padded to two digits.
        EXPECT_EQ(minutes, L"01");
        EXPECT_TRUE(seconds == L"30" || seconds == L"29") << seconds;
        main.Close(CLOSE_CODE_QUIT);
    });
    EXPECT_NE(LogText().find("The signature end time is earlier than the current time!"), std::string::npos);
}

// Sends three requests in all: one is declined, one is displaced while its question is open, and
// one is confirmed. Only the last may upload.
TEST_F(ImNoticesTest, TheLogRequestAsksFirstAndUploadsOnlyWhenConfirmed) {
    testsupport::LogUploadEndpoint logs(service_);
    const auto folder = home_.Data() / "OrsenTest" / "logs";
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Settle(main);
        // Gives the upload a file with a known name; the archive is later expected to hold this
        // one and nothing else.
        std::ofstream(folder / "20261201.log") << "an earlier run\n";
        Json::Value request;
        request["Action"] = 38;
        request["Mobile"] = "13800000000";
        request["Guid"] = "req-1";

        // Declined: nothing goes.
        std::wstring text;
        // The handler must be in place before DeliverNow, because the question is asked and
        // answered within that call; the text is checked directly after it.
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& confirm) {
            text = confirm.Text(L"logout_tips");
            EXPECT_EQ(confirm.Text(L"accept_btn"), L"确认上传");
            EXPECT_EQ(confirm.Text(L"cancel_btn"), L"暂不上传");
            EXPECT_TRUE(confirm.Click(L"cancel_btn"));
        });
        DeliverNow(main, request);
        EXPECT_EQ(text, L"Halvo需要上传日志帮助您排查故障");
        Settle(main);
        EXPECT_TRUE(logs.Uploads(testsupport::LogUploadEndpoint::kOnDemandPath).empty());

        // A second request while the first asks: the first goes, the second asks and is confirmed.
        HWND firstConfirm = nullptr;
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& confirm) {
            firstConfirm = confirm.Handle();
            // Set from within the first handler, so it catches the next question and not the one
            // now open. By the time it runs, the first window must be gone already, which the
            // handle saved above lets it check.
            main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& second) {
                EXPECT_FALSE(IsWindow(firstConfirm));
                EXPECT_TRUE(second.Click(L"accept_btn"));
            });
            // A copy with its own Guid, so that the upload can be traced to the second request;
            // the first keeps req-1.
            Json::Value again = request;
            again["Guid"] = "req-2";
            DeliverNow(main, again);
        });
        DeliverNow(main, request);
        ASSERT_TRUE(logs.WaitForUploads(1));
        // One upload has arrived; settling gives a wrong second one, for the displaced request,
        // time to show up before the count.
        Settle(main);
        main.Close(CLOSE_CODE_QUIT);
    });
    const auto uploads = logs.Uploads(testsupport::LogUploadEndpoint::kOnDemandPath);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Field("mobile"), "13800000000");
    // req-2 proves that the confirmed request was served and not the displaced one.
    EXPECT_EQ(uploads[0].Field("Guid"), "req-2");
    EXPECT_EQ(uploads[0].archivedNames, std::vector<std::string>{"20261201.log"});
}

TEST_F(ImNoticesTest, ASignInElsewhereWhileTheLogQuestionIsOpenEndsTheWindowCleanly) {
    ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        Json::Value request;
        request["Action"] = 38;
        request["Mobile"] = "13800000000";
        request["Guid"] = "req-1";
        // The handler presses no button. The question has to disappear because the sign-in ends,
        // and DeliverNow has to return although nobody answered.
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow&) {
            InPage(main, testsupport::ImPageEndpoint::Event("onIMDisconnect"));
        });
        DeliverNow(main, request);
        EXPECT_TRUE(main.Until([&] { return !IsWindow(main.Handle()); }, 20s));
    });
    // A single entry: the open question neither changes the close code nor leads to a second
    // close.
    EXPECT_EQ(run.mainCloseCodes, std::vector<int>{CLOSE_CODE_SIGNED_IN_ELSEWHERE});
}

// Goes through the pause in three situations in one window: for another user, for this account in
// a meeting, and for this account while an invitation rings. The message is reused, and only its
// UserId changes on the way.
TEST_F(ImNoticesTest, APauseOutsideAMeetingEndsTheRingingAndTheSignInOnlyForThisAccount) {
    std::wstring notice;
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(ImLoggedIn(main));
        auto& session = gdata::GlobalData::getInstance();
        // Another user's pause changes nothing here.
        Json::Value pause;
        pause["Action"] = 33;
        pause["UserId"] = "u-2";
        pause["Pause"] = true;
        Deliver(main, pause);
        Settle(main);
        EXPECT_FALSE(session.getLoginInfo()->MultimediaPaused);
        // Besides the flag, no dialog may be open: a notice shown for someone else's pause would
        // be a mistake even with the flag untouched.
        EXPECT_EQ(main.driver.Find(L"ConfirmWnd").Handle(), nullptr);

        // During a meeting only the flag changes.
        ASSERT_TRUE(InMeetingAs(main, L"m-1"));
        pause["UserId"] = "u-1";
        Deliver(main, pause);
        // Waiting for the flag proves that the message was handled, so the missing dialog below
        // means that none was shown, not that it was still to come.
        ASSERT_TRUE(main.Until([&] { return session.getLoginInfo()->MultimediaPaused; }));
        Settle(main);
        EXPECT_EQ(main.driver.Find(L"ConfirmWnd").Handle(), nullptr);
        // Lifted before the meeting ends, which would otherwise show the pause notice.
        session.updateLoginInfo([](LoginUserInfo& user) { user.MultimediaPaused = false; });
        HLVSDK::testing::RaiseMeetingStatus(7);
        // The engine's change of status has to reach the window first; the stored meeting is
        // cleared only once the window no longer counts as being in a meeting.
        ASSERT_TRUE(main.Until([&] { return !session.getMeetingServiceMgr()->IsInMeeting(false); }));
        session.resetCurrentMeetingInfo();

        // Outside one, while an invitation rings: the ringing ends, then the notice.
        Json::Value invitation;
        invitation["Action"] = 0;
        invitation["MeetingId"] = "m-9";
        invitation["MeetingNo"] = 9;
        // Delivers the pause while the ringing is open and waits inside the handler for that
        // window to go. The notice's acceptance is arranged before the pause is sent, since the
        // notice follows the end of the ringing.
        main.driver.WhenModal(L"HLV_RingWnd", [&](UiWindow& ring) {
            main.AcceptNextNotice(notice);
            Deliver(main, pause);
            EXPECT_TRUE(main.Until([&] { return !IsWindow(ring.Handle()); }));
        });
        Deliver(main, invitation);
        // The ringing and what it leads to happen while the body waits.
        EXPECT_TRUE(main.Until([&] { return !IsWindow(main.Handle()); }, 20s));
    });
    EXPECT_EQ(notice, L"视频会议功能已被暂停使用，无法开始会议！");
    EXPECT_EQ(run.mainCloseCodes, std::vector<int>{CLOSE_CODE_RELOGIN});
    // The pause also forgets the stored user, so the log-out goes further than closing the window.
    EXPECT_TRUE(StoredLocalUser().empty());
}

}  // namespace
}  // namespace uitest
