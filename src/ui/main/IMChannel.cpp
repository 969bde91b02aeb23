// The IM channel: the hidden IM page's login and the IM block (2224-2323) that the page
// bridge reports into. The connection's state drives the offline banner, the reload of the
// tab shown, the file tab's downloads and the IM status the backend is told. What a message
// asks for is onIMTextMessage's (IMActions.cpp) and onIMSubtitleMessage's (SubtitleSharing.cpp).

#include <memory>
#include <string>

#include "browser/CEFWebkitUI.h"
#include "cef/String.h"
#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/JsStringLiteral.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/QueltSDKHelper.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "net/HttpRequest.h"
#include "ui/main/FrameWnd.h"

namespace {

constexpr int kImLoginProcess = 10;  // the telemetry bridge's timed process of the IM login
constexpr int kToastMilliseconds = 3000;

// The host has a global IPv6 address: IM trouble is then reported as that address instead.
bool HasGlobalIPv6Address() {
    return !GetLocalIPv6Address().empty();
}

}  // namespace

// Each case handles one notice of the block. The handled flag has no name here, so it keeps the
// value the caller gave it, and an unknown message falls through to default and changes nothing.
void CFrameWnd::HandleIMMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (message) {
        case WM_IM_RECEIVE_MESSAGES:
        case WM_IM_RECEIVE_CMD_MESSAGES: {
            // The two receive messages carry a heap-allocated CefString in lParam, and this
            // handler becomes its owner. The unique_ptr frees it on every way out, including a
            // throw from the handlers below. A null pointer is read as empty text.
            std::unique_ptr<CefString> payload(reinterpret_cast<CefString*>(lParam));
            const std::wstring text = payload ? payload->ToWString() : std::wstring();
            onIMTextMessage(text);
            if (message == WM_IM_RECEIVE_MESSAGES)
                onIMSubtitleMessage(text);
            break;
        }
        case WM_IM_DISCONNECT:
            // The flag makes a repeated disconnect notice act once. It is set before the call, so
            // a second notice that comes in while the logout is running is dropped as well.
            if (!m_bImDisconnected) {
                m_bImDisconnected = true;
                onIMDisconnect();
            }
            break;
        case WM_IM_CONNECT:
            QueltSDKHelper::GetInstance().QueltEnd(kImLoginProcess, QueltSDKHelper::kStatusSuccess, 0,
                                                   "No Exception");
            ReLoadWebkit();
            ResetWebkitPos(m_pMeetingWke);
            showTab();
            LOGI << "IM Login Success!";
            if (m_pOfflineTips != nullptr)
                m_pOfflineTips->SetVisible(false);
            // The second argument means "network down", so false tells the file page that it may
            // go on.
            NotifyWebkitNetwork(m_pFileWke, false);
            reportIMStatus(1);
            break;
        case WM_IM_LOGIN_FAIL:
            break;
        case WM_IM_USER_NOT_FOUND:
            LOGI << "IM Login User Not Found";
            Logout(CLOSE_CODE_IM_USER_NOT_FOUND);
            break;
        case WM_IM_ERROR:
            // With a global IPv6 address the notice ends here: no toast, no banner, no reload, and
            // the file page is not told that the network is down. The offline and login-timeout
            // cases branch the same way.
            if (HasGlobalIPv6Address()) {
                reportIPV6Addr();
                break;
            }
            LOGE << "IM error!";
            // The page's error code travels in wParam. Codes other than 300 and 301 show no toast,
            // but the banner and the reload below still follow.
            ShowIMErrorToast(static_cast<int>(wParam));
            if (m_pOfflineTips != nullptr)
                m_pOfflineTips->SetVisible(true);
            ReLoadWebkit();
            NotifyWebkitNetwork(m_pFileWke, true);
            break;
        case WM_IM_OFFLINE:
            if (HasGlobalIPv6Address()) {
                reportIPV6Addr();
                break;
            }
            LOGI << "IM Offline!";
            if (m_pOfflineTips != nullptr)
                m_pOfflineTips->SetVisible(true);
            ReLoadWebkit();
            NotifyWebkitNetwork(m_pFileWke, true);
            reportIMStatus(0);
            break;
        case WM_IM_ONLINE:
            LOGI << "IM online!";
            if (m_pOfflineTips != nullptr)
                m_pOfflineTips->SetVisible(false);
            ReLoadWebkit();
            NotifyWebkitNetwork(m_pFileWke, false);
            reportIMStatus(1);
            break;
        case WM_IM_LOGIN_TIMEOUT:
            if (HasGlobalIPv6Address()) {
                reportIPV6Addr();
                break;
            }
            ShowAlert(GetLangString("IMLoginTimeout", L"IM连接超时"), kToastMilliseconds);
            break;
        case WM_IM_SEND_SUBTITLE:
            SendSubtitleToIMGroup();
            break;
        default:
            break;
    }
}

