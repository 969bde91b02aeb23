// The meeting-password window of a launch link against the test service's join endpoint: the
// main window's first, password-less request, every answer the backend may give, the window
// the main window shows for a password, and the guards and typing rules.
#include <gtest/gtest.h>

#include <json/reader.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/GlobalData.h"
#include "core/Text.h"
#include "duilib/Edit.h"
#include "net/ClientServicesHome.h"
#include "net/HttpRequest.h"
#include "support/TestService.h"
#include "ui/DialogFrameFixture.h"
#include "ui/DialogLanguage.h"
#include "ui/MainWindowProbe.h"
#include "ui/dialogs/MeetingPasswordWnd.h"
#include "ui/dialogs/WndCloseCode.h"

namespace {

// Initialising this constant registers the environment before main runs, which is when gtest needs
// it; gtest then owns the object, so nothing here deletes it. The texts expected below are the
// Chinese ones and depend on it.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::Chinese));

using DuiLib::testing::UiWindow;
using testsupport::Reply;
using uitest::ReceivedMessage;
using namespace std::chrono_literals;

// Larger than 32 bits can hold (4294967295 at most), so a number cut short on its way from the
// link to the request body or the session record would fail the comparisons.
constexpr int64_t kLinkMeeting = 98765432109;
constexpr const char* kJoinPath = "/v22/meeting/JoinMeeting";

// jsoncpp's stream operator throws on malformed text, so a body that is not JSON ends the test
// with an exception instead of reading as an empty value.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    in >> value;
    return value;
}

// The backend's join answer: a Code and, for 0 and 6017, the meeting.
std::string Answer(int code, int status = 1, int meetingType = 1, bool owner = false,
                   const std::string& message = "") {
    // Data is filled in whatever the code is. The defaults describe a running meeting of type 1
    // that belongs to someone else; in the cases below status 0 is not started, 1 running and 3
    // ended.
    Json::Value reply;
    reply["Code"] = code;
    reply["Message"] = message;
    Json::Value data;
    data["Id"] = "m-77";
    // SignIn uses the id u-1, so this choice decides whether the signed-in user owns the meeting
    // and so what IsOwner becomes in the session's record.
    data["OwnerId"] = owner ? "u-1" : "u-2";
    data["MeetingType"] = meetingType;
    data["Status"] = status;
    data["Password"] = "";
    data["MuteAudioJoin"] = true;
    data["SubtitleAndSummary"]["OpenSubtitle"] = true;
    data["SubtitleAndSummary"]["IMGroupId"] = "g-9";
    reply["Data"] = data;
    return JsonToString(reply);
}

// Runs the password window against a local HTTPS service and a real main window that records the
// messages posted to it. A test queues answers with Script, sends a request through the dialog,
// calls Settle, then compares the recorded messages, the request bodies and the session's records.
class MeetingPassword : public uitest::DialogFrameTest {
protected:
    // The CA file has to be installed before the first request, or the client would not accept the
    // service's test certificate. The signed-in user and the link are set here because the dialog
    // sends nothing without them.
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        nettest::PointEndpointsAt({{"ApiHost", service_.Port()}});
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
        service_.On("POST", kJoinPath, [this](const testsupport::RecordedRequest&) {
            std::lock_guard<std::mutex> lock(mutex_);
            // With the script used up, the reply is a type 1 meeting that has not started. The
            // case table below shows that this answer posts no message, so an unscripted request
            // adds nothing to the recorded list.
            if (answers_.empty())
                return Reply::Json(Answer(0, 0));
            Reply next = answers_.front();
            answers_.erase(answers_.begin());
            return next;
        });
        SignIn(false);
        AutoJoinParam link;
        link.Action = 0;
        link.MeetingNo = kLinkMeeting;
        gdata::GlobalData::getInstance().setAutoJoinParam(link);
        ASSERT_TRUE(main_.Open(nullptr, RECT{100, 100, 1100, 800}));
    }
    void TearDown() override {
        // Requests finish first and their posts are pumped next, while the main window still
        // exists to receive them. Then a modal action still pending means that a window a test
        // waited for did not appear. The session is a singleton, so it is reset last to keep its
        // records out of the next test.
        EXPECT_TRUE(net::WaitForIdleRequests(30s));
        driver_.Pump();
        EXPECT_EQ(driver_.PendingActions(), 0u);
        DestroyWindow(main_.GetHWND());
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        session.resetSession();
        session.resetJoinMeetingInfo2();
        uitest::DialogFrameTest::TearDown();
    }

    // Replaces the whole login record, so a test may call it again halfway through to switch the
    // paused state. The token tok-7 is the value expected later in both the request header and the
    // body.
    static void SignIn(bool paused) {
        LoginUserInfo user;
        user.UserId = L"u-1";
        user.Token = L"tok-7";
        user.MultimediaPaused = paused;
        gdata::GlobalData::getInstance().setLoginInfo(user);
    }
    // Replaces the list rather than adding to it, so answers left from an earlier script are
    // dropped. The handler takes one from the front per request, under the same lock.
    void Script(std::vector<Reply> answers) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_ = std::move(answers);
    }
    // Waits until the requests so far are answered and their posts handled.
    void Settle() {
        // The wait comes before the pump: pumping first would miss whatever a reply posts after
        // the pump has returned.
        EXPECT_TRUE(net::WaitForIdleRequests(30s));
        driver_.Pump();
    }
    // Needs at least one recorded request, since it takes the last element of the list without
    // checking for an empty one.
    Json::Value LastBody() const { return Parse(service_.Requests().back().body); }

    testsupport::TestService service_{testsupport::TestService::Https};
    uitest::MainWindowProbe main_;
    std::mutex mutex_;
    std::vector<Reply> answers_;
};

