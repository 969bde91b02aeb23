// The meeting's notifications to the backend against the test service over HTTPS: each body,
// which of them a missing user, an invalid meeting record, the end-meeting choice or the fraud
// switch hold back, and the reply codes that reach a window standing in for the main window
// (4005 and 4006: the session is gone; 4021: a fraud warning with its text).

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalData.h"
#include "core/LoginUserInfo.h"
#include "core/SessionRecords.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "net/BusinessLogic.h"
#include "net/ClientServicesHome.h"
#include "net/HttpRequest.h"
#include "support/TestService.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/testing/Pump.h"

namespace {

using testsupport::RecordedRequest;
using testsupport::Reply;
using testsupport::TestService;
using win32::testing::PumpUntil;

// The fixture signs a user in, and the tests call notifications on the shared business object,
// wait for the request workers to go idle and pump the window messages before they look at what
// the service recorded and what the window received. The session, the end-meeting choice and the
// fraud switch are process-wide, so values left behind would change the next test. Replies have to
// be registered before the call that needs them, and a message posted by a worker shows up in
// g_posted only after a pump.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);

// One message as the window procedure saw it. The text is a copy, because the string behind lParam
// is gone once the procedure returns.
struct Posted {
    UINT message;
    WPARAM wParam;
    std::wstring text;
};
// At file scope because a window procedure is a plain function and has no fixture to write to.
// Tests that send several notifications clear it in between, so that a count belongs to one of
// them.
std::vector<Posted> g_posted;

// Records the two messages under test; the rest go to DefWindowProcW, as a window procedure must
// do with what it does not handle.
LRESULT CALLBACK MainWindowStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_UI_ACCOUNT_EXPIRED) {
        g_posted.push_back({message, wParam, L""});
        return 0;
    }
    if (message == WM_UI_FRAUD_DETECT) {
        // The sender gives up a heap string through lParam and the receiver deletes it, here when
        // the unique_ptr leaves scope. The pointer is dereferenced unchecked, so a warning without
        // text has to arrive as an empty string, not as null.
        std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
        g_posted.push_back({message, wParam, *text});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value; a body
// that does not parse is reported with its raw text and the caller's checks still run.
Json::Value Body(const RecordedRequest& request) {
    Json::Value body;
    EXPECT_TRUE(Json::Reader().parse(request.body, body)) << request.body;
    return body;
}

class BackendNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The client finds the service through the settings, so this test's port must be there
        // before a notification goes out.
        nettest::PointEndpointsAt({{"ApiHost", service_.Port()}});
        // A plain success for each POST path, for tests that look only at the request. Tests that
        // need another reply register it for their own path later.
        service_.On("POST", "*", Reply::Json(R"({"Code":0})"));
        WNDCLASSEXW form;
        form.lpfnWndProc = MainWindowStandIn;
        form.lpszClassName = L"HLVMainStandIn";
        RegisterClassExW(&form);
        window_ =
            CreateWindowExW(0, L"HLVMainStandIn", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window_);
        // The expiry and fraud messages are posted to the handle held by the session; with none
        // set, g_posted would stay empty.
        session().setMainWnd(window_);
        g_posted.clear();
        SignIn(false);
        // A valid record with a different value in each field, so that two fields swapped in a
        // body fail a check. The non-ASCII id and the slash and equals signs also exercise the
        // text conversion.
        meeting_.MeetingId = L"会议-7";
        meeting_.MeetingUUId = L"uuid/7==";
        // Above 4294967295, so a number cut to 32 bits on its way into the body would be noticed.
        meeting_.MeetingNo = 8800123456;
        meeting_.MeetingType = 2;
        meeting_.MeetingFrom = 3;
        meeting_.SelfUserId = 16778240;
        meeting_.ReplyTo = "im-reply-9";
    }
    // The order matters: a running worker may still read the session or post to the window, so the
    // workers finish first, then the pump delivers what they posted and the strings are freed, and
    // only then are the session and the window taken away.
    void TearDown() override {
        ASSERT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
        win32::testing::PumpPending();
        session().resetSession();
        session().setFraudDetect(0);
        // Left at 1, the choice would let a meeting end through in a later test that expects it to
        // be held back.
        CBusinessLogic::GetInstance().SetEndMeetingPending(0);
        DestroyWindow(window_);
    }

    static gdata::GlobalData& session() { return gdata::GlobalData::getInstance(); }
    static CBusinessLogic& logic() { return CBusinessLogic::GetInstance(); }

    // Replaces the whole user record. Only the personal flag varies, which decides together with
    // the fraud switch whether a report is sent.
    static void SignIn(bool personal) {
        LoginUserInfo user;
        user.UserId = L"user-1";
        user.IMId = L"im-1";
        user.Token = L"token-xyz";
        user.IsPersonal = personal;
        session().setLoginInfo(user);
    }

    // Waits for the notifications' worker threads and then for what they posted.
    std::vector<RecordedRequest> Settle() {
        // Pumping before the workers are idle could miss a message that one of them posts a moment
        // later.
        EXPECT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(20)));
        win32::testing::PumpPending();
        return service_.Requests();
    }

    // As a member it is created before SetUp and destroyed after TearDown, so it can still answer
    // while TearDown waits for the last requests.
    TestService service_{TestService::Https};
    HWND window_ = nullptr;
    JoinMeetingInfo meeting_;
};

