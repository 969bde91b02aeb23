#pragma once
// The main window's browser controls as its tests reach them: a control by name, whether
// every browser is made and done loading, the scripts a page ran and the page requests the
// test service saw. Window thread only (the request counts any thread).

#include <string>
#include <vector>

#include "browser/CEFWebkitUI.h"
#include "cef/testing/CefTesting.h"
#include "core/WindowMessages.h"
#include "net/HttpRequest.h"
#include "ui/MainWindowFixture.h"

namespace uitest {

inline DuiLib::CCEFWebkitUI* Webkit(const UiWindow& window, LPCTSTR name) {
    return window.ControlAs<DuiLib::CCEFWebkitUI>(name, L"WKEWebkit");
}

inline DuiLib::CCEFWebkitUI* Webkit(MainSession& main, LPCTSTR name) {
    return Webkit(main.window, name);
}

// Waits until every browser of the window is made and done loading its page (or failing
// to), and the window has handled what the loads posted. The browser runtime's thread makes
// a browser and starts its load in one step, as it starts each load asked of it: once it
// has run what it was given, no load is still to start. A load's end is posted to the
// window before the browser stops loading.
inline bool PagesLoaded(MainSession& main) {
    constexpr LPCTSTR kBrowsers[] = {L"im", L"meeting_ie", L"contact_ie", L"schedule_ie", L"file_ie"};
    const bool made = main.Until([&] {
        for (LPCTSTR name : kBrowsers) {
            DuiLib::CCEFWebkitUI* webkit = Webkit(main, name);
            if (webkit == nullptr || webkit->GetBrowserIdentifier() == 0)
                return false;
        }
        return true;
    });
    if (!made || !cef::testing::RunOn(TID_UI, [] {}))
        return false;
    return main.Until([&] {
        for (LPCTSTR name : kBrowsers) {
            DuiLib::CCEFWebkitUI* webkit = Webkit(main, name);
            CefRefPtr<CefBrowser> browser =
                webkit != nullptr ? cef::testing::FindBrowser(webkit->GetBrowserIdentifier()) : nullptr;
            if (!browser || browser->IsLoading())
                return false;
        }
        for (UINT message : {WM_WEB_BROWSER_CREATED, WM_WEB_LOAD_END, WM_WEB_LOAD_ERROR}) {
            if (Queued(main.Handle(), message))
                return false;
        }
        return true;
    });
}

// Ready for the page bridge's messages: the pages loaded, the meeting account logged in and
// the sign-in's requests answered.
inline bool PortalReady(MainSession& main) {
    using namespace std::chrono_literals;
    return PagesLoaded(main) && main.Until([&] { return main.SignedIn(); }) && net::WaitForIdleRequests(10s);
}

inline std::vector<std::wstring> ScriptsRun(DuiLib::CCEFWebkitUI* webkit) {
    std::vector<std::wstring> scripts;
    for (const auto& script : cef::testing::ExecutedScripts(webkit->GetBrowserIdentifier()))
        scripts.push_back(script.code);
    return scripts;
}

inline size_t PageRequests(const testsupport::TestService& service, const std::string& path) {
    size_t count = 0;
    for (const auto& request : service.Requests())
        count += request.method == "GET" && request.path == path ? 1 : 0;
    return count;
}

// A message to the main window and the engine operation it must call once, with these
// arguments ("" for any).
struct EngineCommand {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string operation;
    std::string arguments;
};

inline void ExpectEngineCalls(MainSession& main, const std::vector<EngineCommand>& commands) {
    for (const EngineCommand& command : commands) {
        SCOPED_TRACE(command.operation);
        const int before = HLVSDK::testing::CallCount(command.operation);
        PostMessageW(main.Handle(), command.message, command.wParam, command.lParam);
        ASSERT_TRUE(main.Until([&] { return HLVSDK::testing::CallCount(command.operation) == before + 1; }));
        if (!command.arguments.empty()) {
            EXPECT_EQ(HLVSDK::testing::LastCall(command.operation)->arguments, command.arguments);
        }
    }
}

}  // namespace uitest
