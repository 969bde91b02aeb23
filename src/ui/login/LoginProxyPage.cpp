// The proxy page: the switch and the four inputs, the test through the proxy on its own
// worker thread (ui/login/ProxyCheck.h), and saving, which stores the proxy row that the
// request layer reads and hands host and port to the meeting engine.

#include <memory>
#include <string>

#include "core/BackgroundThreads.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "db/dbhelper.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "duilib/Option.h"
#include "meeting/NetworkHelper.h"
#include "ui/login/LoginForm.h"
#include "ui/login/LoginPages.h"

namespace {

// LoadProxySettings pairs these names by index with its texts: host, port, user name, password.
// Reordering one array alone would put a value in the wrong box.
const wchar_t* const kProxyEdits[] = {L"edit_proxy_server_name", L"edit_proxy_port", L"edit_proxy_username",
                                      L"edit_proxy_password"};

// The longest "host:port" the engine's proxy text holds (a buffer of 260 with its terminator).
constexpr size_t kMaxProxyText = 259;

}  // namespace

// An empty text hides the label and returns before the tooltip is set, so the tooltip changes only
// together with a text that is shown.
void CLoginForm::ShowProxyErrorMsg(const std::wstring& text) {
    DuiLib::CControlUI* label = m_pm.FindControl(L"label_proxy_ErrorMsg");
    if (!label)
        return;
    label->SetText(text.c_str());
    if (text.empty()) {
        label->SetVisible(false);
        return;
    }
    label->SetVisible(true);
    label->SetToolTip(text.c_str());
}

// The enabled state and the background colour change together, so a switched-off proxy shows grey
// boxes. Controls the page does not have are skipped.
void CLoginForm::EnableProxyInputs(bool enable) {
    for (const wchar_t* name : kProxyEdits) {
        if (DuiLib::CControlUI* edit = m_pm.FindControl(name)) {
            edit->SetEnabled(enable);
            edit->SetAttribute(L"bkcolor", enable ? L"#FFFFFFFF" : L"#FFF8F9FA");
        }
    }
}

void CLoginForm::LoadProxySettings(bool enabled, const std::wstring& host, const std::wstring& port,
                                   const std::wstring& userName, const std::wstring& password) {
    // GetInterface gives null for a control of another class, so the pointer is tested before the
    // switch is set.
    if (DuiLib::CControlUI* control = m_pm.FindControl(L"chk_proxy")) {
        if (auto* box = static_cast<DuiLib::COptionUI*>(control->GetInterface(L"Option")))
            box->Selected(enabled, false);
    }
    EnableProxyInputs(enabled);
    if (DuiLib::CControlUI* check = m_pm.FindControl(L"btn_check_proxy"))
        check->SetVisible(enabled);
    const std::wstring* texts[] = {&host, &port, &userName, &password};
    for (size_t i = 0; i < 4; ++i)
        SetEditText(FindEdit(kProxyEdits[i]), *texts[i]);
}

ProxyCheckInput CLoginForm::ReadProxyPage() const {
    ProxyCheckInput proxy;
    proxy.enabled = IsChecked(L"chk_proxy", true);
    proxy.host = EditText(L"edit_proxy_server_name");
    proxy.port = EditText(L"edit_proxy_port");
    proxy.userName = EditText(L"edit_proxy_username");
    proxy.password = EditText(L"edit_proxy_password");
    return proxy;
}

// Verify modes have an input page of their own; every other mode goes back to the login page.
void CLoginForm::ShowInputPage() {
    SwitchPage(IsVerifyMode(login_mode) ? PAGE_VERIFY : PAGE_LOGIN, true);
}

