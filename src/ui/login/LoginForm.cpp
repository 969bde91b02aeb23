/*
 * Runs the login window from creation to destruction and brings work queued elsewhere onto its
 * thread. InitWindow fills the form from the local store, starts the SDK authentication and
 * attaches token_ to the window; after that, posted messages reach HandleCustomMessage, which
 * starts logins, shows errors and runs queued tasks. OnDestroy detaches the token before it
 * empties the queue, and OnFinalMessage drops what still slipped in. The look-up helpers at the
 * end return null or a default when a control is missing.
 */
#include "ui/login/LoginForm.h"

#include <memory>

#include "browser/PageCalls.h"
#include "core/AutoJoinLink.h"
#include "core/CopyDataLink.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/TakeOverQuestion.h"
#include "core/Text.h"
#include "core/VcodeImage.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "db/dbhelper.h"
#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "duilib/Option.h"
#include "meeting/AuthServiceMgr.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/login/LoginMessages.h"
#include "ui/login/LoginPages.h"
#include "win32/Activation.h"
#include "win32/Message.h"
#include "win32/Timer.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"

// Registers for the service's events before a window exists. login_mode changes as the user moves
// between pages, while start_mode_ begins as a copy of the mode the window was opened with.
CLoginForm::CLoginForm(int reason, int loginMode)
    : close_reason(reason),
      auth_mgr(gdata::GlobalData::getInstance().getAuthServiceMgr()),
      login_mode(loginMode),
      start_mode_(loginMode) {
    if (auth_mgr)
        auth_mgr->SetEvent(this);
}

CLoginForm::~CLoginForm() {
    // OnDestroy detaches as well; repeating it here covers an object whose window was never
    // created.
    token_->Detach();
    token_->Retire();
    // No event may reach a window that is gone; the next window registers itself anew.
    if (auth_mgr && auth_mgr->GetEvent() == this)
        auth_mgr->SetEvent(nullptr);
}

LPCTSTR CLoginForm::GetWindowClassName() const {
    return L"HLVForm";
}

std::wstring CLoginForm::GetSkinFile() {
    return L"LoginWnd.xml";
}

void CLoginForm::OnFinalMessage(HWND hwnd) {
    // A page may have posted between WM_DESTROY's drain and now; later posts fail.
    DropQueuedTakeOverQuestions(hwnd);
    DropQueuedPageMessages(hwnd);
    WindowImplBase::OnFinalMessage(hwnd);
}

void CLoginForm::InitWindow() {
    ApplyWindowScaling(m_pm);
    LOGI << "init login window";
    LookUpControls();
    SetControlTexts();
    SetIcon(kProgramIconId);
    LoadRememberedAccount();
    LoadStoredProxy();
    SwitchPage(PAGE_LOGIN, false);
    // Must follow LoadRememberedAccount, which fills the two edits tested here. Joining by number
    // without a remembered account and password starts on the verify page instead.
    if (login_mode == LOGIN_MODE_JOIN_BY_NUMBER &&
        (EditText(L"edit_UserName").empty() || EditText(L"edit_Password").empty()))
        SwitchPage(PAGE_VERIFY, true);

    if (auth_mgr && auth_mgr->Init()) {
        // Set before the call, so that a result arriving quickly already finds the flag.
        startup_auth = true;
        auth_mgr->SDKAuth();
    } else {
        ShowErrorMsg(GetLangString("InitFailed", L"SDK初始化失败,请重新运行"));
    }
    CenterWindow();
    SetForegroundWindow(m_hWnd);

    // Attached last, when the controls are looked up and filled, so that queued tasks meet a
    // complete form.
    token_->Attach(m_hWnd);
    // Handled once the window is on the screen: the reason the previous main window closed.
    PostMessageW(m_hWnd, WM_LOGIN_SHOW_REASON, 0, 0);
}

