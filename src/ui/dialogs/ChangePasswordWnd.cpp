/*
 * Changes the account's password: it requests a verification code for the mobile number, checks
 * the typed code and password, and posts the reset. Replies arrive on worker threads, so their
 * callbacks touch no control; they post texts and steps through a shared ReplyTarget, and
 * HandleCustomMessage carries these out on the window's thread. InitWindow attaches the target and
 * WM_DESTROY detaches it, so that a late reply is dropped. Each button is disabled while its
 * request runs, and the reply's step decides when it comes back.
 */
#include "ui/dialogs/ChangePasswordWnd.h"

#include <chrono>
#include <thread>

#include "core/Crypto.h"
#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/InputValidators.h"
#include "core/LangNumber.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/DPI.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/BackendReply.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WindowShape.h"
#include "win32/Message.h"
#include "win32/WindowPlacement.h"

// Atomic because a reply's worker thread sets it; nothing here sets it back to false.
std::atomic<bool> g_bPasswordChangedHere{false};

namespace {

// With a tick each second the button shows 59 first, then 58 after one tick, and is released by
// the 59th tick.
constexpr int kCodeCountdown = 59;
constexpr UINT kCountdownTimer = 0;
constexpr UINT kTickMs = 1000;
constexpr DWORD kCountingTextColor = 0xFFA7A7A7;
constexpr DWORD kReadyTextColor = 0xFF09A3DC;
constexpr size_t kCodeLength = 6;
constexpr size_t kMinPassword = 8;
constexpr size_t kMaxPassword = 16;
constexpr int kRequiredStrength = 3;
// The reset's success text stays this long before the window closes.
constexpr std::chrono::milliseconds kResetNoticeTime{3000};

const wchar_t kFrameColor[] = L"#FFE8E8E8";
const wchar_t kFocusFrameColor[] = L"#FF035BED";

// Both limits are inclusive: 8 and 16 characters pass, 7 and 17 do not. The strength must equal
// the required value, so a higher score would be turned down as well.
bool IsAcceptablePassword(const std::wstring& password) {
    return password.size() >= kMinPassword && password.size() <= kMaxPassword &&
           PasswordStrength(password) == kRequiredStrength;
}

// A control the skin lacks reads as empty text, which then fails the length checks instead of
// crashing.
std::wstring EditText(DuiLib::CEditUI* edit) {
    return edit != nullptr ? edit->GetText() : L"";
}

// The input frame drawn around the control that has the focus.
std::wstring FrameOf(const std::wstring& control) {
    // The buttons inside a box count as part of it, so going from the password to its show button
    // keeps the same frame lit. Any other control gives "", meaning no frame.
    if (control == L"password_edit" || control == L"show_password_btn" || control == L"hide_password_btn")
        return L"layout_pwd_edit";
    if (control == L"vcode_edit" || control == L"send_vcode_btn")
        return L"layout_vcode_edit";
    return L"";
}

}  // namespace

CChangePasswordWnd::CChangePasswordWnd(HWND mainWnd) : m_hMainWnd(mainWnd) {}

CChangePasswordWnd::~CChangePasswordWnd() {
    // Callbacks still under way share this target and can outlive the window object, which is why
    // they hold the target and never the window itself.
    m_replyTarget->Retire();
    if (DuiLib::CButtonUI* button = SendCodeButton())
        m_pm.KillTimer(button);
}

LPCTSTR CChangePasswordWnd::GetWindowClassName() const {
    return L"ChangePasswordWnd";
}

std::wstring CChangePasswordWnd::GetSkinFile() {
    return L"ChangePasswordWnd.xml";
}

DuiLib::CButtonUI* CChangePasswordWnd::SendCodeButton() {
    // Looked up anew on each use and null when the skin has no such button, so callers test the
    // result.
    return FindControlAs<DuiLib::CButtonUI>(m_pm, L"send_vcode_btn", L"Button");
}

void CChangePasswordWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    // These pointers are kept for the window's lifetime; each may be null and is tested before
    // use.
    m_pMobileEdit = FindControlAs<DuiLib::CEditUI>(m_pm, L"mobile_edit", L"Edit");
    m_pVcodeEdit = FindControlAs<DuiLib::CEditUI>(m_pm, L"vcode_edit", L"Edit");
    m_pPasswordEdit = FindControlAs<DuiLib::CEditUI>(m_pm, L"password_edit", L"Edit");
    m_pAcceptBtn = FindControlAs<DuiLib::CButtonUI>(m_pm, L"accept_btn", L"Button");
    m_pErrorMsgLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"label_ErrorMsg", L"Label");
    const bool english = GetLanguage() == "en-US";
    // 96 DPI is a scale of 1, so 144 DPI gives 1.5.
    const double scale = DuiLib::CDPI::GetMainMonitorDPI() / 96.0;

    // The account's IM id is its mobile number; the requests send this edit's text.
    if (m_pMobileEdit != nullptr)
        m_pMobileEdit->SetText(gdata::GlobalData::getInstance().getIMId().c_str());
    if (m_pErrorMsgLabel != nullptr && !english)
        m_pErrorMsgLabel->SetAttribute(L"align", L"center");
    if (auto* title = m_pm.FindControl(L"title_label"))
        title->SetText(GetLangString("ChangePassword", L"修改密码").c_str());
    if (m_pVcodeEdit != nullptr)
        m_pVcodeEdit->SetTipValue(GetLangString("PlaceInputVCode", L"请输入验证码").c_str());
    if (m_pPasswordEdit != nullptr)
        m_pPasswordEdit->SetTipValue(GetLangString("PlaceInputPassword", L"请设置新密码").c_str());
    if (DuiLib::CButtonUI* sendCode = SendCodeButton()) {
        sendCode->SetText(GetLangString("SendVCode", L"发送验证码").c_str());
        // The caption changes length between sending, countdown and resend, and the width has to
        // follow.
        sendCode->SetAutoCalcWidth(true);
    }
    if (auto* tip = FindControlAs<DuiLib::CLabelUI>(m_pm, L"tip_label", L"Label")) {
        // The English tip gets a taller label, and the window grows by 20 scaled units to make
        // room, 30 pixels at 144 DPI. This happens before CenterWindow, so the final size is what
        // gets centred.
        if (english) {
            tip->SetFixedHeight(60);
            RECT rc{};
            GetWindowRect(m_hWnd, &rc);
            MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left,
                       rc.bottom - rc.top + static_cast<int>(20 * scale), FALSE);
        }
        tip->SetText(
            GetLangString("PwdRole", L"密码长度8-16位，必须包含数字、大小写字母，不能有特殊符号").c_str());
        // The casts drop fractions: at 144 DPI the left padding of 33 becomes 49.5 and is stored
        // as 49.
        tip->SetTextPadding(RECT{static_cast<LONG>(33 * scale), static_cast<LONG>(2 * scale),
                                 static_cast<LONG>(46 * scale), 0});
    }
    if (m_pAcceptBtn != nullptr)
        m_pAcceptBtn->SetText(GetLangString("Confirm", L"确定").c_str());
    if (auto* cancel = m_pm.FindControl(L"cancel_btn"))
        cancel->SetText(GetLangString("Cancle", L"取消").c_str());
    // From here on replies have a window to post to. No request can be under way yet, as both
    // start from a click.
    m_replyTarget->Attach(m_hWnd);
    CenterWindow();
}

LRESULT CChangePasswordWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Left unhandled so that the default processing goes on with the close.
    bHandled = FALSE;
    return 0;
}

LRESULT CChangePasswordWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    switch (uMsg) {
        case WM_TIMER:
            // The timer's id is not compared, so each WM_TIMER counts as one tick; a second timer
            // on this window would need the two told apart.
            CountDown();
            break;
        case WM_SHOW_ERROR_TEXT:
            // The posted text is owned from here on and freed when this statement ends; a null
            // result is skipped.
            if (std::unique_ptr<std::wstring> text = TakePostedText(wParam))
                ShowErrorText(*text);
            break;
        case WM_DIALOG_REPLY_STEP:
            OnReplyStep(wParam);
            break;
        case WM_DESTROY:
            // After this the callbacks' HasWindow test fails, and they log the reply and drop it.
            m_replyTarget->Detach();
            break;
        default:
            break;
    }
    return 0;
}

