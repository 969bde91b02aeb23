// Page script in the renderer: inline scripts, scripts native code runs, the console, the
// script contexts with their calling page, extensions' native functions, dialogs, and
// pages that misbehave.

#include <json/value.h>

#include "platform/cef/CefFixture.h"
#include "win32/testing/MessageBoxes.h"

namespace {

using ceftest::RecordingClient;
using testsupport::PagesEndpoint;
using testsupport::TestService;

class CefScriptTest : public ::testing::Test {
protected:
    // The record of shown boxes and the answers prepared for them outlive a single test, so each
    // test starts with both emptied.
    void SetUp() override { win32::testing::ResetMessageBoxes(); }
    void TearDown() override {
        for (auto& [client, browser] : open_)
            ceftest::CloseAndWait(client, browser);
    }

    // Opens the page and waits for its load to end.
    CefRefPtr<CefBrowser> Load(CefRefPtr<RecordingClient> client, const std::string& path) {
        // Failures are noted with EXPECT because ASSERT can only be used in a function that
        // returns nothing. The browser given back may therefore be null.
        CefRefPtr<CefBrowser> browser = ceftest::OpenBrowser(client, pages_.Url(path));
        EXPECT_TRUE(browser);
        if (browser)
            open_.emplace_back(client, browser);
        // The page's own address is part of the text, so an inner frame that ends earlier does not
        // count. The status is left out, so a page that ended with an error status would pass as
        // well.
        EXPECT_TRUE(client->log.WaitFor("loadend " + pages_.Url(path)));
        return browser;
    }

    // Loads the page in a browser of its own and gives what it wrote to its console.
    std::vector<std::wstring> ConsoleOf(const std::string& path) {
        // The page ends after its inline scripts and its inner frames, so the console is complete
        // when it is read. With no browser the list is empty, and the caller's check of its size
        // fails.
        CefRefPtr<CefBrowser> browser = Load(new RecordingClient, path);
        return browser ? cef::testing::ConsoleTexts(browser->GetIdentifier()) : std::vector<std::wstring>();
    }

    TestService service_;
    PagesEndpoint pages_{service_};
    std::vector<std::pair<CefRefPtr<RecordingClient>, CefRefPtr<CefBrowser>>> open_;
};

TEST_F(CefScriptTest, InlineScriptsRunInOrderAndAnUncaughtErrorIsReportedWithItsLine) {
    pages_.Add(
        "/scripts.html",
        "<html>\n<head>\n<script>console.log('first', 1 + 1, {a: [1]});</script>\n"
        "<script src=\"/external.js\">console.log('never');</script>\n"
        "<script type=\"text/template\">console.log('not script');</script>\n"
        "</head>\n<body>\n<script>\n\n  missing();\n</script>\n"
        "<script>console.warn('after', typeof app, document.title, location.href.length > 0);</script>\n"
        "<title>t</title></body></html>");
    CefRefPtr<RecordingClient> client = new RecordingClient;
    CefRefPtr<CefBrowser> browser = Load(client, "/scripts.html");
    std::vector<cef::testing::ConsoleMessage> console =
        cef::testing::ConsoleMessages(browser->GetIdentifier());
    ASSERT_EQ(console.size(), 3u);
    EXPECT_EQ(console[0].message, L"first 2 {\"a\":[1]}");
    EXPECT_EQ(console[0].level, LOGSEVERITY_INFO);
    EXPECT_EQ(console[1].level, LOGSEVERITY_ERROR);
    // Finding the text at position 0 means the message starts with it. The rest of the wording is
    // left to the script engine.
    EXPECT_EQ(console[1].message.rfind(L"Uncaught ReferenceError", 0), 0u)
        << CefString(console[1].message).ToString();
    EXPECT_EQ(console[1].line, 10);
    EXPECT_EQ(console[1].source, pages_.WideUrl("/scripts.html"));
    EXPECT_EQ(console[2].message, L"after undefined t true");
    EXPECT_EQ(console[2].level, LOGSEVERITY_WARNING);
    EXPECT_TRUE(client->log.Has("console first 2 {\"a\":[1]}")) << "the client hears the console too";
}

TEST_F(CefScriptTest, ScriptsNativeCodeRunsAreRecordedPerFrameAndReachThePage) {
    pages_.AddRecorder("/recorder.html", {"greet"});
    CefRefPtr<RecordingClient> client = new RecordingClient;
    CefRefPtr<CefBrowser> browser = Load(client, "/recorder.html");
    const std::wstring text = L"O'Brien \\ \u00E9 \U0001F600";
    browser->GetMainFrame()->ExecuteJavaScript(
        CefString(L"greet(7, 'O\\'Brien \\\\ \u00E9 \\uD83D\\uDE00', true)"), CefString(), 0);
    ASSERT_TRUE(client->log.WaitFor("console {\"call\":\"greet\""));
    std::vector<std::wstring> lines = cef::testing::ConsoleTexts(browser->GetIdentifier());
    Json::Value args;
    // Reads the last console line as a recorded call of greet and fills args. The size is checked
    // before the values are taken by position.
    ASSERT_TRUE(PagesEndpoint::ParseCall(lines.back(), "greet", args));
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].asInt(), 7);
    // The JSON text is UTF-8, so it goes through CefString to be compared as wide text.
    EXPECT_EQ(CefString(args[1].asString()).ToWString(), text)
        << "surrogate escapes come back as one character";
    EXPECT_TRUE(args[2].asBool());

    auto scripts = cef::testing::ExecutedScripts(browser->GetIdentifier());
    // Checked before the Evaluate calls below, so the one entry is the ExecuteJavaScript call
    // above.
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].frameUrl, pages_.WideUrl("/recorder.html"));
    EXPECT_EQ(scripts[0].frameId, browser->GetMainFrame()->GetIdentifier());
    EXPECT_EQ(scripts[0].code.rfind(L"greet(7, ", 0), 0u);

    CefRefPtr<CefV8Value> value = cef::testing::Evaluate(browser->GetIdentifier(), "document.title + '!'");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetStringValue().ToString(), "recorder!");
    // A script that throws gives a null value, so callers have to test the result before using it.
    EXPECT_FALSE(cef::testing::Evaluate(browser->GetIdentifier(), "throw new Error('x')"));
}