void CLoginForm::LoadRememberedAccount() {
    dbhelper& store = dbhelper::GetInstance();
    // Without the box the flag is not read and counts as set.
    int remember = 1;
    if (chk_rememberPwd) {
        // A stored flag sets the box to match. If it cannot be read, the box stays as the layout
        // has it and no account is loaded.
        if (store.GetRememberPwd(remember))
            chk_rememberPwd->Selected(remember != 0, false);
        else
            remember = 0;
    }
    std::string userId;
    std::string password;
    if (remember != 0 && store.GetRememberUser(userId, password)) {
        SetEditText(edit_UserName, AnsiToWide(userId));
        SetEditText(edit_Password, AnsiToWide(password));
    }
    std::fill(password.begin(), password.end(), '\0');
}

void CLoginForm::LoadStoredProxy() {
    int enabled = 0;
    std::string host;
    std::string port;
    std::string userName;
    std::string password;
    dbhelper::GetInstance().GetHttpProxy(enabled, host, port, userName, password);
    LoadProxySettings(enabled != 0, AnsiToWide(host), AnsiToWide(port), AnsiToWide(userName),
                      AnsiToWide(password));
    std::fill(password.begin(), password.end(), '\0');
}

LRESULT CLoginForm::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // From here on no worker reaches the window; what they queued before is freed unrun.
    token_->Detach();
    // Detaching has to come before this loop: a task posted after the loop would stay in the queue
    // with nobody to free it.
    MSG queued;
    while (PeekMessageW(&queued, m_hWnd, WM_LOGIN_RUN_TASK, WM_LOGIN_RUN_TASK, PM_REMOVE))
        TakeLoginTask(queued.lParam);
    DropQueuedTakeOverQuestions(m_hWnd);
    DropQueuedPageMessages(m_hWnd);
    if (auth_mgr && auth_mgr->GetEvent() == this)
        auth_mgr->SetEvent(nullptr);
    // The captcha on show belongs to this window only.
    DeleteVcodeImage(captcha_dpi_, captcha_path);
    // Emptied so that the member no longer names the file just deleted.
    captcha_path.clear();
    return WindowImplBase::OnDestroy(message, wParam, lParam, handled);
}

LRESULT CLoginForm::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Every message except WM_COPYDATA stays unhandled and so remains open to further processing.
    handled = FALSE;
    switch (message) {
        case WM_TIMER:
            OnTimer(wParam);
            break;
        case WM_LOGIN_SHOW_REASON:
            // A close reason of -1 means there is nothing to report. Clearing the flag keeps a
            // second WM_LOGIN_SHOW_REASON from reporting the same reason again.
            if (close_reason != -1 && reason_pending) {
                PostMessageW(m_hWnd, WM_UI_TOAST, 0, 0);
                reason_pending = false;
            }
            break;
        case WM_LOGIN_SDK_LOGIN:
            LoginZoom();
            break;
        case WM_SHOW_FORM:
            LOGI << "LoginForm SHOW_WINDOW";
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            SetForegroundWindow(m_hWnd);
            break;
        case WM_SDK_IDENTITY_EXPIRED:
            LOGI << "identity expired";
            ShowErrorMsg(GetLangString("SDKIdentityExpired", L"SDK认证过期"));
            break;
        case WM_LOGIN_AUTO_LOGIN:
            LOGI << "auto login";
            // Joining by number logs in only with both edits filled; the other modes go straight
            // to login().
            if (login_mode != LOGIN_MODE_JOIN_BY_NUMBER ||
                (!EditText(L"edit_UserName").empty() && !EditText(L"edit_Password").empty()))
                login();
            break;
        case WM_COPYDATA: {
            // The single-instance hand-over answers the sender, so this one is handled.
            if (std::wstring link; TakeCopiedLaunchLink(lParam, link)) {
                int mode = ApplyLaunchLinkToSession(link);
                if (mode != LOGIN_MODE_NO_LINK) {
                    login_mode = mode;
                    // Posted instead of calling login() here, because the sending process waits in
                    // SendMessage until this handler returns.
                    PostMessageW(m_hWnd, WM_LOGIN_AUTO_LOGIN, 0, 0);
                }
            }
            handled = TRUE;
            return TRUE;
        }
        case WM_UI_TOAST:
            // Both parameters are ignored and the text comes from close_reason. PostToast must
            // therefore not be aimed at this window: nothing here would free its heap string.
            ShowCloseReason();
            break;
        case WM_LOGIN_FAILED:
            // This one code also reveals vcode_layout and fixes the height of the password layout;
            // it then goes through LoginFail like every other failure.
            if (lParam == 4010) {
                if (vcode_layout)
                    vcode_layout->SetVisible(true);
                if (layout_LoginByPasswrod)
                    layout_LoginByPasswrod->SetFixedHeight(185);
            }
            LoginFail();
            break;
        case WM_LOGIN_UPDATE_PASSWORD:
            OnUpdatePasswordPrompt();
            break;
        case WM_LOGIN_CAPTCHA_IMAGE:
            // The path is read from the member when the message is handled, so the message needs
            // no parameters and the newest path is shown.
            if (DuiLib::CControlUI* image = m_pm.FindControl(L"vcode_label"))
                image->SetBkImage(captcha_path.c_str());
            break;
        case WM_KICKED_LOGOUT:
            CancelLogin();
            break;
        case WM_KICKING_CONFIRM:
            OnKickingConfirm(wParam, lParam);
            break;
        case WM_LOGIN_RUN_TASK:
            // The pointer takes ownership before the window test, so the task is freed at the end
            // of this statement whether it ran or not.
            if (std::unique_ptr<LoginTask> task = TakeLoginTask(lParam); task && token_->HasWindow())
                (*task)(*this);
            break;
        default:
            break;
    }
    return 0;
}