void CChangePasswordWnd::Notify(DuiLib::TNotifyUI& msg) {
    const std::wstring name = msg.pSender != nullptr ? msg.pSender->GetName() : L"";
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK) {
        if (name == L"send_vcode_btn") {
            SendVerificationCode();
        } else if (name == L"show_password_btn" || name == L"hide_password_btn") {
            // Show turns the password mode off and hide turns it on; the two buttons swap
            // visibility, so the one on view offers the opposite of the current state.
            const bool show = name == L"show_password_btn";
            if (m_pPasswordEdit != nullptr)
                m_pPasswordEdit->SetPasswordMode(!show);
            if (auto* showBtn = m_pm.FindControl(L"show_password_btn"))
                showBtn->SetVisible(!show);
            if (auto* hideBtn = m_pm.FindControl(L"hide_password_btn"))
                hideBtn->SetVisible(show);
        } else if (name == L"accept_btn") {
            ResetPassword();
        } else if (name == L"cancel_btn") {
            Close(kClosedCode);
        }
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_TEXTCHANGED) {
        FilterTyping(msg.pSender);
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_SETFOCUS) {
        MoveFocusFrame(name);
    }
    WindowImplBase::Notify(msg);
}

void CChangePasswordWnd::ShowErrorText(const std::wstring& text) {
    if (m_pErrorMsgLabel == nullptr)
        return;
    m_pErrorMsgLabel->SetText(text.c_str());
    // The tooltip repeats the text so that one too long for the label can still be read in full.
    m_pErrorMsgLabel->SetToolTip(text.c_str());
}

void CChangePasswordWnd::UpdateAcceptButton() {
    if (m_pAcceptBtn == nullptr)
        return;
    // The button is on only while both boxes pass. The same test serves each edit and a refused
    // reset.
    m_pAcceptBtn->SetEnabled(IsSixDigitCode(EditText(m_pVcodeEdit)) &&
                             IsAcceptablePassword(EditText(m_pPasswordEdit)));
}

// Every reply step runs on the window's thread; a worker only posts it.
void CChangePasswordWnd::OnReplyStep(WPARAM step) {
    DuiLib::CButtonUI* sendCode = SendCodeButton();
    switch (step) {
        case kCodeSent:
            // The button remains disabled, as SendVerificationCode left it, until CountDown
            // reaches zero.
            m_nCountdown = kCodeCountdown;
            if (sendCode != nullptr) {
                sendCode->SetText(
                    ReplaceFirstNumber(GetLangString("ReSend", L"重新发送(%d)"), m_nCountdown).c_str());
                sendCode->SetTextColor(kCountingTextColor);
                m_pm.SetTimer(sendCode, kCountdownTimer, kTickMs);
            }
            break;
        case kCodeRefused:
            if (sendCode != nullptr) {
                // A refusal starts no countdown, so another code can be requested at once.
                sendCode->SetEnabled(true);
                sendCode->SetText(GetLangString("SendVCode", L"发送验证码").c_str());
            }
            break;
        case kResetRefused:
            // Tests the boxes again instead of just enabling the button, because they may have
            // been edited while the request ran.
            UpdateAcceptButton();
            break;
        case kResetDone:
            Close(kClosedCode);
            break;
        default:
            break;
    }
}

void CChangePasswordWnd::CountDown() {
    --m_nCountdown;
    DuiLib::CButtonUI* sendCode = SendCodeButton();
    if (sendCode == nullptr)
        return;
    if (m_nCountdown > 0) {
        sendCode->SetText(ReplaceFirstNumber(GetLangString("ReSend", L"重新发送(%d)"), m_nCountdown).c_str());
        return;
    }
    // Stopped before the button is released, or further ticks would keep rewriting its caption.
    m_pm.KillTimer(sendCode);
    sendCode->SetText(GetLangString("ReSendStr", L"重新发送").c_str());
    sendCode->SetTextColor(kReadyTextColor);
    sendCode->SetEnabled(true);
    // A tick already queued when the timer was stopped takes the count to -1 and comes through
    // here again; this brings it back to 0.
    m_nCountdown = 0;
}

