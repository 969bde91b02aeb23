// The session state's meeting-engine managers and network helper: created once, released at
// process end. The engine is called outside the session lock, so a release never holds it.

#include "core/GlobalData.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/NetworkHelper.h"
#include "net/ProxyAndDeviceInfo.h"

namespace gdata {
namespace {

// Takes the object out of its slot under the lock, then ends and deletes it outside.
template <class Object>
void Release(std::mutex& mutex, Object*& slot) {
    Object* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::swap(object, slot);
    }
    if (object) {
        object->Uninit();
        delete object;
    }
}

}  // namespace

void GlobalData::createAuthServiceMgr() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!authServiceMgr_)
        authServiceMgr_ = new CAuthServiceMgr();
}

void GlobalData::releaseAuthServiceMgr() {
    Release(mutex_, authServiceMgr_);
}

void GlobalData::createMeetingServiceMgr() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!meetingServiceMgr_)
        meetingServiceMgr_ = new CMeetingServiceMgr();
}

void GlobalData::releaseMeetingServiceMgr() {
    Release(mutex_, meetingServiceMgr_);
}

CNetworkHelper* GlobalData::getNetworkHelper() {
    CNetworkHelper* created = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (networkHelper_)
            return networkHelper_;
        networkHelper_ = created = new CNetworkHelper();
    }
    created->Init();
    ProxySettings proxy = GetProxySettings();
    if (proxy.enabled)
        created->ConfigureProxy(proxy.host + L":" + proxy.port);
    return created;
}

void GlobalData::releaseNetworkHelper() {
    Release(mutex_, networkHelper_);
}

std::wstring GlobalData::getMeetingPassword() const {
    CMeetingServiceMgr* manager = getMeetingServiceMgr();
    HLVSDK::IMeetingInfo* info = manager ? manager->GetMeetingInfo() : nullptr;
    const wchar_t* password = info ? info->GetMeetingPassword() : nullptr;
    return password ? std::wstring(password) : std::wstring();
}

}  // namespace gdata
