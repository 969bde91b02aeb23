// An operation of the page concern that the IM actions call, as this branch has it until the
// file of that concern defines it: the reload of the participants window's page. Main thread.

#include <memory>
#include <string>

#include "cef/String.h"
#include "core/GlobalData.h"
#include "core/PageMessages.h"
#include "meeting/MeetingServiceMgr.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

constexpr int kWebinar = 2;

}  // namespace

void CFrameWnd::ReloadParticipantsWnd() {
    if (m_hParticipantsWnd == nullptr ||
        (m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->CheckMySelfIsHost()))
        return;
    const bool webinar = gdata::GlobalData::getInstance().getCurrentMeetingInfo().MeetingType == kWebinar;
    auto url = std::make_unique<CefString>(webinar ? m_strWebinarPageUrl : m_strControlPageUrl);
    if (::PostMessageW(m_hParticipantsWnd, WM_WEB_LOAD_URL, 0, reinterpret_cast<LPARAM>(url.get())))
        url.release();
}
