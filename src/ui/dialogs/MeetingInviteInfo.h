#pragma once
// One meeting invitation that arrived over IM, as the main window's IM handler reads it
// and hands it to the ring window for the time of the ringing. A plain value; its owner
// keeps it alive while a window points at it.

#include <cstdint>
#include <string>

struct MeetingInviteInfo {
    bool DisableAudio = true;
    bool DisableVideo = true;
    bool WithLive = false;
    bool Is1080P = false;
    int MeetingType = -1;
    int Action = 0;
    int OrderMode = 0;
    int64_t MeetingNo = 0;
    std::wstring Id;  // the IM message's id
    std::wstring MeetingId;
    std::wstring UserName;  // the inviter's display name
    std::wstring HeadPath;  // the inviter's picture
    std::wstring Topic;
    std::wstring StartTime;  // "yyyy-mm-dd hh:mm:ss" as the invitation gives it
    std::wstring SendTime;
    std::wstring Password;
};
