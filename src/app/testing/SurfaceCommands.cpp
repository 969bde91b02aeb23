/*
 * Carries out one test-surface request and returns its JSON answer. RunSurfaceCommand takes one of
 * three ways: the window list, the engine commands, or RunWindowCommand, which first finds the
 * window and then acts on it or on a control in it. Nothing is kept between requests: the open
 * windows are enumerated afresh each time, so a window that has closed is simply no longer found.
 * It has to run on the thread that owns the windows, since ObjectType reads the live object behind
 * a handle.
 */
#include "app/testing/SurfaceCommands.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/testing/EngineCommands.h"
#include "browser/CEFWebkitUI.h"
#include "core/Text.h"
#include "duilib/WindowWnd.h"
#include "duilib/testing/UiDriver.h"
#include "win32/Window.h"

namespace app_testing {

namespace {

using DuiLib::testing::Outcome;
using DuiLib::testing::UiWindow;

// The type of the window library's object behind a window ("CFrameWnd"), "" for a window
// that is none of the library's.
std::string ObjectType(const UiWindow& window) {
    // Manager() is asked before the user data is touched: in a window that is not the library's,
    // that slot may hold anything, and typeid would follow it as if it were an object.
    if (window.Manager() == nullptr)
        return std::string();
    auto* object = reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(window.Handle(), GWLP_USERDATA));
    if (object == nullptr)
        return std::string();
    const char* mangled = typeid(*object).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the holder with std::free.
    // "9CFrameWnd", for example, becomes "CFrameWnd".
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    // When demangling fails the raw name is returned. Either text is copied into the returned
    // string before the holder frees it.
    return status == 0 && name ? name.get() : mangled;
}

BOOL CollectWindow(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<UiWindow>*>(list)->emplace_back(hwnd);
    // TRUE keeps the enumeration going; FALSE would end it after the first window.
    return TRUE;
}

// Every open top-level window, front first.
std::vector<UiWindow> OpenWindows() {
    std::vector<UiWindow> windows;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The list runs front first, so among several windows of one class or type the frontmost wins.
// `found` is left as it was when nothing matches.
bool FindWindowNamed(const std::string& name, UiWindow& found) {
    const std::wstring wide = Utf8ToWide(name);
    for (const UiWindow& window : OpenWindows()) {
        if (window.ClassName() == wide || ObjectType(window) == name) {
            found = window;
            return true;
        }
    }
    return false;
}

Json::Value FromOutcome(const Outcome& outcome) {
    return outcome ? Accepted() : Refusal(outcome.Why());
}

Json::Value ListWindows() {
    Json::Value answer = Accepted();
    // Set before the loop so that "windows" is an array even when it stays empty.
    answer["windows"] = Json::Value(Json::arrayValue);
    for (const UiWindow& window : OpenWindows()) {
        Json::Value entry;
        entry["class"] = WideToUtf8(window.ClassName());
        entry["type"] = ObjectType(window);
        entry["title"] = WideToUtf8(window.Title());
        entry["shown"] = window.IsShown();
        answer["windows"].append(entry);
    }
    return answer;
}

// A control that does not exist is no error here: the answer is still ok, with "exists" false, so
// a test can ask again until the control appears.
Json::Value DescribeControl(UiWindow& window, const std::wstring& name) {
    Json::Value answer = Accepted();
    answer["exists"] = window.Control(name.c_str()) != nullptr;
    answer["visible"] = window.IsControlVisible(name.c_str());
    answer["enabled"] = window.IsControlEnabled(name.c_str());
    answer["selected"] = window.IsSelected(name.c_str());
    answer["text"] = WideToUtf8(window.Text(name.c_str()));
    return answer;
}

// A browser control: its page's address and whether it is still loading; with "code", runs
// that script in the page first, as the page's own would run.
Json::Value BrowserCommand(UiWindow& window, const std::wstring& name, const Json::Value& request) {
    auto* webkit = window.ControlAs<DuiLib::CCEFWebkitUI>(name.c_str(), L"WKEWebkit");
    if (webkit == nullptr)
        return Refusal("no browser control \"" + WideToUtf8(name) + "\"");
    CefRefPtr<CefBrowser> browser = webkit->GetBrowser();
    if (request.isMember("code")) {
        // Only running a script needs the browser to be made already. A plain question before that
        // is answered with "made" and "loading" false.
        if (!browser)
            return Refusal("the browser of \"" + WideToUtf8(name) + "\" is not made yet");
        // The state below is read right after this call. CEF runs page script in the renderer
        // process, so its effect on the address or on loading may show only in a later answer.
        webkit->RunJs(CefString(Utf8ToWide(request["code"].asString())));
    }
    Json::Value answer = Accepted();
    answer["made"] = static_cast<bool>(browser);
    answer["loading"] = browser ? browser->IsLoading() : false;
    answer["url"] = WideToUtf8(webkit->GetURL().ToWString());
    return answer;
}

Json::Value RunWindowCommand(const std::string& op, const Json::Value& request) {
    UiWindow window;
    const std::string windowName = request["window"].asString();
    // The window is looked up before the op is judged, so an unknown op on a window that is not
    // open is refused for the window, not for the op.
    if (!FindWindowNamed(windowName, window))
        return Refusal("no open window \"" + windowName + "\"");
    const std::wstring control = Utf8ToWide(request["control"].asString());
    if (op == "control")
        return DescribeControl(window, control);
    if (op == "click")
        return FromOutcome(window.Click(control.c_str()));
    if (op == "hover")
        return FromOutcome(window.Hover(control.c_str()));
    if (op == "type")
        return FromOutcome(window.Type(control.c_str(), Utf8ToWide(request["text"].asString())));
    if (op == "select")
        return FromOutcome(window.Select(control.c_str(), request.get("selected", true).asBool()));
    // A key goes to the window as a whole; a "control" in the request is ignored here, as it is
    // for "close".
    if (op == "key")
        return FromOutcome(window.PressKey(static_cast<WPARAM>(request["key"].asUInt())));
    if (op == "page")
        return BrowserCommand(window, control, request);
    if (op == "close")
        return FromOutcome(window.CloseBox());
    return Refusal("unknown command \"" + op + "\"");
}

}  // namespace

Json::Value Accepted() {
    Json::Value answer;
    answer["ok"] = true;
    return answer;
}

Json::Value Refusal(const std::string& why) {
    Json::Value answer;
    answer["ok"] = false;
    answer["error"] = why;
    return answer;
}

Json::Value RunSurfaceCommand(const Json::Value& request) {
    const std::string op = request["op"].asString();
    if (op == "windows")
        return ListWindows();
    // rfind with position 0 can match only at the very start: "engine.state" gives 0, while
    // "my.engine.state" gives npos and goes on as a window command.
    if (op.rfind("engine.", 0) == 0) {
        Json::Value answer = RunEngineCommand(request);
        return answer.isNull() ? Refusal("unknown command \"" + op + "\"") : answer;
    }
    return RunWindowCommand(op, request);
}

}  // namespace app_testing