// Has three ways out: the switch is off and nothing needs testing, the host is missing and the
// page stays, or the test runs and OnProxyChecked finishes the job.
void CLoginForm::StartCheckProxy(bool save) {
    // Kept in a member because the result arrives later, in OnProxyChecked, which reads it to
    // choose between saving and only reporting.
    save_proxy_after_check = save;
    // The inputs are taken now; the page cannot change while the test runs.
    const ProxyCheckInput proxy = ReadProxyPage();
    // With the switch off, saving still stores the host and port as typed, only with the enabled
    // value 0, so they are there when the switch goes on again.
    if (!proxy.enabled) {
        ShowErrorMsg(L"");
        if (save)
            SaveProxySettings(proxy);
        ShowInputPage();
        return;
    }
    if (m_pm.FindControl(L"edit_proxy_server_name") && proxy.host.empty()) {
        ShowProxyErrorMsg(GetLangString("ProxyUrlEmpty", L"代理服务器为空!"));
        return;
    }
    SwitchPage(PAGE_LOGGING_IN, true);
    // The thread holds the reply target and copies of the inputs, never the form itself, because
    // the window may close while the test runs. The URL is also fetched here, when the lambda is
    // made, not on the worker.
    std::shared_ptr<ReplyTarget> token = token_;
    // A counted thread: the shut-down waits for it before the stores close.
    const bool started = StartBackgroundThread("proxy test", [token, proxy, url = HealthCheckUrl()] {
        ProxyCheckResult result = CheckProxy(url, proxy);
        RunOnLoginWindow(*token, "proxy test result",
                         [proxy, result](CLoginForm& form) { form.OnProxyChecked(proxy, result); });
    });
    // The page already shows the logging-in state, so a thread that did not start must still
    // deliver a result. Status 0 takes the last branch of OnProxyChecked, which brings the proxy
    // page back.
    if (!started)
        OnProxyChecked(proxy, ProxyCheckResult{0, "the proxy test could not be started"});
}

// Sorts the result by HTTP status: 200 is a working proxy, 407 a proxy that wants other
// credentials, any other non-zero status an unknown failure, and 0 a test without a status, whose
// error text goes to the log.
void CLoginForm::OnProxyChecked(const ProxyCheckInput& proxy, const ProxyCheckResult& result) {
    if (result.status == 200) {
        LOGI << "Proxy verification success";
        if (save_proxy_after_check) {
            ShowErrorMsg(L"");
            SaveProxySettings(proxy);
            ShowInputPage();
        } else {
            SwitchPage(PAGE_PROXY, true);
            ShowProxyErrorMsg(GetLangString("ProxySuccess", L"代理检测成功!"));
        }
        return;
    }
    SwitchPage(PAGE_PROXY, true);
    if (result.status == 407) {
        LOGI << "Proxy verification failed username or password error";
        ShowProxyErrorMsg(GetLangString("ProxyPasswordError", L"代理认证失败: 用户名或密码错误!"));
    } else if (result.status != 0) {
        LOGI << "Proxy verification failed";
        ShowProxyErrorMsg(GetLangString("ProxyError", L"代理认证失败: 未知错误!"));
    } else {
        LOGI << "Proxy verification failed : " << (result.error.empty() ? "unknown error" : result.error);
        ShowProxyErrorMsg(GetLangString("ProxyExceptionError", L"代理异常，请重新设置!"));
    }
}

// Stores first and configures the engine last; either failure returns early, so the engine is not
// given a proxy that was not saved. The length counts UTF-16 units: a host of 253 with the port
// 65535 makes 253 + 1 + 5 = 259 and fits, a host of 254 is refused.
void CLoginForm::SaveProxySettings(const ProxyCheckInput& proxy) {
    const std::wstring proxyText = proxy.host + L":" + proxy.port;
    if (WideToUtf16(proxyText).size() > kMaxProxyText) {
        LOGW << "proxy not saved: host and port are longer than " << kMaxProxyText << " characters";
        ShowProxyErrorMsg(GetLangString("ProxySaveFailed", L"代理保存失败."));
        return;
    }
    std::string password = WideToAnsi(proxy.password);
    const bool saved =
        dbhelper::GetInstance().SaveHttpProxy(proxy.enabled ? 1 : 0, WideToAnsi(proxy.host),
                                              WideToAnsi(proxy.port), WideToAnsi(proxy.userName), password);
    // Runs before the result is looked at, so this narrow copy of the password is overwritten
    // whether or not the store succeeded.
    std::fill(password.begin(), password.end(), '\0');
    if (!saved) {
        ShowProxyErrorMsg(GetLangString("ProxySaveFailed", L"代理保存失败."));
        return;
    }
    ShowProxyErrorMsg(GetLangString("ProxySaveSuccess", L"代理保存成功."));
    // The engine takes the stored proxy whether the switch is on or off.
    if (CNetworkHelper* network = gdata::GlobalData::getInstance().getNetworkHelper())
        network->ConfigureProxy(proxyText);
}
