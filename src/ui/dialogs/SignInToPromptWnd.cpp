/*
 * Shows the check-in prompt, plain or with a countdown, and sends the check-in when its button is
 * clicked. InitWindow looks up the controls once and hands over to ApplyModeLayout, which picks
 * the panel, starts the timer in the timed mode and sizes the window. Timer ticks come back
 * through HandleCustomMessage to CountdownStep, and a click comes through Notify to SignIn.
 * HasAllControls guards both the layout and the ticks, because the code behind it uses the control
 * pointers without checking them again.
 */
#include "ui/dialogs/SignInToPromptWnd.h"

#include <json/value.h>

#include <cwchar>
#include <exception>
#include <memory>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/DPI.h"
#include "duilib/Label.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/Timer.h"
#include "win32/WindowPlacement.h"

namespace {

constexpr UINT_PTR kCountdownTimer = 20003;
constexpr UINT kCountdownElapse = 1000;
constexpr int kWidth = 450;
constexpr int kPlainHeight = 148;
constexpr int kTimedHeight = 171;
constexpr LPARAM kToastMilliseconds = 3000;

// Two digits at least: "05", "10", "100".
std::wstring CountdownDigits(uint32_t value) {
    wchar_t text[16];
    // The largest uint32_t has ten digits, so 16 characters hold the text and its terminator.
    std::swprintf(text, 16, value < 10 ? L"0%u" : L"%u", value);
    return text;
}

// The checks run from left to right so that asInt64 sees only a whole number; JsonCpp throws when
// a value cannot be converted. {"Code":0} passes, while {"Code":"0"}, a missing Code or a reply
// that is not an object counts as a failure.
bool IsSuccessReply(const Json::Value& reply) {
    return reply.isObject() && reply.isMember("Code") && reply["Code"].isIntegral() &&
           reply["Code"].asInt64() == 0;
}

}  // namespace

CSignInToPromptWnd::CSignInToPromptWnd(int mode, uint32_t seconds, int orderNum, std::wstring meetingId,
                                       HWND mainWnd)
    : m_nMode(mode),
      m_nSecondsLeft(seconds),
      m_nOrderNum(orderNum),
      m_strMeetingId(std::move(meetingId)),
      m_hMainWnd(mainWnd) {}

CSignInToPromptWnd::~CSignInToPromptWnd() = default;

LPCTSTR CSignInToPromptWnd::GetWindowClassName() const {
    return L"CSignInToPromptWnd";
}

UINT CSignInToPromptWnd::GetClassStyle() const {
    return CS_DBLCLKS;
}

void CSignInToPromptWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
}

std::wstring CSignInToPromptWnd::GetSkinFile() {
    return L"SignInToPromptWnd.xml";
}

LRESULT CSignInToPromptWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

int CSignInToPromptWnd::GetOrderNum() const {
    return m_nOrderNum;
}

void CSignInToPromptWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    m_pSignInPanel = m_pm.FindControl(L"sign_in_panel");
    m_pSignInTimingPanel = m_pm.FindControl(L"sign_in_timing_panel");
    m_pFrameTitleLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"frame_title_label", L"Label");
    m_pSignInLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"sign_in_label", L"Label");
    m_pMinuteLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"minute_label", L"Label");
    m_pMinuteUnitLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"minute_unit_label", L"Label");
    m_pSecondLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"second_label", L"Label");
    m_pSecondUnitLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"second_unit_label", L"Label");
    m_pSignInTimingLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"sign_in_timing_label", L"Label");
    m_pSignInButton = FindControlAs<DuiLib::CButtonUI>(m_pm, L"sign_in_button", L"Button");
    // Returning here skips ApplyModeLayout too, so no timer is started and the window keeps the
    // size and texts of its layout.
    if (!HasAllControls()) {
        LOGE << "CSignInToPromptWnd::InitWindow the layout lacks a control; the prompt stays as it is";
        return;
    }
    m_pFrameTitleLabel->SetText(GetLangString("FrameTitleLabel", L"签到").c_str());
    m_pSignInLabel->SetText(GetLangString("SignInLabel", L"主持人需要您进行会议签到").c_str());
    m_pMinuteUnitLabel->SetText(GetLangString("MinuteUnitLabel", L"分").c_str());
    m_pSecondUnitLabel->SetText(GetLangString("SecondUnitLabel", L"秒").c_str());
    m_pSignInTimingLabel->SetText(GetLangString("SignInTimingLabel", L"请您在有效期内完成会议签到").c_str());
    m_pSignInButton->SetText(GetLangString("SignInButton", L"签到").c_str());
    ApplyModeLayout();
}