// ---- The main window's first request: no window exists yet --------------------------------

TEST_F(MeetingPassword, EveryAnswerToTheFirstRequestBecomesItsAction) {
    // Each case pairs one backend answer with the meeting state and the exact messages expected.
    // The state matters: an ended meeting, Answer(0, 3), gives WM_UI_TOAST when idle but
    // WM_SHOW_ERROR_TEXT with another text in a meeting, while a not-started type 1 meeting posts
    // nothing.
    struct Case {
        const char* what;
        std::string answer;
        bool inMeeting;
        std::vector<UINT> posted;
        std::wstring text;  // of the first post, when it carries one
        // For WM_UI_LINK_ADVANCE_MEETING this tells the two states apart: 0 when idle, 1 when in a
        // meeting.
        LPARAM lParam;      // of the first post
    } cases[] = {
        {"ended, idle", Answer(0, 3), false, {WM_UI_TOAST}, L"会议已结束", 3000},
        {"ended, in a meeting", Answer(0, 3), true, {WM_SHOW_ERROR_TEXT}, L"连接会议已结束", 3000},
        {"running, idle", Answer(0, 1), false, {WM_JOIN_MEETING}, L"", 0},
        {"running, in a meeting", Answer(0, 1), true, {WM_UI_ALREADY_IN_MEETING}, L"", 0},
        {"webinar not started, idle", Answer(0, 0, 2), false, {WM_JOIN_MEETING}, L"", 0},
        {"not started", Answer(0, 0, 1), false, {}, L"", 0},
        {"6004", Answer(6004), false, {WM_UI_TOAST}, L"会议不存在", 3000},
        {"6013, idle", Answer(6013), false, {WM_UI_TOAST}, L"会议已结束", 3000},
        {"6013, in a meeting", Answer(6013), true, {WM_SHOW_ERROR_TEXT}, L"连接会议已结束", 3000},
        {"6017, owner, idle", Answer(6017, 0, 1, true), false, {WM_UI_LINK_ADVANCE_MEETING}, L"", 0},
        {"6017, owner, in a meeting", Answer(6017, 0, 1, true), true, {WM_UI_LINK_ADVANCE_MEETING}, L"", 1},
        {"6017, someone else's",
         Answer(6017, 0, 1, false),
         false,
         {WM_UI_TOAST},
         L"会议暂未开始，请等待",
         3000},
        {"6023", Answer(6023), false, {WM_UI_JOIN_BY_LINK_HANDLER}, L"", 0},
        {"6024", Answer(6024), false, {WM_UI_TOAST}, L"会议密码错误，请重试", 3000},
        {"6051",
         Answer(6051, 0, 0, false, "您的账号已被停用"),
         false,
         {WM_UI_NOTICE},
         L"您的账号已被停用",
         3000},
        {"another code",
         Answer(7002, 0, 0, false, "会议人数已满"),
         false,
         {WM_UI_TOAST},
         L"会议人数已满",
         3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records survive from one case to the next. A pending join left by "running, idle"
        // would make a later joinable answer end in the toast about another meeting being joined.
        gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
        gdata::GlobalData::getInstance().resetJoinMeetingInfo();
        main_.messages.clear();
        Script({Reply::Json(c.answer)});
        auto dialog = std::make_unique<CMeetingPasswordWnd>(main_.GetHWND());
        // 123 is not the link's number, so the in-a-meeting cases are about a link to a different
        // meeting from the one under way.
        dialog->SetMeetingState(c.inMeeting ? 123 : 0, c.inMeeting);
        dialog->RequestJoinMeeting(L"");
        Settle();
        // Compares the whole list, so an extra message fails the case as surely as a missing one.
        EXPECT_EQ(main_.Numbers(), c.posted);
        if (!c.posted.empty()) {
            // A message that carries no text counts as an empty one, which is what the cases with
            // L"" expect.
            EXPECT_EQ(main_.messages[0].text.value_or(L""), c.text);
            EXPECT_EQ(main_.messages[0].lParam, c.lParam);
        }
        EXPECT_EQ(dialog->GetHWND(), nullptr) << "the window was never shown";
    }
}

TEST_F(MeetingPassword, TheFirstRequestAsksForTheLinksMeetingWithoutAPassword) {
    CMeetingPasswordWnd dialog(main_.GetHWND());
    dialog.RequestJoinMeeting(L"");
    Settle();
    // Asserted rather than expected, because the next line indexes the first request.
    ASSERT_EQ(service_.RequestCount(), 1u);
    const testsupport::RecordedRequest request = service_.Requests()[0];
    EXPECT_TRUE(request.secure);
    EXPECT_EQ(request.Header("v-token"), "tok-7");
    Json::Value body = Parse(request.body);
    // The number must travel as a JSON integer; a string of digits would fail here.
    EXPECT_TRUE(body["MeetingNo"].isInt64());
    EXPECT_EQ(body["MeetingNo"].asInt64(), kLinkMeeting);
    // For an empty password the field is left out altogether, not sent as an empty string.
    EXPECT_FALSE(body.isMember("Password"));
    EXPECT_EQ(body["Token"].asString(), "tok-7");
    // Comparing with a Json::Value checks the type too, so 1 or "true" would not pass.
    EXPECT_EQ(body["NeedMeetingInfo"], Json::Value(true));
}

// Answer puts no meeting number into its data, so the number in either record can come only from
// the link. A joinable answer fills the pending record (getJoinMeetingInfo2); the owner's 6017
// fills the waiting one (getJoinMeetingInfo).
TEST_F(MeetingPassword, AJoinFillsThePendingRecordAndAnEarlyJoinWaitsForTheMeetingToEnd) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    {
        Script({Reply::Json(Answer(0, 1))});
        CMeetingPasswordWnd dialog(main_.GetHWND());
        dialog.RequestJoinMeeting(L"");
        Settle();
        JoinMeetingInfo pending = session.getJoinMeetingInfo2();
        EXPECT_TRUE(pending.Pending);
        EXPECT_EQ(pending.MeetingNo, kLinkMeeting) << "the link's number, not the backend's";
        EXPECT_EQ(pending.MeetingId, L"m-77");
        EXPECT_EQ(pending.MeetingFrom, 3);
        EXPECT_EQ(pending.StartFlag, 0) << "the link's action";
        EXPECT_EQ(pending.Status, 1);
        EXPECT_TRUE(pending.MuteAudioJoin);
        EXPECT_FALSE(pending.IsOwner);
        SubtitleStyle subtitles = session.getSubtitleStyle();
        EXPECT_TRUE(subtitles.isOpenSubtitles);
        EXPECT_EQ(subtitles.groupId, "g-9");
        EXPECT_EQ(subtitles.meetingId, "m-77");
    }
    // Frees the pending slot that the first half filled; while it is taken, the 6017 answer below
    // would be refused with a toast.
    session.resetJoinMeetingInfo2();
    main_.messages.clear();
    {
        Script({Reply::Json(Answer(6017, 0, 1, true))});
        CMeetingPasswordWnd dialog(main_.GetHWND());
        dialog.SetMeetingState(555, true);
        dialog.RequestJoinMeeting(L"");
        Settle();
        ASSERT_EQ(main_.Numbers(), std::vector<UINT>{WM_UI_LINK_ADVANCE_MEETING});
        ASSERT_TRUE(main_.messages[0].meeting.has_value()) << "the record travels as a heap copy";
        EXPECT_TRUE(main_.messages[0].meeting->IsOwner);
        EXPECT_EQ(main_.messages[0].meeting->MeetingNo, kLinkMeeting);
        EXPECT_EQ(session.getJoinMeetingInfo().MeetingNo, kLinkMeeting) << "the waiting record";
        EXPECT_FALSE(session.getJoinMeetingInfo2().Pending) << "the pending one is left alone";
    }
}