TEST_F(BackendNotificationsTest, MeetingStatusChangeSendsTheRecordAndTheStatusAsGiven) {
    // Lower bound for TS. With the upper bound taken after the reply it also shows that TS counts
    // seconds: a value in milliseconds would be far too large.
    const auto before = static_cast<Json::Int64>(std::time(nullptr));
    logic().NotifyCAPIMeetingStatusChange(meeting_, 11);
    std::vector<RecordedRequest> requests = Settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v22/message/meetingStatusChange");
    EXPECT_EQ(requests[0].Header("v-token"), "token-xyz");
    Json::Value body = Body(requests[0]);
    EXPECT_EQ(body["MeetingId"], "会议-7");
    EXPECT_EQ(body["MeetingUUId"], "uuid/7==");
    EXPECT_EQ(body["MeetingNo"].asInt64(), 8800123456);
    EXPECT_EQ(body["MeetingType"], 2);
    EXPECT_EQ(body["Status"], 11) << "the main window maps 11 to 3; this sends what it is given";
    EXPECT_EQ(body["TMUserId"].asUInt(), 16778240u);
    EXPECT_EQ(body["MeetingFrom"], 3);
    EXPECT_GE(body["TS"].asInt64(), before);
    EXPECT_LE(body["TS"].asInt64(), static_cast<Json::Int64>(std::time(nullptr)));
    // The eight members checked above are the whole body; ReplyTo, though set in the record, is
    // not among them.
    EXPECT_EQ(body.size(), 8u);
    EXPECT_TRUE(g_posted.empty()) << "Code 0 posts nothing";
}

// Each of the four calls breaks a single condition, so one empty result at the end covers them
// all.
TEST_F(BackendNotificationsTest, AnInvalidRecordOrNoUserSendsNoStatus) {
    // Both zero and a negative number must hold the notification back, so testing for non-zero
    // would not be enough.
    for (int64_t number : {int64_t{0}, int64_t{-1}}) {
        JoinMeetingInfo invalid = meeting_;
        invalid.MeetingNo = number;
        logic().NotifyCAPIMeetingStatusChange(invalid, 3);
    }
    JoinMeetingInfo noId = meeting_;
    noId.MeetingId.clear();
    logic().NotifyCAPIMeetingStatusChange(noId, 3);
    session().resetSession();  // nobody signed in
    logic().NotifyCAPIMeetingStatusChange(meeting_, 3);
    EXPECT_TRUE(Settle().empty());
}

TEST_F(BackendNotificationsTest, ASessionThatIsNoLongerValidReachesTheMainWindow) {
    struct Case {
        const char* reply;
        int status;
        bool posted;
    };
    // Only 4005 and 4006 as numbers count. The last row carries 4005 in a reply with status 500,
    // and a failed request passes no body on, so nothing is posted.
    const Case cases[] = {
        {R"({"Code":4005,"Message":"invalid"})", 200, true},
        {R"({"Code":4006})", 200, true},
        {R"({"Code":4007})", 200, false},
        {R"({"Code":"4005"})", 200, false},  // of the wrong type: logged, ignored
        {R"({"Code":4005})", 500, false},
    };
    for (const Case& c : cases) {
        // A message left from the row with 4006 would make 4007 look as if it had been posted too.
        g_posted.clear();
        service_.On("POST", "/v22/message/meetingStatusChange", Reply::Json(c.reply, c.status));
        logic().NotifyCAPIMeetingStatusChange(meeting_, 3);
        Settle();
        ASSERT_EQ(g_posted.size(), c.posted ? 1u : 0u) << c.reply << " " << c.status;
        if (c.posted) {
            EXPECT_EQ(g_posted[0].message, WM_UI_ACCOUNT_EXPIRED);
        }
    }
}

