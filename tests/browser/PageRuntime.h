#pragma once
// The page object as the tests, the benchmark and the fuzzer drive it: a runtime started with
// the browser application, whose renderer registers the extension "v8/app" with the page
// bridge, and beside it "v8/raw", whose members reach the same natives with whatever arguments
// the page passes (raw.Name(...) calls the native Name with exactly those), so a page can
// make calls that app's fixed parameter lists never make. The service's pages come from an
// HTTPS test service that the settings name as the web host, trusted through the test CA;
// pages of other origins from a second one; the local store lives in a scratch home. A
// recording window on the main thread stands in for the main window as the receiver of what
// the bridge posts and sends.

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browser/CEFV8HandlerEx.h"
#include "browser/CefClientApp.h"
#include "browser/PageFunctions.h"
#include "cef/App.h"
#include "cef/Client.h"
#include "cef/testing/CefTesting.h"
#include "core/GlobalData.h"
#include "core/PageMessages.h"
#include "core/Settings.h"
#include "db/dbhelper.h"
#include "meetingsdk/ChatController.h"
#include "net/TlsClientContext.h"
#include "support/PagesEndpoint.h"
#include "support/ScratchHome.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"

namespace pagetest {

using testsupport::PagesEndpoint;
using testsupport::TestService;

inline gdata::GlobalData& Session() {
    return gdata::GlobalData::getInstance();
}

// One message as a stand-in window received it, its payload read and freed.
struct Received {
    HWND to = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::wstring text;   // the heap or stacked text it carried
    std::wstring text2;  // a second one (the participants of a start)
    int32_t chatType = 0;
    int32_t chatReceiver = 0;
    const wchar_t* chatContent = nullptr;
    bool sent = false;  // handled while the page's call was still running
};

// The main window's stand-in, and a window that stands for the one hosting the portal page:
// both record every message of the client's own (and the close request) and free what it
// carries, as the main window's handlers do. Main thread only.
class MainWindowStandIn {
public:
    static MainWindowStandIn& Get() {
        static MainWindowStandIn* window = new MainWindowStandIn;  // lives as long as the process
        return *window;
    }

    HWND Handle() const { return window_; }
    HWND HostHandle() const { return host_; }
    std::vector<Received>& Messages() { return messages_; }
    // While true, a message the window handles was sent by a page's call still running.
    bool inCall = false;
    // Runs inside the handler of each message before it is recorded (a test looks at the
    // page from there, while a sent message holds the page's call).
    std::function<void(const Received&)> onMessage;

private:
    MainWindowStandIn() {
        WNDCLASSEXW form{};
        form.lpfnWndProc = &MainWindowStandIn::Procedure;
        form.lpszClassName = L"HLVPageObjectMainStandIn";
        RegisterClassExW(&form);
        window_ =
            CreateWindowExW(0, form.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        host_ =
            CreateWindowExW(0, form.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_LOGOUT_REQUEST && message != WM_CLOSE && message < 2000)
            return DefWindowProcW(window, message, wParam, lParam);
        MainWindowStandIn& self = Get();
        Received received;
        received.to = window;
        received.message = message;
        received.wParam = wParam;
        received.lParam = lParam;
        received.sent = self.inCall;
        Read(received);
        if (self.onMessage)
            self.onMessage(received);
        self.messages_.push_back(received);
        return 0;
    }

    // Takes the payload over, as the main window's handler of that message does.
    static void Read(Received& received) {
        const WPARAM wParam = received.wParam;
        const LPARAM lParam = received.lParam;
        switch (received.message) {
            case WM_WEB_SHOW_HISTORY_MEETING_DETAILS:
            case WM_WEB_SHOW_INDIVIDUAL_DIALOG:
            case WM_WEB_SHOW_MY_MEETING_DIALOG:
            case WM_WEB_SHOW_ADD_PARTICIPANT_DIALOG:
            case WM_IM_RECEIVE_MESSAGES:
            case WM_IM_RECEIVE_CMD_MESSAGES:
            case WM_UI_SKIP_TO_MEETING:
            case WM_UI_JUMP_TO_SCHEDULE:
                received.text = std::unique_ptr<CefString>(reinterpret_cast<CefString*>(lParam))->ToWString();
                break;
            case WM_WEB_CHANGE_USER_NAME:
            case WM_UI_ACCOUNT_INVALID:
                received.text = *std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(wParam));
                break;
            case WM_UI_DOWNLOAD_CLOUD_FILES:
            case WM_UI_CANCEL_DOWNLOAD:  // no text: every download
                if (wParam)
                    received.text = *std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(wParam));
                break;
            case WM_WEB_UPDATE_USER_INFO:
            case WM_WEB_OPEN_LOCAL_BROWSER:
            case WM_WEB_SUBTITLE_CONFIG:
                received.text =
                    CefString(*std::unique_ptr<std::string>(reinterpret_cast<std::string*>(lParam)))
                        .ToWString();
                break;
            case WM_WEB_SEND_WEBINAR_CHAT: {
                std::unique_ptr<HLVSDK::WebinarChatMessage> chat(
                    reinterpret_cast<HLVSDK::WebinarChatMessage*>(wParam));
                received.text = *std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(lParam));
                received.chatType = chat->messageType;
                received.chatReceiver = chat->receiverUserId;
                received.chatContent = chat->content;
                break;
            }
            case WM_START_MEETING:
                if (lParam) {
                    const auto* info = reinterpret_cast<const StartMeetingInfo*>(lParam);
                    received.text = info->topic;
                    received.text2 = info->participants;
                }
                break;
            default:
                break;
        }
    }

    HWND window_ = nullptr;
    HWND host_ = nullptr;
    std::vector<Received> messages_;
};

