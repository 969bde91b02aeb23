// The main window's sign-in by token and its upkeep: loginByVToken when the window opens
// without a logged-in meeting account, the take-over question when the account is signed in
// elsewhere, the contact token's refresh before it expires (timer 7104), and the codes 4005
// and 4006 that end the sign-in.
//
// The requests are built on the main thread; their replies run on the request's worker
// thread, which only posts to the window whose handle it holds (a post to a closed window
// fails and its payload is freed). Nothing of a reply's Data reaches the log.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "core/CloseCodes.h"
#include "core/Crypto.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/Version.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/ShowConfirmWnd.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameTimers.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ReplyReading.h"
#include "win32/Win32.h"

namespace {

constexpr int64_t kOneDaySeconds = 86400;

// Mobile, TS, Sign, Device and DeviceUUID, the part both token requests share. The mobile
// number travels encrypted; `encryptedMobile` keeps the text sent, which the reply's data
// must name again ("mobile_").
Json::Value TokenRequestBody(const LoginUserInfo& user, std::string& encryptedMobile) {
    const std::string mobile = WideToAnsi(user.IMId);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    encryptedMobile = RsaEncrypt(mobile);
    Json::Value body;
    body["Mobile"] = encryptedMobile;
    body["TS"] = Json::Int64(now);
    body["Sign"] = Md5String(mobile + std::to_string(now));
    body["Device"] = 0;
    body["DeviceUUID"] = GetMachineGuid();
    return body;
}

void LogTokenReply(const char* request, int status, const Json::Value& reply) {
    LOGI << request << " reply status=" << status
         << " Code=" << JsonToString(reply.get("Code", Json::Value()))
         << " Message=" << JsonToString(reply.get("Message", ""));
}

// Posts the reply's data, with the mobile text the request sent, as WM_KICKING_CONFIRM.
void PostKickingConfirm(HWND frame, const Json::Value& reply, const std::string& encryptedMobile, int mode) {
    auto data = std::make_unique<Json::Value>(reply.get("Data", Json::Value(Json::objectValue)));
    (*data)["mobile_"] = encryptedMobile;
    if (PostMessageW(frame, WM_KICKING_CONFIRM, reinterpret_cast<WPARAM>(data.get()), mode))
        data.release();
}

}  // namespace

void CFrameWnd::verifyToken() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user) {
        LOGE << "verifyToken without a signed-in user";
        PostMessage(WM_UI_LOAD_ERROR);
        return;
    }
    std::string encryptedMobile;
    Json::Value body = TokenRequestBody(*user, encryptedMobile);
    body["OS"] = WideToUtf8(GetOsName());
    body["Version"] = kAppVersion;
    body["Lang"] = GetLanguage();

    HWND frame = m_hWnd;
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/auth/loginByVToken", user->Token, body,
        [frame, encryptedMobile](int status, const Json::Value& reply, const std::wstring&) {
            const bool read = ReadReply("verifyToken", [&] {
                if (status == 200) {
                    LogTokenReply("loginByVToken", status, reply);
                    if (ReplyCode(reply) == 0) {
                        PostKickingConfirm(frame, reply, encryptedMobile, 0);
                        return;
                    }
                }
                // Any other code, 4005 and 4006 among them, ends in the load-error notice.
                PostMessageW(frame, WM_UI_LOAD_ERROR, 0, 0);
            });
            if (!read)
                PostMessageW(frame, WM_UI_AUTH_NOT_COMPLETED, 0, 0);
        },
        NowEpochMs());
}

LRESULT CFrameWnd::ShowKickingConfirmWnd(const Json::Value* data, int mode) {
    if (data == nullptr)
        return 0;
    if (data->isObject() && data->isMember("KickingConfirm")) {
        // The backend's member: anything that is no boolean counts as false.
        const Json::Value& flag = (*data)["KickingConfirm"];
        const bool kicking = flag.isConvertibleTo(Json::booleanValue) && flag.asBool();
        LOGI << "KickingConfirm = " << kicking;
        if (kicking) {
            const std::wstring text =
                GetLangString("KickingConfirmContent",
                              L"您的账号已在其它设备登录，继续登录将强制退出其他设备登录状态，是否继续？");
            if (ShowGeneralConfirmWnd(m_hWnd, WideToUtf8(text), 0) == CLOSE_CODE_CANCEL) {
                PostMessage(WM_KICKED_LOGOUT);
                return 0;
            }
        }
    }
    ReloginAfterKicking(data, mode);
    return 0;
}