// The sending call uses the choice up. Of three calls the first finds 0 and sends nothing, the
// second finds 1 and sends, and the third is held back again, which leaves one request.
TEST_F(BackendNotificationsTest, TheEndIsReportedOncePerChoiceOfTheHost) {
    logic().NotifyCAPIMeetingEnd(L"m-1");  // ended some other way
    EXPECT_TRUE(Settle().empty());
    logic().SetEndMeetingPending(1);
    logic().NotifyCAPIMeetingEnd(L"m-1");
    logic().NotifyCAPIMeetingEnd(L"m-1");
    std::vector<RecordedRequest> requests = Settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v22/meeting/end");
    Json::Value body = Body(requests[0]);
    EXPECT_EQ(body["MeetingId"], "m-1");
    EXPECT_EQ(body.size(), 1u);
}

TEST_F(BackendNotificationsTest, TheInvitationAnswerWaitsForItsReply) {
    service_.On("POST", "/v22/message/inviteAnswer", Reply::Json(R"({"Code":4006})"));
    logic().NotifyCAPIInviteAnswer(meeting_);
    // There is deliberately no Settle before this check: the count is 1 at this point only if the
    // call itself waited for the request.
    ASSERT_EQ(service_.RequestCount(), 1u) << "sent before the call returned";
    Json::Value body = Body(service_.Requests()[0]);
    EXPECT_EQ(body["MeetingId"], "会议-7");
    EXPECT_EQ(body["MeetingUUId"], "uuid/7==");
    EXPECT_EQ(body["MeetingNo"].asInt64(), 8800123456);
    EXPECT_EQ(body["Action"], 1);
    EXPECT_EQ(body["ReplyTo"], "im-reply-9");
    EXPECT_TRUE(body["TS"].isIntegral());
    EXPECT_EQ(body.size(), 6u);
    // The request is over, but its message is only posted and needs a pump. The result is asserted
    // because g_posted[0] must not be read from an empty list.
    ASSERT_TRUE(PumpUntil([] { return !g_posted.empty(); }));
    EXPECT_EQ(g_posted[0].message, WM_UI_ACCOUNT_EXPIRED);

    g_posted.clear();
    service_.On("POST", "/v22/message/inviteAnswer", Reply::Status(502));
    logic().NotifyCAPIInviteAnswer(meeting_);  // a failed request has no Code
    Settle();
    EXPECT_TRUE(g_posted.empty());
}

TEST_F(BackendNotificationsTest, AGuestBecomingAnAttendeeCarriesTheUserAndRole) {
    logic().NotifyCAPIGuestToAudience(L"m-3", 1);
    std::vector<RecordedRequest> requests = Settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v22/webinar/guestToAudience");
    Json::Value body = Body(requests[0]);
    EXPECT_EQ(body["MeetingId"], "m-3");
    EXPECT_EQ(body["Token"], "token-xyz");
    // UserRole is an object whose own member of the same name carries the second argument, next to
    // the id of the signed-in user.
    EXPECT_EQ(body["UserRole"]["Id"], "user-1");
    EXPECT_EQ(body["UserRole"]["UserRole"], 1);
}

TEST_F(BackendNotificationsTest, TheFraudSwitchChoosesWhoIsReported) {
    struct Case {
        int fraudSwitch;
        bool personal;
        bool inMeeting;
        bool sent;
    };
    // Switch 1 reports personal users, 2 the others and 3 both, and only during a meeting. Other
    // values report nobody: -1 has both low bits set, so a bare bit test would wrongly send in the
    // last row.
    const Case cases[] = {
        {0, true, true, false}, {1, true, true, true},    {1, false, true, false}, {2, false, true, true},
        {2, true, true, false}, {3, true, true, true},    {3, false, true, true},  {3, true, false, false},
        {4, true, true, false}, {-1, false, true, false},
    };
    for (const Case& c : cases) {
        service_.ClearRequests();
        // The session lasts from row to row, so each row sets the switch, the user and the meeting
        // again and removes the meeting where it wants none.
        session().setFraudDetect(c.fraudSwitch);
        SignIn(c.personal);
        if (c.inMeeting)
            session().setCurrentMeetingInfo(meeting_);
        else
            session().resetCurrentMeetingInfo();
        logic().NotifyCAPIFraudDetect();
        std::vector<RecordedRequest> requests = Settle();
        ASSERT_EQ(requests.size(), c.sent ? 1u : 0u)
            << "switch " << c.fraudSwitch << " personal " << c.personal << " meeting " << c.inMeeting;
        if (c.sent) {
            EXPECT_EQ(requests[0].path, "/v22/user/fraudDetect");
            Json::Value body = Body(requests[0]);
            EXPECT_EQ(body["MeetingId"], "会议-7");
            EXPECT_EQ(body["MeetingNo"].asInt64(), 8800123456);
            EXPECT_EQ(body.size(), 2u);
        }
    }
    session().resetSession();
    session().setFraudDetect(3);
    logic().NotifyCAPIFraudDetect();
    service_.ClearRequests();
    EXPECT_TRUE(Settle().empty()) << "nobody signed in";
}

