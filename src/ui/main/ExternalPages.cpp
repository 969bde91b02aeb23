// Pages the main window opens outside its tabs: the management platform in the user's own
// browser (a Google, Firefox or Sogou installation preferred to the system's default), an
// address a page asks to open in the system's browser, and the cloud-drive registration in
// a modal page window. Nothing reaches a command interpreter: a browser is started by
// argument vector, and only http(s) addresses without a double quote are opened at all.
// Main thread, except the management reply and the operations marked any thread.

#include <map>
#include <string>

#include "browser/WebBorwerWnd.h"
#include "core/Crypto.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "duilib/DPI.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/PageJsonText.h"
#include "ui/main/ReplyReading.h"
#include "ui/main/ShellOpen.h"
#include "win32/Shell.h"
#include "win32/Win32.h"

namespace {

// The client size at 96 DPI. A monitor at 144 DPI makes it 1500 by 900.
constexpr int kRegisterWindowWidth = 1000;
constexpr int kRegisterWindowHeight = 600;

// Searching backwards from position 0 can match only at the start, so this is a prefix test, and a
// case-sensitive one. An empty address fails it. A double quote is refused because it would end
// the quoted argument that OpenManagementPlatform builds.
bool IsOpenableWebAddress(const std::wstring& url) {
    return (url.rfind(L"http://", 0) == 0 || url.rfind(L"https://", 0) == 0) &&
           url.find(L'"') == std::wstring::npos;
}

}  // namespace

// Uses the address kept in the session when there is one, and otherwise asks the backend, keeps
// the answer and opens it. Without a signed-in user nothing is requested.
void CFrameWnd::DoBtnManagementPlatform() {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    const std::wstring stored = session.getLivePlatformUrl();
    if (!stored.empty()) {
        OpenManagementPlatform(stored);
        return;
    }
    auto user = session.getLoginInfo();
    if (!user) {
        LOGE << "null data.";
        return;
    }
    Json::Value body;
    body["Token"] = WideToAnsi(user->Token);
    body["MeetingId"] = "";
    body["UrlType"] = 2;
    // The reply captures nothing, so it does not depend on the main window still existing. It
    // works through the session and a static method only.
    PostAsynJson(
        settings::GetWide(settings::key::kLiveApiBaseUrl), L"/auth/getToLiveUrl", user->Token, body,
        [](int status, const Json::Value& reply, const std::wstring&) {
            if (status != 200)
                return;
            std::wstring url;
            // Set last, after the address was read, so any earlier stop leaves it false. It marks
            // a reply with code 0 even if the address in it is empty.
            bool signedIn = false;
            ReadReply("getToLiveUrl", [&] {
                if (ReplyCode(reply) != 0)
                    return;
                url = AnsiToWide(reply["Data"]["Url"].asString());
                signedIn = true;
            });
            if (!signedIn)
                return;
            // Later clicks reuse this address without a request. An empty one is refused by
            // OpenManagementPlatform, and since it counts as not stored, the next click asks
            // again.
            gdata::GlobalData::getInstance().setLivePlatformUrl(url);
            OpenManagementPlatform(url);
        },
        NowEpochMs());
}

void CFrameWnd::OpenManagementPlatform(const std::wstring& url) {
    if (!IsOpenableWebAddress(url)) {
        LOGE << "url empty!";
        return;
    }
    const std::wstring browser = GetDefaultBrowserPath();
    LOGI << "get browser command:" << WideToAnsi(browser);
    if (browser.empty()) {
        // With no preferred browser installed, the shell opens the address in the system's default
        // one.
        ShellExecuteW(nullptr, L"open", url.c_str(), L"", nullptr, SW_SHOW);
        return;
    }
    // Two quoted arguments: the program and the address, which holds no quote of its own.
    const std::wstring command = L"\"" + browser + L"\" \"" + url + L"\"";
    // The log gets the redacted address, while the command itself carries the full one.
    LOGI << "after request browser command = \"" << WideToAnsi(browser) << "\" \""
         << WideToAnsi(hlog::RedactUrl(url)) << "\"";
    // WinExec reports success with a value above 31. The result is logged and changes nothing
    // else.
    const UINT result = WinExec(WideToAnsi(command).c_str(), SW_SHOW);
    LOGI << "exec command with specify browser ret:" << result;
}