// Every name the bridge has a function for, and those the pages know without one.
inline std::vector<std::string> PageFunctionNames() {
    std::vector<std::string> names = {"getSubtitlesConfig", "onSubtitlesConfigChange",
                                      "showSubtitles",      "shortProcessReportHandler",
                                      "isUserDeprompt",     "noSuchFunction"};
    for (const auto* family : {&WindowPageFunctions(), &MeetingPageFunctions(), &QuestionPageFunctions(),
                               &ImPageFunctions(), &DownloadPageFunctions()})
        for (const PageFunction& function : *family)
            names.push_back(CefString(function.name).ToString());
    return names;
}

// raw.Name(...) calls the bridge's native Name with the page's own arguments.
inline std::string RawExtensionScript() {
    std::string script = "var raw = {};(function() {";
    for (const std::string& name : PageFunctionNames())
        script += "raw." + name + " = function() { native function " + name + "(); return " + name +
                  ".apply(this, arguments); };";
    return script + "})();";
}

// An extension a program adds beside app and raw (a benchmark's baseline).
struct ExtraExtension {
    std::string name;
    std::string script;
    CefRefPtr<CefV8Handler> handler;
};

// The browser application, whose renderer registers the page object in every page, with raw
// and the extensions a program asked for besides, all served by the application's bridge.
class PageApp : public CCefClientApp {
public:
    explicit PageApp(std::vector<ExtraExtension> extras) : extras_(std::move(extras)) {}

    void OnWebKitInitialized() override {
        Bridge() = GetBridge();
        CCefClientApp::OnWebKitInitialized();
        CefRegisterExtension(CefString("v8/raw"), CefString(RawExtensionScript()), Bridge());
        for (const ExtraExtension& extra : extras_)
            CefRegisterExtension(CefString(extra.name), CefString(extra.script), extra.handler);
    }

    // The bridge the extensions were registered with.
    static CefRefPtr<CCEFV8HandlerEx>& Bridge() {
        static CefRefPtr<CCEFV8HandlerEx>* bridge = new CefRefPtr<CCEFV8HandlerEx>;
        return *bridge;
    }

private:
    std::vector<ExtraExtension> extras_;
};