TEST_F(BackendNotificationsTest, AFraudWarningReachesTheMainWindowWithItsText) {
    session().setFraudDetect(3);
    session().setCurrentMeetingInfo(meeting_);
    struct Case {
        const char* reply;
        bool posted;
        std::wstring text;
    };
    // The code alone decides whether a warning is posted. A missing, empty or non-string Message
    // changes only the text, which is then empty.
    const Case cases[] = {
        {R"({"Code":4021,"Message":"请勿共享敏感内容"})", true, L"请勿共享敏感内容"},
        {R"({"Code":4021,"Message":""})", true, L""},
        {R"({"Code":4021})", true, L""},
        {R"({"Code":4021,"Message":{"nested":1}})", true, L""},  // unreadable: an empty warning
        {R"({"Code":0,"Message":"fine"})", false, L""},
    };
    for (const Case& c : cases) {
        g_posted.clear();
        service_.On("POST", "/v22/user/fraudDetect", Reply::Json(c.reply));
        logic().NotifyCAPIFraudDetect();
        Settle();
        ASSERT_EQ(g_posted.size(), c.posted ? 1u : 0u) << c.reply;
        if (c.posted) {
            EXPECT_EQ(g_posted[0].message, WM_UI_FRAUD_DETECT);
            EXPECT_EQ(g_posted[0].wParam, 0u);
            EXPECT_EQ(g_posted[0].text, c.text) << c.reply;
        }
    }

    // Without a main window the warning is dropped (and freed) on the worker thread.
    g_posted.clear();
    // Only the session forgets the window; window_ keeps the handle, so TearDown can still destroy
    // it.
    session().setMainWnd(nullptr);
    service_.On("POST", "/v22/user/fraudDetect", Reply::Json(R"({"Code":4021,"Message":"x"})"));
    logic().NotifyCAPIFraudDetect();
    // Five requests from the table, which never clears the record, and one from the call without a
    // window: the report is still sent, only its warning goes nowhere.
    EXPECT_EQ(Settle().size(), 6u);
    EXPECT_TRUE(g_posted.empty());
}

TEST_F(BackendNotificationsTest, IgnoringTheWarningNeedsAMeetingInProgress) {
    logic().NotifyCAPIIgnoreFraudDetect();
    EXPECT_TRUE(Settle().empty());
    session().setCurrentMeetingInfo(meeting_);
    logic().NotifyCAPIIgnoreFraudDetect();
    std::vector<RecordedRequest> requests = Settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v22/user/ignoreFraudDetect");
    Json::Value body = Body(requests[0]);
    EXPECT_EQ(body["MeetingId"], "会议-7");
    EXPECT_EQ(body["MeetingNo"].asInt64(), 8800123456);

    session().resetSession();
    // Set again after the reset, so that the missing user is the only reason left for sending
    // nothing.
    session().setCurrentMeetingInfo(meeting_);
    service_.ClearRequests();
    logic().NotifyCAPIIgnoreFraudDetect();
    EXPECT_TRUE(Settle().empty()) << "nobody signed in";
}

// All other conditions are met: a valid record, a pending end, switch 3 and a meeting in progress.
// Only the missing user can hold back the six calls.
TEST_F(BackendNotificationsTest, WithoutAUserNothingIsSent) {
    session().resetSession();
    session().setCurrentMeetingInfo(meeting_);
    session().setFraudDetect(3);
    logic().SetEndMeetingPending(1);
    logic().NotifyCAPIMeetingStatusChange(meeting_, 3);
    logic().NotifyCAPIMeetingEnd(L"m-1");
    logic().NotifyCAPIInviteAnswer(meeting_);
    logic().NotifyCAPIGuestToAudience(L"m-1", 0);
    logic().NotifyCAPIFraudDetect();
    logic().NotifyCAPIIgnoreFraudDetect();
    EXPECT_TRUE(Settle().empty());
}

}  // namespace
