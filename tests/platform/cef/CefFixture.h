/*
 * Starts the browser runtime for a test program and turns its callbacks into lines of text that a
 * test can wait for and compare. RuntimeEnvironment installs the TLS context first and then
 * initializes the runtime with TestApp, which registers the script extension that ProbeHandler
 * answers. A test makes a RecordingClient, opens a browser with OpenBrowser, waits on the client's
 * log and ends with CloseAndWait. Callbacks arrive on the runtime's threads while the test runs on
 * its own, so the logs and the list of browsers are guarded by mutexes. Context events go to the
 * application's log, the others to the client's.
 */
#pragma once
// What the runtime's tests share: one runtime for the test program (started once, as a
// process does, with an application that registers a test extension), the process's
// verifying TLS context trusting the test CA, and a client that records every event it
// hears in order, so a test waits until an event came (never for a fixed time).

#include <gtest/gtest.h>

#include <Poco/Net/Context.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cef/App.h"
#include "cef/Client.h"
#include "cef/testing/CefTesting.h"
#include "support/PagesEndpoint.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "win32/Window.h"

namespace ceftest {

// An ordered record of texts that other threads append to.
class EventLog {
public:
    // Wakes every waiter, since each may be waiting for a different prefix and has to look for
    // itself.
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    // Returns a copy, so the caller can walk through it while other threads go on adding.
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    // Compares the whole text and does not wait, unlike WaitFor, which takes a prefix.
    bool Has(const std::string& event) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }
    // Waits until some event begins with `prefix`; false after `bound`.
    bool WaitFor(const std::string& prefix,
                 std::chrono::milliseconds bound = std::chrono::seconds(10)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [&] {
            for (const auto& event : events_)
                if (event.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
    }
    // Waits until `count` events begin with `prefix`; false after `bound`.
    bool WaitForCount(const std::string& prefix, size_t count,
                      std::chrono::milliseconds bound = std::chrono::seconds(10)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [&] {
            size_t seen = 0;
            for (const auto& event : events_)
                seen += event.rfind(prefix, 0) == 0 ? 1 : 0;
            // More events than asked for also satisfy the wait. A test that needs an exact number
            // must count the events itself.
            return seen >= count;
        });
    }
    // Later waits and counts see only what is added from here on, so a test can reuse one log for
    // several steps.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    // Mutable, so that the const readers can lock and wait.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
};

// The test extension's native side: "probe" answers its arguments and its caller as text
// (with a date of its own),
// "fail" throws, "pass" declines the call.
class ProbeHandler : public CefV8Handler {
public:
    // Returning true means the call was handled, with either a result or an exception text; false
    // means that this handler does not take it.
    bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval, CefString& exception) override {
        if (name.ToString() == "fail") {
            exception = CefString("probe refused");
            return true;
        }
        if (name.ToString() == "pass")
            return false;
        std::string text;
        // Each argument becomes a tag, its value and a semicolon: ("x", 3, 2.5) gives
        // "s:x;i:3;d:2.500000;". The order of the tests matters: arrays and functions are objects
        // in JavaScript too, so they have to be recognized before the general object case.
        for (const auto& argument : arguments) {
            if (argument->IsString())
                text += "s:" + argument->GetStringValue().ToString();
            else if (argument->IsInt())
                text += "i:" + std::to_string(argument->GetIntValue());
            else if (argument->IsDouble())
                text += "d:" + std::to_string(argument->GetDoubleValue());
            else if (argument->IsBool())
                text += argument->GetBoolValue() ? "b:true" : "b:false";
            else if (argument->IsDate())
                text += "t:" + std::to_string(argument->GetDateValue().GetDoubleT());
            else if (argument->IsArray())
                text += "a:" + std::to_string(argument->GetArrayLength());
            else if (argument->IsFunction())
                text += "f:" + argument->GetFunctionName().ToString();
            else if (argument->IsObject())
                text += "o:" + (argument->HasValue(CefString("k"))
                                    ? argument->GetValue(CefString("k"))->GetStringValue().ToString()
                                    : std::string());
            else if (argument->IsNull())
                text += "null";
            else
                text += "undefined";
            text += ";";
        }
        // Names the frame the call came from, or "none" when no context is current, so a test can
        // tell callers in different frames apart.
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        text += "from:" + (context ? context->GetFrame()->GetURL().ToString() : std::string("none"));
        CefRefPtr<CefV8Value> answer = CefV8Value::CreateObject();
        answer->SetValue(CefString("text"), CefV8Value::CreateString(CefString(text)),
                         V8_PROPERTY_ATTRIBUTE_NONE);
        answer->SetValue(CefString("numbers"), CefV8Value::CreateArray(2), V8_PROPERTY_ATTRIBUTE_NONE);
        // The elements are set through a fresh lookup of the array. They reach the script only if
        // GetValue hands back the stored array itself and not a copy.
        answer->GetValue(CefString("numbers"))->SetValue(0, CefV8Value::CreateInt(7));
        answer->GetValue(CefString("numbers"))->SetValue(1, CefV8Value::CreateDouble(2.5));
        // This function carries the name "probe" and this same handler, so calling it from script
        // comes back to Execute and gets another full answer.
        answer->SetValue(CefString("again"), CefV8Value::CreateFunction(CefString("probe"), this),
                         V8_PROPERTY_ATTRIBUTE_NONE);
        // One day and a quarter of a second after the Unix epoch. The fraction shows whether parts
        // of a second survive the conversion.
        answer->SetValue(CefString("when"), CefV8Value::CreateDate(CefTime(86400.25)),
                         V8_PROPERTY_ATTRIBUTE_NONE);
        retval = answer;
        return true;
    }

private:
    IMPLEMENT_REFCOUNTING(ProbeHandler);
};

