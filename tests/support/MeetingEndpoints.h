#pragma once
// The backend's meeting endpoints as a module of the test service: the admission check
// (POST /v22/meeting/canJoinMeeting), the meeting's reports (media join, status, end,
// invitation answer, webinar role, participant status, host change, room-system join), the
// meeting information (/v22/meeting/get), the unmute question (/v22/message/canUnMuteAudio)
// and the live-streaming API's addresses (<live prefix>live/getUrls). Each answers
// {"Code":0,"Message":"ok","Data":{}} until a test scripts another answer; what arrived is
// kept per path, bodies parsed. Thread-safe; the routes keep a weak reference to the state
// (503 once the module is gone).
//
//   testsupport::MeetingEndpoints meetings(service);
//   meetings.Answer(MeetingEndpoints::kCanJoinPath, MeetingEndpoints::CanJoin(6017, "u-9", ""));
//   ... the main window joins ...
//   ASSERT_TRUE(meetings.WaitFor(MeetingEndpoints::kCanJoinPath, 1));
//   EXPECT_EQ(meetings.Bodies(MeetingEndpoints::kCanJoinPath)[0]["MeetingNo"], 123);

#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

class MeetingEndpoints {
public:
    static constexpr const char* kCanJoinPath = "/v22/meeting/canJoinMeeting";
    static constexpr const char* kMediaJoinPath = "/v22/message/mediaAttendeeJoin";
    static constexpr const char* kStatusPath = "/v22/message/meetingStatusChange";
    static constexpr const char* kEndPath = "/v22/meeting/end";
    static constexpr const char* kInviteAnswerPath = "/v22/message/inviteAnswer";
    static constexpr const char* kGuestRolePath = "/v22/webinar/guestToAudience";
    static constexpr const char* kUserStatusPath = "/v22/message/reportMeetingUserStatus";
    static constexpr const char* kHostChangePath = "/v22/message/hostChange";
    static constexpr const char* kRoomSystemJoinPath = "/v22/message/hdAttendeeJoin";
    static constexpr const char* kMeetingInfoPath = "/v22/meeting/get";
    static constexpr const char* kCanUnmutePath = "/v22/message/canUnMuteAudio";
    static constexpr const char* kLivePrefix = "/live-api/";  // the live API's base path
    static constexpr const char* kLiveUrlsPath = "/live-api/live/getUrls";

    explicit MeetingEndpoints(TestService& service);

    // The answer of the admission check: Code, "Data"."OwnerId" and "Message".
    static Reply CanJoin(int code, const std::string& ownerId, const std::string& message);
    // The live API's answer: Code 0 with the stream's addresses, status and start text.
    static Reply LiveUrls(const std::string& pushUrl, const std::string& streamKey,
                          const std::string& viewUrl, int liveStatus, const std::string& startTime);

    // What the endpoint of `path` answers from now on.
    void Answer(const std::string& path, Reply reply);
    std::vector<RecordedRequest> Requests(const std::string& path) const;
    std::vector<Json::Value> Bodies(const std::string& path) const;
    std::size_t Count(const std::string& path) const;
    // True once `count` requests reached the endpoint of `path`.
    bool WaitFor(const std::string& path, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void Clear();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
