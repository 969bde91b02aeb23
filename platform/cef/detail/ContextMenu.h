#pragma once
// The runtime's context menus, on the user-interface thread: the menu it builds for what was
// clicked, the client's turn at it, and carrying out a chosen command the client left to it.
// A browser shows at most one menu at a time.

#include "cef/detail/BrowserImpl.h"

namespace cef::detail {

class Runtime;

struct MenuTarget {
    int typeFlags = CM_TYPEFLAG_PAGE;
    CefString linkUrl;
    CefString selectionText;
    int x = 0;
    int y = 0;
};

// Builds and shows the menu (replacing one still open); the model as shown.
CefRefPtr<CefMenuModel> ShowContextMenu(CefRefPtr<BrowserImpl> browser, const MenuTarget& target);
// Chooses a command of the open menu, which closes; false when no menu is open or it lacks
// the command.
bool ChooseContextMenuCommand(Runtime& runtime, CefRefPtr<BrowserImpl> browser, int commandId);
void DismissContextMenu(CefRefPtr<BrowserImpl> browser);

}  // namespace cef::detail
