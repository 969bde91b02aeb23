// The meeting engine's account as the main window logs it in, and the engine's auth
// events (IAuthServiceMgrEvent), which arrive on the main thread.

#include <string>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "ui/main/FrameWnd.h"

bool CFrameWnd::loginZoom() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user || m_pAuthServiceMgr == nullptr)
        return false;
    LOGI << "SDK Begin Login";
    // The derived account password, never the user's own.
    HLVSDK::LoginParam param;
    param.loginKind = HLVSDK::LOGIN_KIND_EMAIL;
    param.userName = user->Email.c_str();
    param.password = user->AccountPassword.c_str();
    param.rememberMe = false;
    return m_pAuthServiceMgr->Login(param);
}

void CFrameWnd::onAuthenticationReturn(int result) {
    LOGI << "SDK onAuthenticationReturn AuthResult=" << result;
    if (result == 0)
        loginZoom();
    else
        PostMessage(WM_UI_LOAD_ERROR);
}

void CFrameWnd::onLoginRet(int status, HLVSDK::IAccountInfo*) {
    LOGI << "SDK onLoginRet LoginStatus=" << status;
    if (status == 3) {
        PostMessage(WM_UI_LOAD_ERROR);
        return;
    }
    if (status != 2)
        return;
    m_nImLoginSuccess = 1;
    getOption();
    checkUpdate();
    getConfig();
    PostMessage(WM_UI_JOIN_BY_LINK);
    // The IM login otherwise starts when the IM page has loaded.
    if (!m_bImLoginStarted && m_bImPageLoaded)
        loginIM();
    if (m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->Init()) {
        LOGI << "MeetingService init success";
    } else {
        LOGE << "MeetingService init failed";
        PostMessage(WM_UI_LOAD_ERROR);
    }
    if (!m_strLoginData.empty())
        dbhelper::GetInstance().saveLocalUser(m_strLoginData);
    showTab();
}

void CFrameWnd::onLogout() {
    LOGI << "SDK onLogout";
    PostMessage(WM_UI_SDK_LOGGED_OUT);
}

void CFrameWnd::onSDKIdentityExpired() {
    PostMessage(WM_SDK_IDENTITY_EXPIRED);
}
