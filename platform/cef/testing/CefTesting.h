#pragma once
// The browser runtime's control surface for tests: what native code gave each frame to run,
// what pages wrote to their console, the open browsers, the downloads under way, and the
// user's hands on a page (context menus, link clicks) and on its script (evaluating code in
// it). Thread-safe; the waiting calls run on the runtime's threads while the calling thread
// keeps handling messages sent to it. Production code never includes it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cef/Browser.h"
#include "cef/Task.h"
#include "cef/V8.h"
#include "cef/detail/Records.h"

namespace cef::testing {

// A script native code gave a frame: the browser, the frame and its URL at the time, the
// code, and the name and line it was given under.
using ExecutedScript = cef::detail::ScriptRecord;
// A line a page wrote to its console (console.* or an uncaught error), with its source and line.
using ConsoleMessage = cef::detail::ConsoleRecord;

// Every ExecuteJavaScript on the browser's frames, in order (kept after it closed).
std::vector<ExecutedScript> ExecutedScripts(int browserId);
// Every console line of the browser's pages (console.* and uncaught errors), in order.
std::vector<ConsoleMessage> ConsoleMessages(int browserId);
// The console lines' texts only.
std::vector<std::wstring> ConsoleTexts(int browserId);
void ClearRecords();

bool IsRunning();
// An open browser (made, not closed); null otherwise.
CefRefPtr<CefBrowser> FindBrowser(int browserId);
std::vector<int> OpenBrowserIds();

// Runs `work` on the runtime's thread and returns when it ran; false when the runtime does
// not run.
bool RunOn(cef_thread_id_t thread, const std::function<void()>& work);

// Runs `code` in the page of the browser's main frame: its value, or null when it threw or
// there is no page.
CefRefPtr<CefV8Value> Evaluate(int browserId, const std::string& code);

// A right-click on the page: what was under the mouse, and the menu as the client left it.
struct MenuTarget {
    int typeFlags = CM_TYPEFLAG_PAGE;
    std::wstring linkUrl;
    std::wstring selectionText;
};
struct MenuItem {
    cef_menu_item_type_t type = MENUITEMTYPE_NONE;
    int commandId = -1;
    std::wstring label;
};
std::vector<MenuItem> OpenContextMenu(int browserId, const MenuTarget& target);
// Picks a command of the open menu; false when none is open or it lacks the command.
bool ChooseContextMenuItem(int browserId, int commandId);

// A click on a link of the main frame's page: the same window, or another one.
void ClickLink(int browserId, const std::wstring& url, WindowOpenDisposition disposition = WOD_CURRENT_TAB);

// Downloads started and not yet ended (their end told, or dropped with their browser).
size_t ActiveDownloads();

// True while a registered extension holds `handler`.
bool ExtensionHoldsHandler(const CefV8Handler* handler);

}  // namespace cef::testing
