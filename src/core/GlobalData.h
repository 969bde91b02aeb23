#pragma once
// The process-wide session state: the signed-in user, the meeting-engine managers, the
// main window's handle, the three meeting records that carry a start or join from one
// component to another, the launch link, the user's options and subtitle settings.
//
// Thread-safe: the main thread, HTTP reply threads and the page bridge all use it. Every
// accessor takes the singleton's lock and returns a copy; records change only through
// the locked operations below (an update function runs under the lock and must not call
// back into GlobalData). The signed-in user is published as an immutable shared copy.
//
// The manager operations (auth, meeting, network helper) and getMeetingPassword are
// defined with the meeting-engine wrappers (src/meeting), which this header only names.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/LoginUserInfo.h"
#include "core/SessionRecords.h"
#include "win32/Types.h"

class CAuthServiceMgr;
class CMeetingServiceMgr;
class CNetworkHelper;

namespace gdata {

class GlobalData {
public:
    // Constructed on first use; never destroyed while the process runs, so detached
    // threads may use it until exit.
    static GlobalData& getInstance();

    GlobalData(const GlobalData&) = delete;
    GlobalData& operator=(const GlobalData&) = delete;

    // The signed-in user; null when nobody is signed in.
    std::shared_ptr<const LoginUserInfo> getLoginInfo() const;
    void setLoginInfo(const LoginUserInfo& user);
    // Changes fields of the current user (copy, change, publish); nothing without a user.
    void updateLoginInfo(const std::function<void(LoginUserInfo&)>& change);
    void setUserName(const std::wstring& name);
    std::wstring getIMId() const;

    // Meeting-engine managers (defined in src/meeting). The meeting manager exists once
    // per process: createMeetingServiceMgr creates it on the first call only.
    CAuthServiceMgr* getAuthServiceMgr() const;
    void createAuthServiceMgr();
    void releaseAuthServiceMgr();
    CMeetingServiceMgr* getMeetingServiceMgr() const;
    void createMeetingServiceMgr();
    void releaseMeetingServiceMgr();
    CNetworkHelper* getNetworkHelper();
    void releaseNetworkHelper();
    // The password of the meeting in progress as the engine reports it; "" without one.
    std::wstring getMeetingPassword() const;

    HWND getMainWnd() const;
    void setMainWnd(HWND window);

    // The meeting the user is in. It always exists; a meeting is in progress when it
    // names one (a number and an id).
    JoinMeetingInfo getCurrentMeetingInfo() const;
    void setCurrentMeetingInfo(const JoinMeetingInfo& meeting);
    void updateCurrentMeetingInfo(const std::function<void(JoinMeetingInfo&)>& change);
    void resetCurrentMeetingInfo();
    bool isMeetingInProgress() const;

    // The deferred join: waits for the current meeting to end.
    JoinMeetingInfo getJoinMeetingInfo() const;
    void setJoinMeetingInfo(const JoinMeetingInfo& meeting);
    void resetJoinMeetingInfo();

    // The pending request: the start or join being carried out.
    JoinMeetingInfo getJoinMeetingInfo2() const;
    // One atomic test-and-set: when no request is pending, stores `request` with its
    // Pending flag set and returns true; otherwise changes nothing and returns false.
    bool tryBeginPendingRequest(const JoinMeetingInfo& request);
    void setJoinMeetingInfo2(const JoinMeetingInfo& request);
    void updateJoinMeetingInfo2(const std::function<void(JoinMeetingInfo&)>& change);
    void resetJoinMeetingInfo2();
    // Takes the pending request out (returning it) and leaves an empty record behind.
    JoinMeetingInfo takeJoinMeetingInfo2();

    AutoJoinParam getAutoJoinParam() const;
    void setAutoJoinParam(const AutoJoinParam& link);
    void resetAutoJoinParam();

    // Which native window hosts each embedded browser.
    HWND getBrowserWindow(int browserId) const;
    void setBrowserWindow(int browserId, HWND window);
    void removeBrowserWindow(int browserId);

    OptionFlags getOptionFlags() const;
    void setOptionFlags(const OptionFlags& options);
    void updateOptionFlags(const std::function<void(OptionFlags&)>& change);

    SubtitleStyle getSubtitleStyle() const;
    void setSubtitleStyle(const SubtitleStyle& style);
    void updateSubtitleStyle(const std::function<void(SubtitleStyle&)>& change);

    std::wstring getTelephoneID() const;
    void setTelephoneID(const std::wstring& id);
    std::wstring getStoredData() const;
    void setStoredData(const std::wstring& text);
    std::wstring getInstallerPath() const;
    void setInstallerPath(const std::wstring& path);
    int getFraudDetect() const;
    void setFraudDetect(int value);
    bool getLiveStreaming() const;
    void setLiveStreaming(bool streaming);
    std::wstring getLivePlatformUrl() const;
    void setLivePlatformUrl(const std::wstring& url);
    int getRememberPwd() const;
    void setRememberPwd(int remember);

    // JSON texts for the pages.
    std::wstring getGroupsJson() const;
    std::wstring getUserInfoJson() const;
    std::wstring getLoginResultJson() const;

    // Run after every main window closed: forgets the user, the main window, the current
    // meeting, the deferred join, the launch link and the page's stored text. Keeps the
    // pending request, options, subtitle style, browser map, telephone id, installer path
    // and flags.
    void resetSession();

private:
    GlobalData() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<const LoginUserInfo> loginInfo_;
    CAuthServiceMgr* authServiceMgr_ = nullptr;
    CMeetingServiceMgr* meetingServiceMgr_ = nullptr;
    CNetworkHelper* networkHelper_ = nullptr;
    HWND mainWnd_ = nullptr;
    JoinMeetingInfo currentMeeting_;
    JoinMeetingInfo deferredJoin_;
    JoinMeetingInfo pendingRequest_;
    std::map<int, HWND> browserWindows_;
    AutoJoinParam autoJoinParam_;
    std::wstring telephoneId_;
    OptionFlags optionFlags_;
    SubtitleStyle subtitleStyle_;
    std::wstring storedData_;
    std::wstring installerPath_;
    int fraudDetect_ = 0;
    bool liveStreaming_ = false;
    std::wstring livePlatformUrl_;
    int rememberPwd_ = 0;
};

}  // namespace gdata
