// The session state's meeting-engine managers: created once, released at process end. The
// engine is called outside the session lock, so a manager's release never holds it.

#include "core/GlobalData.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"

namespace gdata {

void GlobalData::createAuthServiceMgr() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!authServiceMgr_)
        authServiceMgr_ = new CAuthServiceMgr();
}

void GlobalData::releaseAuthServiceMgr() {
    CAuthServiceMgr* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(manager, authServiceMgr_);
    }
    if (manager) {
        manager->Uninit();
        delete manager;
    }
}

void GlobalData::createMeetingServiceMgr() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!meetingServiceMgr_)
        meetingServiceMgr_ = new CMeetingServiceMgr();
}

void GlobalData::releaseMeetingServiceMgr() {
    CMeetingServiceMgr* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(manager, meetingServiceMgr_);
    }
    if (manager) {
        manager->Uninit();
        delete manager;
    }
}

std::wstring GlobalData::getMeetingPassword() const {
    CMeetingServiceMgr* manager = getMeetingServiceMgr();
    HLVSDK::IMeetingInfo* info = manager ? manager->GetMeetingInfo() : nullptr;
    const wchar_t* password = info ? info->GetMeetingPassword() : nullptr;
    return password ? std::wstring(password) : std::wstring();
}

}  // namespace gdata