void CChangePasswordWnd::SendVerificationCode() {
    const std::wstring mobile = EditText(m_pMobileEdit);
    DuiLib::CButtonUI* sendCode = SendCodeButton();
    if (m_nCountdown > 1 || sendCode == nullptr)
        return;
    // Disabled before the request is posted, so a second click cannot send another one while the
    // reply is pending.
    sendCode->SetEnabled(false);
    sendCode->SetText(GetLangString("Sending", L"发送中").c_str());

    std::wstring requestId;
    // The call fills requestId and returns the time text; both belong to this one request and must
    // be used together.
    const std::wstring ms = MakeRequestId(requestId);
    HttpRunnable request;
    request.startTime = NowEpochMs();
    request.baseUrl = GetDefaultEndpoints().CapiBaseUrl;
    request.path = L"v22/user/sendRestPwdVCodeEncode";
    request.requestId = requestId;
    // The encrypted number, the signature and the request have to carry the same time and id, or
    // the digest will not match. For mobile "138", time "1700" and id "r1", the encrypted text is
    // "138:1700" and the signed text "138:1700:r1".
    request.body["Mobile"] = RsaEncrypt(WideToAnsi(mobile + L":" + ms));
    request.body["Sign"] = Md5String(WideToAnsi(mobile + L":" + ms + L":" + requestId));
    // Captured by value in place of this, since the window can be destroyed before the reply
    // comes.
    std::shared_ptr<ReplyTarget> target = m_replyTarget;
    request.callback = [target](int status, const Json::Value& reply, const std::wstring&) {
        if (!target->HasWindow()) {
            LOGI << "send-code reply " << status << " after its window closed: dropped";
            return;
        }
        int code = 0;
        const bool answered = ReadReplyCode(status, reply, "sendRestPwdVCodeEncode", code);
        if (answered && code == 0) {
            target->Post(WM_DIALOG_REPLY_STEP, kCodeSent);
            // Success goes to the same label as errors, so one text message serves both.
            target->PostText(GetLangString("VCodeSendSuccess", L"验证码发送成功"));
        } else {
            // A reply with a code shows the text for that code; a failed request has none and
            // shows the general one.
            target->PostText(answered ? ErrorCodeText(code, ReplyMessage(reply))
                                      : GetLangString("VCodeSendException", L"发送验证码异常"));
            target->Post(WM_DIALOG_REPLY_STEP, kCodeRefused);
        }
    };
    PostAsyn(request);
}

// Shows the reason in the label and on the box itself, and moves the focus there so the user can
// correct the input straight away.
bool CChangePasswordWnd::RejectInput(DuiLib::CEditUI* edit, const std::wstring& text) {
    ShowErrorText(text);
    if (edit != nullptr) {
        edit->SetFocus();
        edit->SetToolTip(text.c_str());
    }
    return false;
}