TEST_F(CefScriptTest, AnExtensionsNativesKnowTheirCallingPageAndTheirValuesCrossBothWays) {
    // The native side describes its arguments by kind and ends with the address of the page that
    // called: ('x', 3, {k: 'v'}) becomes "s:x;i:3;o:v;from:" and the address. Its answer holds a
    // function the page can call in turn, and a native failure arrives as an ordinary error that
    // script can catch.
    pages_.Add("/caller.html",
               "<script>\n"
               "var r = probe.call('x', 3, {k: 'v'});\n"
               "console.log(r.text, r.numbers[0], r.numbers[1], typeof r.again);\n"
               "console.log(r.again(1.5, [1, 2], function named() {}).text);\n"
               "try { probe.fail(); } catch (e) { console.log('caught', e.message); }\n"
               "console.log(typeof probe.pass(), typeof __cef_native__, "
               "Object.keys(window).indexOf('__cef_native__'));\n"
               "</script><iframe src=\"/inner.html\"></iframe>");
    // Only one argument is passed, so the other two are described as undefined.
    pages_.Add("/inner.html", "<script>console.log(probe.call(null).text);</script>");
    std::vector<std::wstring> lines = ConsoleOf("/caller.html");
    const std::wstring caller = pages_.WideUrl("/caller.html");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], L"s:x;i:3;o:v;from:" + caller + L" 7 2.5 function");
    EXPECT_EQ(lines[1], L"d:1.500000;a:2;f:named;from:" + caller);
    EXPECT_EQ(lines[2], L"caught probe refused");
    // The native entry point can be reached by name but is not listed among the window's keys,
    // hence "function" beside -1.
    EXPECT_EQ(lines[3], L"undefined function -1");
    // The address is that of the inner frame, although it shares its browser with the outer page:
    // the caller is found by its context, not by its browser.
    EXPECT_EQ(lines[4], L"null;undefined;undefined;from:" + pages_.WideUrl("/inner.html"));
}

TEST_F(CefScriptTest, DatesCrossAsDatesAndDeclarationsMayNameParameters) {
    // Script counts dates in milliseconds and the native side in seconds, so 1500 arrives as 1.5.
    // An object with its own getTime is still a plain object. After the page replaces getTime and
    // toString, 2500 must still arrive as 2.5 and {} still as an object, so neither method can be
    // what decides.
    pages_.Add("/dates.html",
               "<script>\n"
               "var r = probe.call(new Date(1500), new Date(NaN), {getTime: function() { return 5; }});\n"
               "console.log(r.text, r.when instanceof Date, r.when.getTime());\n"
               "Date.prototype.getTime = function() { return 7; };\n"
               "Object.prototype.toString = function() { return '[object Date]'; };\n"
               "console.log(probe.call(new Date(2500), {}).text);\n"
               "console.log(probe.named('n').text);\n"
               "</script>");
    std::vector<std::wstring> lines = ConsoleOf("/dates.html");
    const std::wstring caller = pages_.WideUrl("/dates.html");
    ASSERT_EQ(lines.size(), 3u);
    // The date sent back is one day and a quarter of a second: 86400.25 seconds, or 86400250
    // milliseconds in the page.
    EXPECT_EQ(lines[0], L"t:1.500000;t:nan;o:;from:" + caller + L" true 86400250");
    EXPECT_EQ(lines[1], L"t:2.500000;o:;undefined;from:" + caller);
    // The page passes only 'n'; the 2 is added on the extension's side.
    EXPECT_EQ(lines[2], L"s:n;i:2;from:" + caller) << "a declaration may name its parameters";
}