void CFrameWnd::ReloginAfterKicking(const Json::Value* data, int mode) {
    if (data == nullptr)
        return;
    auto& session = gdata::GlobalData::getInstance();
    auto& business = CBusinessLogic::GetInstance();
    auto before = session.getLoginInfo();
    const bool wasVip = before && before->IsVip;
    const std::wstring apiDomain = before ? before->ApiDomain : std::wstring();
    const std::wstring h5Domain = before ? before->H5Domain : std::wstring();

    business.SetCheckMobile(data->get("mobile_", "").isString() ? (*data)["mobile_"].asString()
                                                                : std::string());
    business.SetCheckToken(before ? WideToUtf8(before->Token) : std::string());

    if (mode == 0) {
        std::string loginData;
        const bool accepted = business.ApplyLoginData(*data, loginData);
        auto after = session.getLoginInfo();
        // The window's bases and pages were chosen for the old record: a take-over that moves
        // the user to other domains cannot go on here.
        if (accepted && after && after->IsVip == wasVip && after->ApiDomain == apiDomain &&
            after->H5Domain == h5Domain) {
            m_strLoginData = loginData;
            business.SetCheckMobile("");
            business.SetCheckToken("");
            PostMessage(WM_UI_RELOGIN_SDK);
        } else {
            PostMessage(WM_UI_LOAD_ERROR);
        }
    } else if (mode == 1) {
        std::string loginData;
        if (business.ApplyLoginData(*data, loginData)) {
            m_strLoginData = loginData;
            dbhelper::GetInstance().saveLocalUser(m_strLoginData);
            business.SetCheckMobile("");
            business.SetCheckToken("");
            // The refreshed record carries the new expiry.
            RearmRefreshTokenTimer();
        } else {
            checkTokenExpired(4006);
        }
    }
}

void CFrameWnd::refurshToken() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    std::string encryptedMobile;
    Json::Value body = TokenRequestBody(*user, encryptedMobile);
    HWND frame = m_hWnd;
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/auth/refreshCToken", user->Token, body,
        [frame, encryptedMobile](int status, const Json::Value& reply, const std::wstring&) {
            if (status != 200)
                return;
            ReadReply("verifyToken", [&] {
                LogTokenReply("refreshCToken", status, reply);
                const int code = ReplyCode(reply);
                if (code == 0)
                    PostKickingConfirm(frame, reply, encryptedMobile, 1);
                else
                    checkTokenExpired(code);
            });
        },
        NowEpochMs());
}

void CFrameWnd::startRefreshTokenTimer() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    const int64_t remaining = SecondsUntilContactExpiry(*user);
    if (remaining < 1) {
        refurshToken();
        ArmRefreshTokenTimer(kOneDaySeconds);
        return;
    }
    ArmRefreshTokenTimer(remaining);
}

void CFrameWnd::OnRefreshTokenTimer() {
    // One refresh per firing; its accepted data re-arms the timer from the new expiry, and
    // should no data come the next try is a day away.
    KillTimer(m_hWnd, kRefreshTokenTimer);
    refurshToken();
    ArmRefreshTokenTimer(kOneDaySeconds);
}

void CFrameWnd::RearmRefreshTokenTimer() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    const int64_t remaining = SecondsUntilContactExpiry(*user);
    ArmRefreshTokenTimer(remaining < 1 ? kOneDaySeconds : remaining);
}

int64_t CFrameWnd::SecondsUntilContactExpiry(const LoginUserInfo& user) {
    // 64 bits: an expiry far off or long past must not wrap into a nonsense period.
    return static_cast<int64_t>(user.ContactExpires) - static_cast<int64_t>(std::time(nullptr));
}

void CFrameWnd::ArmRefreshTokenTimer(int64_t seconds) {
    const int64_t period = std::clamp<int64_t>(seconds, 1, kOneDaySeconds);
    SetTimer(m_hWnd, kRefreshTokenTimer, static_cast<UINT>(period * 1000), nullptr);
}

bool CFrameWnd::checkTokenExpired(int code) {
    if (code != 4005 && code != 4006)
        return false;
    PostMessageW(gdata::GlobalData::getInstance().getMainWnd(), WM_UI_ACCOUNT_EXPIRED, 0, 0);
    return true;
}