TEST_F(MeetingPassword, APendingJoinIsNeverReplaced) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    JoinMeetingInfo other;
    other.MeetingNo = 111;
    other.MeetingId = L"other";
    // Takes the pending slot for meeting 111 before the dialog asks. Both answers in the loop
    // would otherwise lead to a join or an early join, and each must leave 111 in place.
    ASSERT_TRUE(session.tryBeginPendingRequest(other));
    for (std::string answer : {Answer(0, 1), Answer(6017, 0, 1, true)}) {
        main_.messages.clear();
        Script({Reply::Json(answer)});
        CMeetingPasswordWnd dialog(main_.GetHWND());
        dialog.RequestJoinMeeting(L"");
        Settle();
        ASSERT_EQ(main_.Numbers(), std::vector<UINT>{WM_UI_TOAST});
        EXPECT_EQ(main_.messages[0].text, std::wstring(L"正在加入其他会议，请稍后再试"));
        EXPECT_EQ(session.getJoinMeetingInfo2().MeetingNo, 111);
        EXPECT_EQ(session.getJoinMeetingInfo2().MeetingId, L"other");
    }
}

TEST_F(MeetingPassword, NothingIsSentWithoutALinkAUserOrWhilePaused) {
    struct Case {
        const char* what;
        int action;
        int64_t meeting;
        bool signedIn;
        bool paused;
    } cases[] = {
        {"no action", -1, kLinkMeeting, true, false},
        {"number 0", 0, 0, true, false},
        {"no number", 0, -1, true, false},
        {"nobody signed in", 0, kLinkMeeting, false, false},
        {"multimedia paused", 0, kLinkMeeting, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the user left by SetUp or the previous case, which is what makes the "nobody
        // signed in" case real.
        gdata::GlobalData::getInstance().resetSession();
        if (c.signedIn)
            SignIn(c.paused);
        AutoJoinParam link;
        link.Action = c.action;
        link.MeetingNo = c.meeting;
        gdata::GlobalData::getInstance().setAutoJoinParam(link);
        CMeetingPasswordWnd dialog(main_.GetHWND());
        dialog.RequestJoinMeeting(L"");
        // Settles although nothing should be sent, so that a request sent by mistake is counted
        // before the check.
        Settle();
        EXPECT_EQ(service_.RequestCount(), 0u);
    }
    EXPECT_TRUE(main_.messages.empty());
}

TEST_F(MeetingPassword, AFailedRequestShowsNothing) {
    // The first attempt meets an HTTP error, the second valid JSON without a Code. The count of 2
    // below shows that both reached the service, so the silence comes from how the replies were
    // handled.
    Script({Reply::Status(500), Reply::Json(R"({"Message":"no code"})")});
    for (int attempt = 0; attempt < 2; ++attempt) {
        CMeetingPasswordWnd dialog(main_.GetHWND());
        dialog.RequestJoinMeeting(L"");
        Settle();
    }
    EXPECT_EQ(service_.RequestCount(), 2u);
    EXPECT_TRUE(main_.messages.empty());
}

TEST_F(MeetingPassword, AReplyAfterTheObjectWasDeletedIsDropped) {
    auto gate = std::make_shared<testsupport::Gate>();
    Reply held = Reply::Json(Answer(0, 1));
    held.hold = gate;
    Script({held});
    auto dialog = std::make_unique<CMeetingPasswordWnd>(main_.GetHWND());
    dialog->RequestJoinMeeting(L"");
    // The request must have reached the service before the object goes, or the test would not
    // cover a reply that arrives late. The gate holds that reply back until after the deletion.
    ASSERT_TRUE(service_.WaitForRequests(1));
    dialog.reset();
    gate->Release();
    Settle();
    EXPECT_TRUE(main_.messages.empty());
    EXPECT_FALSE(gdata::GlobalData::getInstance().getJoinMeetingInfo2().Pending);
}

// ---- The window the main window shows when a password is needed ----------------------------

class PasswordWindow : public MeetingPassword {
protected:
    // The main window's part: the first request, then on 6023 the window, modally.
    UINT AskForPassword(std::function<void(UiWindow&)> action) {
        // The same object sends the first request and then shows the window. It is a member, so it
        // outlives this call and any reply handled after the window closes.
        dialog_ = std::make_unique<CMeetingPasswordWnd>(main_.GetHWND());
        dialog_->RequestJoinMeeting(L"");
        Settle();
        EXPECT_EQ(main_.Numbers(), std::vector<UINT>{WM_UI_JOIN_BY_LINK_HANDLER});
        // Drops the message that asked for the window, so the tests see just what the window
        // itself causes.
        main_.messages.clear();
        if (dialog_->Create(main_.GetHWND(), L"", kDialogStyle, kDialogExStyle) == nullptr)
            return static_cast<UINT>(-1);
        // Registered before ShowModal, which does not return until the window has closed; the
        // action runs inside that modal loop.
        driver_.WhenModal(L"WebinarPasswordWnd", std::move(action));
        return dialog_->ShowModal();
    }
    // Pumps until the reply to the request under way has been handled.
    bool AwaitReply(UiWindow& window) {
        // The accept button is disabled while a request is under way. A reply either enables it
        // again or closes the window, so both must end the wait; call this after a click that
        // really sent something.
        return driver_.PumpUntil([&] { return window.IsControlEnabled(L"accept_btn") || !window.IsOpen(); },
                                 20s);
    }

    std::unique_ptr<CMeetingPasswordWnd> dialog_;
};

TEST_F(PasswordWindow, AWrongPasswordKeepsTheWindowOpenAndARightOneJoins) {
    Script({Reply::Json(Answer(6023)), Reply::Json(Answer(6024)), Reply::Json(Answer(0, 1))});
    UINT code = AskForPassword([&](UiWindow& window) {
        EXPECT_EQ(window.Text(L"title_label"), L"请输入会议密码");
        EXPECT_EQ(window.Text(L"accept_btn"), L"确定");
        EXPECT_EQ(window.Text(L"cancel_btn"), L"取消");
        EXPECT_EQ(window.ControlAs<DuiLib::CEditUI>(L"password_edit", L"Edit")->GetTipValue(), L"密码");
        EXPECT_FALSE(window.IsControlEnabled(L"accept_btn"));

        EXPECT_TRUE(window.Type(L"password_edit", L"wrong1"));
        EXPECT_TRUE(window.Click(L"accept_btn"));
        EXPECT_FALSE(window.IsControlEnabled(L"accept_btn")) << "while the request is under way";
        // Waits for the text first and for the button afterwards, so the checks do not depend on
        // which of the two the reply changes first.
        ASSERT_TRUE(
            driver_.PumpUntil([&] { return window.Text(L"error_label") == L"会议密码错误，请重试"; }, 20s));
        EXPECT_TRUE(window.HasFocus(L"password_edit"));
        EXPECT_TRUE(AwaitReply(window));
        EXPECT_TRUE(window.IsOpen());
        EXPECT_EQ(LastBody()["Password"].asString(), "wrong1");

        // Type adds to what is already in the field: "wrong1" and then "2" make the "wrong12" that
        // the last request carries.
        EXPECT_TRUE(window.Type(L"password_edit", L"2"));
        EXPECT_EQ(window.Text(L"error_label"), L"") << "typing clears the error";
        EXPECT_TRUE(window.Click(L"accept_btn"));
    });
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_DEFAULT));
    // The join message may still be in the queue when the modal loop ends, so it is pumped before
    // the list is compared.
    Settle();
    EXPECT_EQ(LastBody()["Password"].asString(), "wrong12");
    EXPECT_EQ(main_.Numbers(), std::vector<UINT>{WM_JOIN_MEETING});
    EXPECT_EQ(gdata::GlobalData::getInstance().getJoinMeetingInfo2().MeetingNo, kLinkMeeting);
}

