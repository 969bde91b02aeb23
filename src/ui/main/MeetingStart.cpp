// Meeting start and join (WM_START_MEETING, WM_JOIN_MEETING) and the room-system call-out
// (WM_H323_CALLOUT). This build starts and joins no meeting from the main window yet: the
// requests are dropped as they come.

#include "ui/main/FrameWnd.h"

void CFrameWnd::JoinMeeting() {}

bool CFrameWnd::StartMeeting(int64_t) {
    return false;
}

void CFrameWnd::StartMeeting() {}

void CFrameWnd::CallOutNextRoomSystem() {}