void CChangePasswordWnd::ResetPassword() {
    const std::wstring code = EditText(m_pVcodeEdit);
    const std::wstring password = EditText(m_pPasswordEdit);
    // The checks stop at the first failure, code before password, so one message is shown at a
    // time. These returns come before the button is disabled and leave it as it was.
    if (code.size() < kCodeLength) {
        RejectInput(m_pVcodeEdit, GetLangString("InputVCode", L"请输入6位验证码"));
        return;
    }
    // Tested apart from the rules below, which an empty password would also fail, so that it gets
    // its own message.
    if (password.empty()) {
        RejectInput(m_pPasswordEdit, GetLangString("InputNewPwd", L"请输入新密码"));
        return;
    }
    if (!IsAcceptablePassword(password)) {
        RejectInput(m_pPasswordEdit,
                    GetLangString("PwdRole", L"密码长度8-16位，必须包含数字、大小写字母，不能有特殊字符"));
        return;
    }
    // Prevents a second reset while this one is pending; a refusal step puts the button back
    // through UpdateAcceptButton.
    if (m_pAcceptBtn != nullptr)
        m_pAcceptBtn->SetEnabled(false);

    // May be null, in which case the request goes out with an empty token.
    std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
    Json::Value body;
    body["Mobile"] = WideToAnsi(EditText(m_pMobileEdit));
    body["NewPassword"] = RsaEncrypt(WideToAnsi(password));
    body["VCode"] = WideToAnsi(code);
    body["PwdLevel"] = 1;
    std::shared_ptr<ReplyTarget> target = m_replyTarget;
    // Copied to a local so that the callback can reach the main window without touching this
    // object.
    const HWND mainWnd = m_hMainWnd;
    auto onReply = [target, mainWnd](int status, const Json::Value& reply, const std::wstring&) {
        if (!target->HasWindow()) {
            LOGI << "reset reply " << status << " after its window closed: dropped";
            return;
        }
        int code = 0;
        const bool answered = ReadReplyCode(status, reply, "restPassword", code);
        if (answered && code == 0) {
            // Set before anyone can see the success, so the backend's own notice of the
            // change is already known as this client's.
            g_bPasswordChangedHere = true;
            target->PostText(GetLangString("PwdResetSuccess", L"密码重置成功,请登录"));
            // The success text stays while this worker waits; no window is blocked.
            std::this_thread::sleep_for(kResetNoticeTime);
            // The main window signs out even when the window was closed meanwhile: the
            // password has changed, and the notice that would have told it is now ignored.
            PostMessageW(mainWnd, WM_UI_PASSWORD_RESET_DONE, 0, 0);
            target->Post(WM_DIALOG_REPLY_STEP, kResetDone);
            return;
        }
        if (!answered) {
            target->PostText(GetLangString("ResetPwdException", L"重置密码异常"));
        } else if (code == 7001) {
            // This code has a fixed text of its own; other codes are looked up by number, with the
            // backend's message as the default.
            target->PostText(GetLangString("InvalidCodeOrExpired", L"验证码错误或已过期"));
        } else {
            target->PostText(ErrorCodeText(code, ReplyMessage(reply)));
        }
        target->Post(WM_DIALOG_REPLY_STEP, kResetRefused);
    };
    PostAsynJson(GetDefaultEndpoints().CapiBaseUrl, L"v22/user/restPassword", user ? user->Token : L"", body,
                 onReply, NowEpochMs());
}

void CChangePasswordWnd::FilterTyping(DuiLib::CControlUI* sender) {
    // GetInterface gives null for a control that is not an edit, so other senders are ignored and
    // the cast is valid for the rest.
    auto* edit = sender != nullptr ? static_cast<DuiLib::CEditUI*>(sender->GetInterface(L"Edit")) : nullptr;
    if (edit == nullptr)
        return;
    const std::wstring text = edit->GetText();
    std::wstring kept = FilterByRegex(text, L"[A-Za-z0-9]+");
    // Cuts pasted text as well as typed: a code box holding "12345678" keeps "123456". Other edits
    // are filtered but not shortened.
    if (edit == m_pVcodeEdit && kept.size() > kCodeLength)
        kept.resize(kCodeLength);
    if (edit == m_pPasswordEdit && kept.size() > kMaxPassword)
        kept.resize(kMaxPassword);
    // Writing back only on a difference keeps a text change raised by SetText from repeating
    // without end: the second pass finds nothing to alter. The caret is put at the end, ready for
    // more typing.
    if (kept != text) {
        edit->SetText(kept.c_str());
        edit->SetSel(static_cast<long>(kept.size()), static_cast<long>(kept.size()));
    }
    // Judged on what the boxes hold once filtered: a character cut off must not leave a
    // valid code or password behind a disabled button.
    UpdateAcceptButton();
}

void CChangePasswordWnd::MoveFocusFrame(const std::wstring& controlName) {
    // The old frame is restored before its name is overwritten. When the focus stays within one
    // box, the frame goes plain and is then lit again below.
    if (!m_strFocusedLayout.empty()) {
        if (auto* frame = m_pm.FindControl(m_strFocusedLayout.c_str()))
            frame->SetAttribute(L"bordercolor", kFrameColor);
    }
    m_strFocusedLayout = FrameOf(controlName);
    if (!m_strFocusedLayout.empty()) {
        if (auto* frame = m_pm.FindControl(m_strFocusedLayout.c_str()))
            frame->SetAttribute(L"bordercolor", kFocusFrameColor);
    }
}