// The same code 7002 that becomes a toast on the first request is shown in the error label once
// the window is open. 6004 still goes to the main window as a toast, because it closes this one.
TEST_F(PasswordWindow, AnUnnamedCodeShowsTheBackendsMessageInTheWindow) {
    Script({Reply::Json(Answer(6023)), Reply::Json(Answer(7002, 0, 0, false, "会议人数已满")),
            Reply::Json(Answer(6004))});
    UINT code = AskForPassword([&](UiWindow& window) {
        EXPECT_TRUE(window.Type(L"password_edit", L"abc123"));
        EXPECT_TRUE(window.Click(L"accept_btn"));
        ASSERT_TRUE(driver_.PumpUntil([&] { return window.Text(L"error_label") == L"会议人数已满"; }, 20s));
        EXPECT_TRUE(AwaitReply(window));
        EXPECT_TRUE(main_.messages.empty()) << "shown here, not as a toast";
        // The password is not retyped: the reply alone has enabled the button again.
        EXPECT_TRUE(window.Click(L"accept_btn"));
        EXPECT_TRUE(AwaitReply(window));
    });
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_DEFAULT)) << "a meeting that does not exist ends the window";
    driver_.Pump();
    ASSERT_EQ(main_.Numbers(), std::vector<UINT>{WM_UI_TOAST});
    EXPECT_EQ(main_.messages[0].text, std::wstring(L"会议不存在"));
}