bool CSignInToPromptWnd::HasAllControls() const {
    return m_pSignInPanel != nullptr && m_pSignInTimingPanel != nullptr && m_pFrameTitleLabel != nullptr &&
           m_pSignInLabel != nullptr && m_pMinuteLabel != nullptr && m_pMinuteUnitLabel != nullptr &&
           m_pSecondLabel != nullptr && m_pSecondUnitLabel != nullptr && m_pSignInTimingLabel != nullptr &&
           m_pSignInButton != nullptr;
}

// Sized by the main monitor's plain factor (dpi / 96), not by the scaling rule's steps. The
// opener centres the window afterwards.
void CSignInToPromptWnd::ApplyModeLayout() {
    // Stays 0 only until a known mode sets it; the last branch returns before the value could
    // reach MoveWindow.
    int height = 0;
    if (m_nMode == kPlainPrompt) {
        m_pSignInPanel->SetVisible(true);
        m_pSignInTimingPanel->SetVisible(false);
        height = kPlainHeight;
    } else if (m_nMode == kTimedPrompt) {
        m_pSignInPanel->SetVisible(false);
        m_pSignInTimingPanel->SetVisible(true);
        ::SetTimer(m_hWnd, kCountdownTimer, kCountdownElapse, nullptr);
        // Draws the first digits at once; otherwise the labels would show the layout's own text
        // until the first tick, a second later.
        ShowCountdown();
        height = kTimedHeight;
    } else {
        // Any other mode leaves both panels as the layout has them, with no timer and no resizing.
        return;
    }
    // At 144 dpi the factor is 1.5, so the timed window becomes 675 by 256 pixels: 171 * 1.5 is
    // 256.5 and the cast drops the fraction.
    const double scale = DuiLib::CDPI::GetMainMonitorDPI() / 96.0;
    MoveWindow(m_hWnd, 0, 0, static_cast<int>(kWidth * scale), static_cast<int>(height * scale), TRUE);
}

// Splits the seconds with / and %: 125 gives "02" and "05". Hours are not split off, so 6000
// seconds show as "100" and "00". Needs both labels to be present.
void CSignInToPromptWnd::ShowCountdown() {
    m_pMinuteLabel->SetText(CountdownDigits(m_nSecondsLeft / 60).c_str());
    m_pSecondLabel->SetText(CountdownDigits(m_nSecondsLeft % 60).c_str());
}

// Opened with N >= 2 seconds the prompt shows N, N-1, ..., 1 and closes at the tick after 1.
void CSignInToPromptWnd::CountdownStep() {
    // The test also catches a start value of 0, where the decrement below would wrap the unsigned
    // counter to 4294967295. Such a prompt shows 00 and closes at its first tick.
    if (m_nSecondsLeft <= 1) {
        ::KillTimer(m_hWnd, kCountdownTimer);
        // The timer is stopped first, so no new ticks are generated while the window closes.
        Close(CLOSE_CODE_DEFAULT);
        return;
    }
    --m_nSecondsLeft;
    ShowCountdown();
}

LRESULT CSignInToPromptWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    // The id is compared so that another timer on this window would not shorten the countdown.
    if (uMsg == WM_TIMER && wParam == kCountdownTimer && HasAllControls())
        CountdownStep();
    return 0;
}

void CSignInToPromptWnd::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr &&
        msg.pSender->GetName() == L"sign_in_button")
        SignIn();
    WindowImplBase::Notify(msg);
}

// The check-in waits for the backend on this thread, up to the request layer's time-out.
void CSignInToPromptWnd::SignIn() {
    // Starts as false so that an exception from building the body, sending the request or reading
    // the reply ends in the failure toast.
    bool signedIn = false;
    try {
        Json::Value body(Json::objectValue);
        body["MeetingId"] = WideToUtf8(m_strMeetingId);
        body["OrderNum"] = m_nOrderNum;
        // Holding the shared pointer keeps the user data alive for the whole request, even if the
        // login data is replaced meanwhile. Without a signed-in user the request goes out with an
        // empty token.
        std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
        Json::Value reply = Request(GetDefaultEndpoints().CapiBaseUrl, L"v22/signIn/signIn",
                                    user ? user->Token : std::wstring(), body, NowEpochMs());
        signedIn = IsSuccessReply(reply);
    } catch (const std::exception& error) {
        LOGE << "CSignInToPromptWnd::Notify"
             << " Error " << error.what();
    }
    // The toast goes to the main window because this window is about to close.
    PostToast(m_hMainWnd,
              signedIn ? GetLangString("Check-in completed", L"签到完成")
                       : GetLangString("Check-in failed", L"签到失败"),
              kToastMilliseconds);
    // Reached after a failure as well, so the prompt offers no second try.
    Close(CLOSE_CODE_DEFAULT);
}
