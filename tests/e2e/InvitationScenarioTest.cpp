// A meeting invitation as a user takes it: the IM service delivers it through the IM page, the
// ring window rings with the inviter and the topic, the user answers, and the program joins the
// meeting and tells the inviter so; a termination signal then ends the program.
#include <json/writer.h>

#include "e2e/ScenarioFixture.h"
#include "support/ImPageEndpoint.h"
#include "support/MeetingEndpoints.h"

namespace {

using e2e::ScenarioTest;
using namespace std::chrono_literals;
using testsupport::ImPageEndpoint;
using testsupport::MeetingEndpoints;

constexpr char kMeetingPassword[] = "pw-1";  // the invitation's
constexpr Json::Int64 kMeetingNumber = 81234567890;

std::string Invitation() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, ImPageEndpoint::Invitation(0, "m-7", kMeetingNumber));
}

class InvitationScenarioTest : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        im_ = std::make_unique<ImPageEndpoint>(Backend().Service());
        meetings_ = std::make_unique<MeetingEndpoints>(Backend().Service());
    }

    bool EngineInMeeting() { return Surface().Engine("state")["inMeeting"].asBool(); }

    std::unique_ptr<ImPageEndpoint> im_;
    std::unique_ptr<MeetingEndpoints> meetings_;
};

TEST_F(InvitationScenarioTest, AnInvitationOverImRingsAndItsAnswerJoinsTheMeeting) {
    Start();
    SignInWithPassword();
    ASSERT_TRUE(WindowShown("CFrameWnd")) << Log();
    // The IM page logged in (it answers at once that it is connected).
    ASSERT_TRUE(Surface().Until([&] { return Log().find("IM Login Success!") != std::string::npos; }, 30s))
        << Log();
    EXPECT_GE(im_->Hits(), 1u);

    ASSERT_TRUE(RunInPage("im", ImPageEndpoint::Receive(Invitation()))) << Surface().LastError();
    ASSERT_TRUE(WindowShown("HLV_RingWnd")) << Log();
    EXPECT_EQ(Surface().Text("HLV_RingWnd", "lbl_name"), "Bo");
    EXPECT_EQ(Surface().Text("HLV_RingWnd", "lbl_topic"), "Review");
    EXPECT_FALSE(EngineInMeeting());
    ASSERT_TRUE(Surface().Ok(Surface().Click("HLV_RingWnd", "btn_answer"))) << Surface().LastError();
    ASSERT_TRUE(Surface().Until([&] { return !Surface().HasWindow("HLV_RingWnd"); }));
    ASSERT_TRUE(Surface().Until([&] { return EngineInMeeting(); }, 30s)) << Log();

    Json::Value operation;
    operation["operation"] = "meeting.Join";
    const Json::Value join = Surface().Engine("calls", operation);
    ASSERT_EQ(join["count"].asInt(), 1) << join.toStyledString();
    EXPECT_NE(join["lastArguments"].asString().find(std::to_string(kMeetingNumber)), std::string::npos)
        << join.toStyledString();
    // Once in the meeting, the inviter learns that the invitation was accepted.
    ASSERT_TRUE(meetings_->WaitFor(MeetingEndpoints::kInviteAnswerPath, 1)) << Log();
    const Json::Value answer = meetings_->Bodies(MeetingEndpoints::kInviteAnswerPath)[0];
    EXPECT_EQ(answer["Action"].asInt(), 1);
    EXPECT_EQ(answer["ReplyTo"].asString(), "13900000000");
    EXPECT_EQ(answer["MeetingId"].asString(), "m-7");

    program_->Kill(SIGTERM);
    ExpectCleanExit(WaitForEnd());
    ExpectNoSecretsInLog({kMeetingPassword});
    auto store = OpenMainStore();
    store.reset();
    EXPECT_NE(StoredUser().find("\"UserId\":\"u-demo\""), std::string::npos) << StoredUser();
}

}  // namespace