TEST_F(CefScriptTest, EachPageHasItsOwnContextFromCreationToRelease) {
    pages_.Add("/one.html", "<script>var kept = 'one';</script>");
    pages_.Add("/two.html", "<script>console.log(typeof kept);</script>");
    ceftest::EventLog& app = ceftest::RuntimeEnvironment::AppLog();
    // The log is shared between tests, so it is emptied before the first page makes its context.
    app.Clear();
    CefRefPtr<RecordingClient> client = new RecordingClient;
    CefRefPtr<CefBrowser> browser = Load(client, "/one.html");
    // Found without waiting, since a context has to exist before the page can run its script and
    // end.
    EXPECT_TRUE(app.Has("context created " + pages_.Url("/one.html")));
    browser->GetMainFrame()->LoadURL(CefString(pages_.Url("/two.html")));
    // The second page sees no variable from the first, although the browser is the same, so it
    // must have a new context. The old one may be released a little later and is waited for.
    ASSERT_TRUE(client->log.WaitFor("console undefined"));
    EXPECT_TRUE(app.WaitFor("context released " + pages_.Url("/one.html")))
        << "the released context still names its own page";
    EXPECT_TRUE(app.Has("context created " + pages_.Url("/two.html")));
}

TEST_F(CefScriptTest, DialogsWaitForTheirAnswer) {
    pages_.Add("/dialogs.html",
               "<script>alert('hello');"
               "console.log('confirm', confirm('sure?'));"
               "console.log('prompt', prompt('name?', 'Ann'));</script>");
    CefRefPtr<RecordingClient> handled = new RecordingClient;
    // Set before the page loads, because its first dialog opens during the load. When Load returns
    // all three dialogs have been answered, so the log can be read without waiting.
    handled->answerDialogs = true;
    handled->promptAnswer = "Bo";
    Load(handled, "/dialogs.html");
    // The 0 is the dialog's type, an alert.
    EXPECT_TRUE(handled->log.Has("dialog 0 hello"));
    EXPECT_TRUE(handled->log.Has("console confirm true"));
    EXPECT_TRUE(handled->log.Has("console prompt Bo"));
    // A dialog the client takes over must not also appear as the runtime's own message box.
    EXPECT_TRUE(win32::testing::ShownMessageBoxes().empty());

    // The answers are used in order: OK for the alert, then Cancel for the confirm, which
    // therefore gives false. None is left for the prompt, which is expected to act as if OK was
    // pressed.
    win32::testing::ScriptMessageBoxAnswer(IDOK);
    win32::testing::ScriptMessageBoxAnswer(IDCANCEL);
    CefRefPtr<RecordingClient> unhandled = new RecordingClient;
    Load(unhandled, "/dialogs.html");
    EXPECT_TRUE(unhandled->log.Has("console confirm false"));
    EXPECT_TRUE(unhandled->log.Has("console prompt Ann")) << "OK gives the default text";
    auto boxes = win32::testing::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u) << "the runtime's own dialogs";
    // The caption names only the scheme, host and port of the page, not its path.
    const std::wstring origin = L"http://127.0.0.1:" + std::to_wstring(service_.Port());
    EXPECT_EQ(boxes[0].caption, L"JavaScript Alert - " + origin);
    EXPECT_EQ(boxes[1].caption, L"JavaScript Confirm - " + origin);
    EXPECT_EQ(boxes[1].type, MB_OKCANCEL);
}

TEST_F(CefScriptTest, APageNavigatesThroughLocationAndTheClientDecides) {
    pages_.Add("/next.html", "<title>next</title>");
    // The relative address is resolved against the page's own, so it leads to /next.html on the
    // same service.
    pages_.Add("/go.html", "<script>location.href = 'next.html';</script>");
    CefRefPtr<RecordingClient> client = new RecordingClient;
    CefRefPtr<CefBrowser> browser = Load(client, "/go.html");
    ASSERT_TRUE(client->log.WaitFor("loadend " + pages_.Url("/next.html")))
        << "the page that navigated away still finished its own load first";
    // A navigation begun by script is put to the client just like one begun by LoadURL. This
    // client refuses no address, so it goes ahead.
    EXPECT_TRUE(client->log.Has("browse " + pages_.Url("/next.html")));
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), pages_.Url("/next.html"));
}

TEST_F(CefScriptTest, APageThatEatsItsMemoryGetsAnErrorAndTheRendererGoesOn) {
    // The string doubles on each turn, from 8 characters to 8 times 2 to the power n: 27 turns
    // would already make over a thousand million. The loop has no other end, so the page can
    // finish only if the limit reaches it as an error it can catch.
    pages_.Add("/greedy.html",
               "<script>try { var s = 'xxxxxxxx'; while (true) s = s + s; }"
               " catch (e) { console.log('caught', e.name); }</script>");
    pages_.Add("/after.html", "<script>console.log('still here');</script>");
    CefRefPtr<RecordingClient> client = new RecordingClient;
    CefRefPtr<CefBrowser> browser = Load(client, "/greedy.html");
    EXPECT_TRUE(client->log.Has("console caught Error"));
    // The same browser is used again, to show that script still runs there after the limit was
    // hit.
    browser->GetMainFrame()->LoadURL(CefString(pages_.Url("/after.html")));
    EXPECT_TRUE(client->log.WaitFor("console still here"));
}

}  // namespace
