// Room-system call-outs: the devices the backend asked for over IM wait in m_H323CallManager
// and are dialled one at a time through the engine's H.323 helper; each final status of a
// call-out starts the next one. A device that cannot be dialled is dropped with the failure
// toast, so the queue never waits for a status that will not come. Main thread.

#include <string>

#include "core/Language.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "meeting/MeetingServiceMgr.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

constexpr int kCallOutToastMs = 5000;

}  // namespace

void CFrameWnd::CallOutNextRoomSystem() {
    if (m_H323CallManager.size() == 0 || m_H323CallManager.isCalling())
        return;
    HLVSDK::IMeetingH323Helper* helper =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetH323Helper() : nullptr;
    m_H323CallManager.DialNext(helper, [this](const H323CallRecord& dropped) {
        if (!dropped.deviceName.empty())
            PostToast(m_hWnd, dropped.deviceName + GetLangString("CallFailed", L" 呼叫失败"),
                      kCallOutToastMs);
    });
}

void CFrameWnd::onCalloutStatusNotify(int status) {
    LOGI << "SDK onCalloutStatusNotify CalloutStatus=" << status;
    // A status of a call-out from before the queue was cleared belongs to no queued device.
    if (!m_H323CallManager.isCalling()) {
        LOGW << "SDK onCalloutStatusNotify without a call-out in progress";
        return;
    }
    std::wstring text = m_H323CallManager.front().deviceName;
    bool toast = true;
    switch (status) {
        case HLVSDK::H323_CALLOUT_SUCCESS:
            text += L" Callout Success";
            toast = false;
            break;
        case HLVSDK::H323_CALLOUT_RINGING:
            text += L" Callout Ring";
            toast = false;
            break;
        case HLVSDK::H323_CALLOUT_TIMEOUT:
            text += GetLangString("CallTimeout", L" 呼叫超时");
            break;
        case HLVSDK::H323_CALLOUT_FAILED:
            text += GetLangString("CallFailed", L" 呼叫失败");
            break;
        default:
            text += GetLangString("UnkownError", L" 呼叫发生未知错误");
            break;
    }
    if (toast)
        PostToast(m_hWnd, text, kCallOutToastMs);
    LOGI << "SDK onCalloutStatusNotify " << text;
    if (m_H323CallManager.OnCalloutStatus(status))
        SendMessage(WM_H323_CALLOUT);
}

void CFrameWnd::onParingH323Result(int result, uint64_t meetingNumber) {
    LOGI << "SDK onParingH323Result H323ParingResult=" << result << ", meetingNumber=" << meetingNumber;
}