TEST_F(PasswordWindow, ThePasswordKeepsOnlyLettersAndDigits) {
    Script({Reply::Json(Answer(6023))});
    UINT code = AskForPassword([&](UiWindow& window) {
        EXPECT_TRUE(window.Type(L"password_edit", L"#"));
        EXPECT_EQ(window.Text(L"password_edit"), L"");
        EXPECT_FALSE(window.IsControlEnabled(L"accept_btn")) << "nothing to send";
        // The "#" and the Chinese character are dropped, leaving a, b, 1, c and 2: five
        // characters, hence the caret position 5 checked below.
        EXPECT_TRUE(window.Type(L"password_edit", L"ab#1中c2"));
        EXPECT_EQ(window.Text(L"password_edit"), L"ab1c2");
        long start = 0, end = 0;
        window.ControlAs<DuiLib::CEditUI>(L"password_edit", L"Edit")->GetSel(start, end);
        EXPECT_EQ(end, 5) << "the caret at the end";
        EXPECT_TRUE(window.IsControlEnabled(L"accept_btn"));
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_CANCEL));
    // Just the first request, from before the window opened; cancelling sends none.
    EXPECT_EQ(service_.RequestCount(), 1u);
}

TEST_F(PasswordWindow, ARefusedRequestLeavesTheAcceptButtonDisabled) {
    Script({Reply::Json(Answer(6023))});
    UINT code = AskForPassword([&](UiWindow& window) {
        // Set after the window opened, so the first request went through and the one from the
        // button is refused.
        SignIn(true);  // the IM channel reports the account's multimedia use paused
        EXPECT_TRUE(window.Type(L"password_edit", L"abc123"));
        EXPECT_TRUE(window.Click(L"accept_btn"));
        // AwaitReply would not do here: no request goes out, so no reply comes to enable the
        // button, and it would run to its 20-second limit.
        driver_.Pump();
        EXPECT_FALSE(window.IsControlEnabled(L"accept_btn"));
        EXPECT_TRUE(window.Type(L"password_edit", L"4"));
        EXPECT_TRUE(window.IsControlEnabled(L"accept_btn")) << "until the text changes";
        EXPECT_TRUE(window.Click(L"cancel_btn"));
    });
    EXPECT_EQ(code, static_cast<UINT>(CLOSE_CODE_CANCEL));
    EXPECT_EQ(service_.RequestCount(), 1u);
}

}  // namespace
