// The main window's timers: the participant status report, the token refresh, the join
// that waited for a meeting's end, the connection quality, the close that waited, and the
// schedule page's refresh after a meeting started or ended.

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "ui/main/FrameTimers.h"
#include "ui/main/FrameWnd.h"
#include "win32/Mutex.h"
#include "win32/Win32.h"

LRESULT CFrameWnd::OnTimer(UINT, WPARAM timerId, LPARAM, BOOL&) {
    switch (timerId) {
        case kCollectTimer:
            postUserStatus();  // kills the timer
            break;
        case kRefreshTokenTimer:
            OnRefreshTokenTimer();
            break;
        case kJoinAfterLeaveTimer:
            if (gdata::GlobalData::getInstance().getJoinMeetingInfo2().Pending)
                PostMessage(WM_JOIN_MEETING);
            KillTimer(m_hWnd, kJoinAfterLeaveTimer);
            break;
        case kNetQualityTimer: {
            std::wstring text;
            if (checkNetworkQuality(text) == 1)
                ShowAlert(GetLangString("NetConnQuality", L"网络较差，建议切换网络环境"), 2000);
            break;
        }
        case kCloseFallbackTimer:
            OnCloseFallback();
            break;
        case kScheduleRefreshTimer:
            KillTimer(m_hWnd, kScheduleRefreshTimer);
            PostMessage(WM_WEB_UPDATE_SCHEDULE);
            break;
        default:
            break;
    }
    return 0;
}

void CFrameWnd::startCollectTimer() {
    WaitForSingleObject(m_hUserStatusMutex, INFINITE);
    KillTimer(m_hWnd, kCollectTimer);
    if (SetTimer(m_hWnd, kCollectTimer, 500, nullptr) == 0) {
        LOGE << "start collect timer error : " << GetLastError();
    }
    ReleaseMutex(m_hUserStatusMutex);
}