// Each native declaration ties a script function to the handler, which receives the declared name.
// probe.call passes on three arguments whatever it was given, so probe.call(1) arrives as
// "i:1;undefined;undefined;". probe.named declares parameter names of its own and adds a fixed 2
// as second argument.
constexpr char kProbeExtension[] =
    "var probe = {};"
    "(function() {"
    "  probe.call = function(a, b, c) { native function probe(); return probe(a, b, c); };"
    "  probe.fail = function() { native function fail(); return fail(); };"
    "  probe.pass = function() { native function pass(); return pass(); };"
    "  probe.named = function(x) { native function probe(first, second); return probe(x, 2); };"
    "})();";

// One object plays the application and both process handlers, which works because the runtime is
// started in a single process.
class TestApp : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
public:
    explicit TestApp(EventLog& log) : log_(log) {}
    void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> commandLine) override {
        // One switch is given with its leading dashes and the other without, so both spellings are
        // passed to the command line.
        commandLine->AppendSwitch(CefString("--no-proxy-server"));
        commandLine->AppendSwitchWithValue(CefString("touch-events"), CefString("1"));
    }
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
    // Stores the result of the thread check rather than the mere fact of the call. The flag is
    // therefore true only if the callback came, and came on the expected thread.
    void OnContextInitialized() override { ContextInitializedOnUi() = CefCurrentlyOn(TID_UI); }
    void OnWebKitInitialized() override {
        WebKitInitializedOnRenderer() = CefCurrentlyOn(TID_RENDERER);
        // Registered at this point because an extension has to be known before the script contexts
        // that are to contain it are created.
        CefRegisterExtension(CefString("v8/probe"), CefString(kProbeExtension), new ProbeHandler);
    }
    void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context>) override {
        log_.Add("context created " + frame->GetURL().ToString());
    }
    void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context>) override {
        log_.Add("context released " + frame->GetURL().ToString());
    }

    // Atomic because a runtime thread writes the flag while a test may read it from another.
    static std::atomic<bool>& ContextInitializedOnUi() {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static std::atomic<bool>& WebKitInitializedOnRenderer() {
        static std::atomic<bool> flag{false};
        return flag;
    }

private:
    // Held by reference, so the log must outlive the application. RuntimeEnvironment passes its
    // static log.
    EventLog& log_;
    IMPLEMENT_REFCOUNTING(TestApp);
};

// The runtime of the test program, and the log of its application.
class RuntimeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The SSL library has to be initialized before a context is made, and the context has to
        // be installed before the runtime starts to make requests.
        Poco::Net::initializeSSL();
        Poco::Net::Context::Params params;
        params.caLocation = testsupport::TestCertificates::Get().caFile;
        params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
        Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
        // Adds the check that the certificate belongs to the host, on top of the check of its
        // chain.
        context->enableExtendedCertificateVerification(true);
        // The handler refuses a certificate that failed verification; false marks it as the client
        // side's handler.
        Poco::Net::SSLManager::instance().initializeClient(
            nullptr, new Poco::Net::RejectCertificateHandler(false), context);
        CefSettings settings;
        // The runtime's UI work gets its own thread, so a test can block in a wait while events
        // keep coming.
        settings.multi_threaded_message_loop = 1;
        // With the renderer in this process, its callbacks can write straight into the log and
        // flags that the tests read.
        settings.single_process = 1;
        settings.locale = CefString("zh-CN");
        // The download tests compare the User-Agent header of a real request with this text.
        settings.user_agent = CefString("HalvoTest/1.0");
        ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, new TestApp(AppLog()), nullptr));
    }
    // The runtime expects its browsers to be closed by now, which is why tests wait for the
    // "closed" event and do not just ask for the close.
    void TearDown() override { CefShutdown(); }

    static EventLog& AppLog() {
        static EventLog log;
        return log;
    }
};