// Returns the program of the first preferred browser found, or an empty string, which sends the
// caller to the shell. The order of the names is the preference: with Firefox and Sogou both
// installed, Firefox is taken.
std::wstring CFrameWnd::GetDefaultBrowserPath() {
    std::map<std::wstring, std::wstring> browsers;
    GetInstalledBrowsers(HKEY_CURRENT_USER, browsers);
    GetInstalledBrowsers(HKEY_LOCAL_MACHINE, browsers);
    for (const wchar_t* name : {L"Google", L"Firefox", L"Sogou"}) {
        auto found = browsers.find(name);
        // An entry without a program path counts as not installed, and the search goes on with the
        // next name.
        if (found != browsers.end() && !found->second.empty())
            return found->second;
    }
    return std::wstring();
}

// Expects a JSON object with a string member "url". The object test comes before the member is
// read, because reading a named member of another JSON type is an error in the library.
void CFrameWnd::H5NotifyOpenLocalBrowser(const std::string& json) {
    LOGD << "[CFrameWnd::H5NotifyOpenLocalBrowser] json content: " << hlog::RedactSecrets(json);
    Json::Value value;
    if (!ParsePageJson(json, value) || !value.isObject()) {
        LOGE << "[CFrameWnd::H5NotifyOpenLocalBrowser] json string is error";
        return;
    }
    // A missing member reads as null, so it fails the string test and the request ends quietly.
    const Json::Value& url = value["url"];
    if (!url.isString())
        return;
    std::wstring address;
    // The text comes from a page and may hold invalid bytes. The exception stops here instead of
    // reaching the code that delivered the page's message.
    try {
        address = Utf8ToWide(url.asString());
    } catch (...) {
        LOGE << "[CFrameWnd::H5NotifyOpenLocalBrowser] the address is no UTF-8";
        return;
    }
    OpenWebAddressInShell(address);
}

// Runs one modal page window and returns 0 on every path, so the result tells the caller nothing.
// A window left from an earlier request is closed first.
int CFrameWnd::H5NotifyShowRegisiterqVault() {
    LOGD << "CFrameWnd::H5NotifyShowRegisiterqVault";
    CloseWindowByHandle(m_hQVaultRegisterWnd);
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user) {
        LOGD << "[CFrameWnd::H5NotifyShowRegisiterqVault] user info is null";
        return 0;
    }
    const std::wstring drivePage = CurrentAppBaseUrl() + L"win/qvault";
    std::wstring url = drivePage;
    // A user with BindingPellum set goes straight to the drive page. Others start at the middle
    // page, which gets the drive page as its redirectUrl.
    if (!user->BindingPellum) {
        const std::wstring appId = settings::GetWide(settings::key::kMiniAppId);
        // An app id of "abc" and a time text of "123" give "abc_123", which goes into the address
        // as "YWJjXzEyMw==".
        const std::string uuid = WideToUtf8(appId) + "_" + MakeTimestampText();
        url = settings::GetWide(settings::key::kMiniAppBaseUrl) +
              L"/middle/index.html#/middlePage?pageType=0" + L"&deviceId=" + AnsiToWide(GetMachineGuid()) +
              L"&appId=" + appId + L"&appKey=" + settings::GetWide(settings::key::kMiniAppKey) +
              L"&appTitle=" + GetLangString("HalvoDesk", L"Halvo") + L"&mobile=" + user->IMId +
              L"&redirectUrl=" + drivePage + L"&uuid=" +
              AnsiToWide(Base64Encode(reinterpret_cast<const unsigned char*>(uuid.data()), uuid.size()));
    }
    PointSkinsAtProgramFolder();
    CWebBorwerWnd window(WideToUtf8(url), L"", m_hWnd);
    if (window.Create(nullptr, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the cloud-drive registration could not be made";
        return 0;
    }
    // The size is set before the window is centred, because centring works from the current size.
    const double scale = DuiLib::CDPI::GetMainMonitorDPI() / 96.0;
    window.ResizeClient(static_cast<int>(kRegisterWindowWidth * scale),
                        static_cast<int>(kRegisterWindowHeight * scale));
    window.CenterWindow();
    // Known only while the modal loop runs, so that a repeated request can close this window
    // through the call at the top.
    m_hQVaultRegisterWnd = window.GetHWND();
    window.ShowModal();
    m_hQVaultRegisterWnd = nullptr;
    return 0;
}