// A browser on one page: opened and loaded (Open waits for both), closed when it goes.
class PageBrowser : public CefClient, public CefLifeSpanHandler, public CefLoadHandler {
public:
    // Null when the browser was not made or its main frame did not load `url` in time.
    static CefRefPtr<PageBrowser> Open(const std::string& url) {
        CefRefPtr<PageBrowser> client = new PageBrowser;
        CefWindowInfo info;
        info.SetAsPopup(nullptr, CefString("page"));
        if (!CefBrowserHost::CreateBrowser(info, client.get(), CefString(url), CefBrowserSettings(), nullptr))
            return nullptr;
        std::unique_lock<std::mutex> lock(client->mutex_);
        if (!client->changed_.wait_for(lock, std::chrono::seconds(20),
                                       [&] { return client->loaded_ == url; }))
            return nullptr;
        return client;
    }

    ~PageBrowser() override = default;

    int Id() const { return browser_->GetIdentifier(); }
    CefRefPtr<CefBrowser> Browser() const { return browser_; }
    // Closes the browser and waits until it is gone.
    void Close() {
        browser_->GetHost()->CloseBrowser(true);
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return closed_; });
    }

    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
        std::lock_guard<std::mutex> lock(mutex_);
        browser_ = browser;
    }
    void OnBeforeClose(CefRefPtr<CefBrowser>) override {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) override {
        if (!frame->IsMain())
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        loaded_ = frame->GetURL().ToString();
        changed_.notify_all();
    }

private:
    PageBrowser() = default;

    std::mutex mutex_;
    std::condition_variable changed_;
    CefRefPtr<CefBrowser> browser_;
    std::string loaded_;
    bool closed_ = false;
    IMPLEMENT_REFCOUNTING(PageBrowser);
};

// The services, settings, store, main window stand-in and runtime of one program.
class PageRuntime {
public:
    // False when a part could not be started.
    bool Start(std::vector<ExtraExtension> extras = {}) {
        const std::string settingsFile = home.File("settings.ini");
        std::ofstream(settingsFile) << "[Endpoints]\nWebHost = 127.0.0.1:" << service.Port()
                                    << "\n[Pages]\nAllowedHosts = https://localhost:" << drive.Port()
                                    << "/middle/index.html, app.other.example:8443\n[Tls]\nCaFile = "
                                    << testsupport::TestCertificates::Get().caFile << "\n";
        setenv("HALVO_SETTINGS", settingsFile.c_str(), 1);
        settings::Reload();
        if (!net::InstallClientTlsContext() || !dbhelper::GetInstance().initDB())
            return false;
        MainWindowStandIn::Get();
        Session().setMainWnd(MainWindowStandIn::Get().Handle());
        CefSettings cefSettings;
        cefSettings.multi_threaded_message_loop = 1;
        cefSettings.single_process = 1;
        return CefInitialize(CefMainArgs(), cefSettings, new PageApp(std::move(extras)), nullptr);
    }

    void Stop() {
        CefShutdown();
        dbhelper::GetInstance().CloseDB();
        unsetenv("HALVO_SETTINGS");
        // The runtime itself is never destroyed; its services end here, their threads joined.
        for (TestService* server : {&service, &foreign, &drive})
            server->Stop();
    }

    testsupport::ScratchHome home;
    TestService service{TestService::Https};  // the web host
    PagesEndpoint pages{service};
    TestService foreign{TestService::Https};  // another origin on the same machine
    PagesEndpoint foreignPages{foreign};
    TestService drive{TestService::Https};  // a host of Pages.AllowedHosts, reached as localhost
    PagesEndpoint drivePages{drive};
};

// A describing text of a page's answer: "undefined", "null", "true", "false", "7", "s:text",
// or "threw" when the page's script raised an error.
inline std::string Describe(const CefRefPtr<CefV8Value>& value) {
    if (!value)
        return "threw";
    if (value->IsUndefined())
        return "undefined";
    if (value->IsNull())
        return "null";
    if (value->IsBool())
        return value->GetBoolValue() ? "true" : "false";
    if (value->IsInt())
        return std::to_string(value->GetIntValue());
    if (value->IsString())
        return "s:" + value->GetStringValue().ToString();
    return "other";
}

}  // namespace pagetest