// A client that records its events: "created <id>", "loadstart <url>", "loadend <url> <status>",
// "loaderror <url> <code>", "title <text>", "console <text>", "popup <url>", "browse <url>",
// "auth <proxy|server> <host> <port> <realm>", "dialog <type> <text>", "doclose <id>", "closed <id>".
class RecordingClient : public CefClient,
                        public CefDisplayHandler,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefRequestHandler,
                        public CefJSDialogHandler {
public:
    EventLog log;
    // The fields from here to promptAnswer steer the callbacks and are read without a lock. Set
    // them before the browser opens, or while no callback can be running.
    bool blockPopups = true;
    std::vector<std::string> refusedPrefixes;
    // While this is empty, a request for credentials is logged and declined.
    std::optional<std::pair<std::string, std::string>> credentials;
    bool answerDialogs = false;
    std::string promptAnswer;

    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }

    void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override {
        log.Add("title " + title.ToString());
    }
    bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString& message,
                          const CefString&, int) override {
        log.Add("console " + message.ToString());
        return true;
    }
    bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url, const CefString&,
                       WindowOpenDisposition, bool, const CefPopupFeatures&, CefWindowInfo&,
                       CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) override {
        log.Add("popup " + url.ToString());
        // True stops the popup. It is logged either way, so a blocked one can still be checked.
        return blockPopups;
    }
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The browser is listed before its event is logged, so a test woken by "created" finds it
        // in the list.
        browsers_.push_back(browser);
        log.Add("created " + std::to_string(browser->GetIdentifier()));
    }
    bool DoClose(CefRefPtr<CefBrowser> browser) override {
        log.Add("doclose " + std::to_string(browser->GetIdentifier()));
        // False lets the close go on; true would leave it to the client.
        return false;
    }
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
        log.Add("closed " + std::to_string(browser->GetIdentifier()));
    }
    void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType) override {
        log.Add("loadstart " + frame->GetURL().ToString());
    }
    void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) override {
        log.Add("loadend " + frame->GetURL().ToString() + " " + std::to_string(status));
    }
    void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode code, const CefString&,
                     const CefString& url) override {
        // Takes the address from the argument and not from the frame, as the frame may still show
        // the page it had before the failure.
        log.Add("loaderror " + url.ToString() + " " + std::to_string(code));
    }
    bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool,
                        bool) override {
        const std::string url = request->GetURL().ToString();
        // Logged before the decision, so a refused navigation leaves its "browse" line as well.
        log.Add("browse " + url);
        for (const auto& prefix : refusedPrefixes)
            if (url.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    bool GetAuthCredentials(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, bool isProxy, const CefString& host,
                            int port, const CefString& realm, const CefString&,
                            CefRefPtr<CefAuthCallback> callback) override {
        log.Add(std::string("auth ") + (isProxy ? "proxy " : "server ") + host.ToString() + " " +
                std::to_string(port) + " " + realm.ToString());
        if (!credentials)
            return false;
        callback->Continue(CefString(credentials->first), CefString(credentials->second));
        return true;
    }
    bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, JSDialogType type, const CefString& message,
                    const CefString&, CefRefPtr<CefJSDialogCallback> callback, bool&) override {
        log.Add("dialog " + std::to_string(type) + " " + message.ToString());
        if (!answerDialogs)
            return false;
        // Accepts the dialog. The text matters to a prompt; an alert or a confirmation has no use
        // for it.
        callback->Continue(true, CefString(promptAnswer));
        return true;
    }

    // The browser made with this client, once it was; waits for it.
    CefRefPtr<CefBrowser> WaitForBrowser(size_t index = 0) {
        // Index 0 needs one "created" event, index 1 needs two. The outcome of the wait is not
        // used: the size check below decides, and gives null if the browser did not come. After
        // the log was cleared, the wait may run to its bound before the browser is returned.
        log.WaitForCount("created", index + 1);
        std::lock_guard<std::mutex> lock(mutex_);
        return browsers_.size() > index ? browsers_[index] : nullptr;
    }

private:
    std::mutex mutex_;
    // In order of creation. Closed browsers keep their place, so an index goes on meaning the same
    // browser.
    std::vector<CefRefPtr<CefBrowser>> browsers_;
    IMPLEMENT_REFCOUNTING(RecordingClient);
};

inline CefWindowInfo PopupWindow() {
    CefWindowInfo info;
    info.SetAsPopup(nullptr, CefString("test"));
    return info;
}

// Opens a browser for `url` with `client` and waits until it exists.
inline CefRefPtr<CefBrowser> OpenBrowser(CefRefPtr<RecordingClient> client, const std::string& url) {
    // A failed creation is reported but does not stop the helper, so the result can be null after
    // the wait and callers should check it.
    EXPECT_TRUE(CefBrowserHost::CreateBrowser(PopupWindow(), client.get(), CefString(url),
                                              CefBrowserSettings(), nullptr));
    return client->WaitForBrowser();
}

inline void CloseAndWait(CefRefPtr<RecordingClient> client, CefRefPtr<CefBrowser> browser) {
    // True forces the close, so no page can hold it up with a question to the user.
    browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(client->log.WaitFor("closed " + std::to_string(browser->GetIdentifier())));
}

}  // namespace ceftest