void CLoginForm::ShowCloseReason() {
    // Stays empty for a reason without a branch below, and ShowErrorMsg then receives an empty
    // text.
    std::wstring text;
    if (close_reason == CLOSE_CODE_IM_USER_NOT_FOUND)
        text = GetLangString("LoginExCode", L"登录异常错误代码") + L":4001";
    else if (close_reason == CLOSE_CODE_LOGIN_ERROR_4002)
        text = GetLangString("LoginExCode", L"登录异常错误代码") + L":4002";
    else if (close_reason == CLOSE_CODE_SIGNED_IN_ELSEWHERE)
        text = GetLangString("OtherDeviceLogined", L"你的账号在其他端登录，已被迫下线");
    else if (close_reason == CLOSE_CODE_ACCOUNT_DELETED)
        text = GetLangString("AccountDeleted", L"账号已被销户");
    else if (close_reason == CLOSE_CODE_PASSWORD_CHANGED)
        text = GetLangString("AccountPwdChanged", L"账号密码已被修改");
    ShowErrorMsg(text);
}

// Only posts, so the error label is touched when the window's own thread handles the message.
void CLoginForm::onSDKIdentityExpired() {
    PostMessageW(m_hWnd, WM_SDK_IDENTITY_EXPIRED, 0, 0);
}

DuiLib::CEditUI* CLoginForm::FindEdit(const wchar_t* name) {
    return FindControlAs<DuiLib::CEditUI>(m_pm, name, L"Edit");
}

DuiLib::CButtonUI* CLoginForm::FindButton(const wchar_t* name) {
    return FindControlAs<DuiLib::CButtonUI>(m_pm, name, L"Button");
}

DuiLib::CLabelUI* CLoginForm::FindLabel(const wchar_t* name) {
    return FindControlAs<DuiLib::CLabelUI>(m_pm, name, L"Label");
}

std::wstring CLoginForm::EditText(const wchar_t* name) const {
    DuiLib::CControlUI* control = m_pm.FindControl(name);
    // A missing control reads like an empty edit, so the emptiness tests in this class treat both
    // alike.
    return control ? control->GetText() : L"";
}

void CLoginForm::SetEditText(DuiLib::CEditUI* edit, const std::wstring& text) {
    if (!edit)
        return;
    edit->SetText(text.c_str());
    // A text set here is shown with its clear button as a typed one would be.
    ShowClearButtonFor(edit->GetName(), !text.empty());
}

// The default is returned both when the control is absent and when it exists but is not an option.
bool CLoginForm::IsChecked(const wchar_t* name, bool whenMissing) const {
    DuiLib::CControlUI* control = m_pm.FindControl(name);
    auto* option = control ? static_cast<DuiLib::COptionUI*>(control->GetInterface(L"Option")) : nullptr;
    return option ? option->IsSelected() : whenMissing;
}
