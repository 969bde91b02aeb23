#pragma once
// The small records the session keeps besides the signed-in user: a meeting to start or
// join, the parsed launch link, the user's account options and the subtitle settings.
// Plain values with their empty states; the session state hands out copies.

#include <cstdint>
#include <string>

// One meeting to start or join, or the meeting in progress.
struct JoinMeetingInfo {
    bool MuteAudioJoin;
    bool MuteVideoJoin;
    bool IsOwner;  // the signed-in user owns it: it is started, not joined
    bool Pending;  // a start or join of it is under way; refuses a second one
    bool WithLive;
    bool CreateLiveFailed;
    bool Is1080P;
    int32_t StartFlag;  // 1 when the page's meeting type is 0, else 0; -1 when empty
    int32_t OrderMode;  // non-zero: ask the backend whether the user may join
    int32_t FromType;
    int32_t Status;
    int32_t MeetingType;
    int32_t MeetingFrom;
    int64_t MeetingNo;
    uint32_t SelfUserId;
    std::wstring MeetingId;
    std::wstring MeetingUUId;
    std::wstring Password;
    std::string ReplyTo;  // UTF-8: IM reply-to id of the invitation that led here

    JoinMeetingInfo() { reset(); }

    void reset() {
        MuteAudioJoin = MuteVideoJoin = IsOwner = Pending = WithLive = CreateLiveFailed = Is1080P = false;
        StartFlag = -1;
        OrderMode = 0;
        FromType = -1;
        Status = -1;
        MeetingType = -1;
        MeetingFrom = 0;
        MeetingNo = 0;
        SelfUserId = 0;
        MeetingId.clear();
        MeetingUUId.clear();
        Password.clear();
        ReplyTo.clear();
    }

    // The record names a meeting: a number and the backend's id.
    bool namesMeeting() const { return MeetingNo > 0 && !MeetingId.empty(); }
};

// The parsed launch link. Narrow texts hold the link's bytes in the ANSI code page.
struct AutoJoinParam {
    int32_t Action;
    int64_t MeetingNo;
    std::string Password;
    std::string Name;
    std::string From;
    std::string Vak;

    AutoJoinParam() { reset(); }

    void reset() {
        Action = -1;
        MeetingNo = -1;
        Password.clear();
        Name.clear();
        From.clear();
        Vak.clear();
    }
};

// The user's account options; the names are the keys of the options reply.
struct OptionFlags {
    bool ReciveSMS = false;
    bool MuteAudio = false;
    bool EnableCMR = false;
    bool EnableAutoStartCMR = false;
    bool SpaceExceeded = false;
    bool CloseCMRTemporary = false;
    bool SubtitleAndSummary = false;
    bool OpenSubtitle = false;
    bool OpenSummary = false;
    bool OpenVideoWatermark = false;
};

// The subtitle switches and display settings.
struct SubtitleStyle {
    bool isOpenSubtitles = false;
    bool isShowSubtitles = false;
    bool isShowPopSubtitles = false;
    bool isOpenWatermark = false;
    bool isOpenSummary = false;
    int32_t fontSize = 16;
    std::string textColor = "0xFFFFFF";
    int32_t position = 0;
    std::string groupId;    // the meeting's IM group id (UTF-8)
    std::string meetingId;  // the meeting the subtitles belong to (UTF-8)
};