void CFrameWnd::loginIM() {
    // Set before the user is looked up, so it records that a login was attempted even when the
    // attempt ends at the missing user.
    m_bImLoginStarted = true;
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user) {
        LOGE << "IM login without a signed-in user";
        return;
    }
    // QuoteJsString turns both values into JavaScript literals, so a quote or backslash in a
    // password cannot end the argument early. The script holds the password, which is why the log
    // line below is a fixed text.
    const std::wstring script =
        L"Login(" + QuoteJsString(user->IMId) + L"," + QuoteJsString(user->AccountPassword) + L")";
    LOGI << "IM Begin Login IM";
    RunWebkitScript(m_pImWke, script);
}

void CFrameWnd::onIMDisconnect() {
    Logout(CLOSE_CODE_SIGNED_IN_ELSEWHERE);
}

void CFrameWnd::ShowIMErrorToast(int code) {
    if (HasGlobalIPv6Address())
        return;
    if (code == 300)
        ShowAlert(GetLangString("ErrorCode300", L"300:网络异常，推送服务出错"), kToastMilliseconds);
    else if (code == 301)
        ShowAlert(GetLangString("ErrorCode301", L"301:网络异常，推送服务出错"), kToastMilliseconds);
}

void CFrameWnd::ReLoadWebkit() {
    LOGI << " : IM reconnect! currentPage=" << m_nCurrentPage;
    // The index is used directly on TabSlots(), so only 0 to 3 may pass. With -1 or 4 no page is
    // reloaded and only showTab() runs.
    if (m_nCurrentPage >= 0 && m_nCurrentPage < 4) {
        const TabSlot tab = TabSlots()[m_nCurrentPage];
        // A slot may have no page yet. For one that has, the loaded mark is cleared before the
        // reload is requested, so a mark set by the new load is not wiped out afterwards.
        if (tab.webkit != nullptr) {
            *tab.loaded = 0;
            ReloadWebkit(tab.webkit);
        }
    }
    showTab();
}

void CFrameWnd::reportIMStatus(int status) {
    const bool online = status != 0;
    // Only a change is sent. Starting from a false flag, the calls 1, 1, 0 make two posts: the
    // second 1 equals what was last reported and returns here.
    if (online == m_bImOnlineReported)
        return;
    m_bImOnlineReported = online;
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    Json::Value body;
    body["Platform"] = 0;
    body["Mobile"] = WideToUtf8(user->IMId);
    body["Status"] = status;
    // The callback is empty, so the reply is ignored, and the call is asynchronous, so the message
    // handler does not wait for the backend.
    PostAsynJson(CurrentCapiBaseUrl(), L"v22/user/imStatus", user->Token, body, HttpCallback(), NowEpochMs());
}

void CFrameWnd::NotifyWebkitNetwork(DuiLib::CCEFWebkitUI* webkit, bool down) {
    // The null test is made here so that callers can pass m_pFileWke whether or not the page
    // exists.
    if (webkit != nullptr)
        webkit->networkError(down);
}
