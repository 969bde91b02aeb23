/*
 * Builds a browser's context menu, offers it to the client and carries out the choice. Showing
 * fills a model from the clicked target's flags, lets the client's handler edit it, then parks
 * menu, frame and parameters in the browser. Choosing or dismissing moves that state out again
 * before the client is called, so the browser holds no menu while the handler runs. A chosen
 * command goes to the client first and to the built-in actions if the client leaves it.
 */
#include "cef/detail/ContextMenu.h"

#include "cef/detail/Runtime.h"

namespace cef::detail {
namespace {

// Holds its own copies of the click and both URLs, so a client that keeps the parameters reads the
// same values after the menu has closed.
class MenuParams final : public CefContextMenuParams {
public:
    MenuParams(const MenuTarget& target, CefString pageUrl, CefString frameUrl)
        : target_(target), pageUrl_(std::move(pageUrl)), frameUrl_(std::move(frameUrl)) {}

    int GetXCoord() override { return target_.x; }
    int GetYCoord() override { return target_.y; }
    int GetTypeFlags() override { return target_.typeFlags; }
    CefString GetLinkUrl() override { return target_.linkUrl; }
    CefString GetUnfilteredLinkUrl() override { return target_.linkUrl; }
    CefString GetPageUrl() override { return pageUrl_; }
    CefString GetFrameUrl() override { return frameUrl_; }
    CefString GetSelectionText() override { return target_.selectionText; }
    bool IsEditable() override { return (target_.typeFlags & CM_TYPEFLAG_EDITABLE) != 0; }

private:
    const MenuTarget target_;
    const CefString pageUrl_;
    const CefString frameUrl_;
    IMPLEMENT_REFCOUNTING(MenuParams);
};

// An editable target wins over a selection: with both flags set the full editing list appears,
// while a selection alone gives just Copy. With neither flag, even on a link, the page items
// appear.
void AddDefaultItems(CefMenuModel& model, int flags) {
    if (flags & CM_TYPEFLAG_EDITABLE) {
        model.AddItem(MENU_ID_UNDO, CefString(L"&Undo"));
        model.AddItem(MENU_ID_REDO, CefString(L"&Redo"));
        model.AddSeparator();
        model.AddItem(MENU_ID_CUT, CefString(L"Cu&t"));
        model.AddItem(MENU_ID_COPY, CefString(L"&Copy"));
        model.AddItem(MENU_ID_PASTE, CefString(L"&Paste"));
        model.AddItem(MENU_ID_DELETE, CefString(L"&Delete"));
        model.AddSeparator();
        model.AddItem(MENU_ID_SELECT_ALL, CefString(L"Select &all"));
    } else if (flags & CM_TYPEFLAG_SELECTION) {
        model.AddItem(MENU_ID_COPY, CefString(L"&Copy"));
    } else {
        model.AddItem(MENU_ID_BACK, CefString(L"&Back"));
        model.AddItem(MENU_ID_FORWARD, CefString(L"&Forward"));
        model.AddSeparator();
        model.AddItem(MENU_ID_PRINT, CefString(L"&Print..."));
        model.AddItem(MENU_ID_VIEW_SOURCE, CefString(L"View s&ource"));
    }
}

void RunDefaultCommand(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefFrame> frame, int commandId) {
    switch (commandId) {
        // The reload and stop ids are not among the default items; they get here when the client
        // put them in the model, since a command must be in the model to be chosen.
        case MENU_ID_RELOAD:
            browser->Reload();
            break;
        case MENU_ID_RELOAD_NOCACHE:
            browser->ReloadIgnoreCache();
            break;
        case MENU_ID_STOPLOAD:
            browser->StopLoad();
            break;
        case MENU_ID_UNDO:
            frame->Undo();
            break;
        case MENU_ID_REDO:
            frame->Redo();
            break;
        case MENU_ID_CUT:
            frame->Cut();
            break;
        case MENU_ID_COPY:
            frame->Copy();
            break;
        case MENU_ID_PASTE:
            frame->Paste();
            break;
        case MENU_ID_DELETE:
            frame->Delete();
            break;
        case MENU_ID_SELECT_ALL:
            frame->SelectAll();
            break;
        default:
            break;  // no history, printing or source view here; the client's ids are the client's
    }
}

// A browser without a client is treated like one whose client has no menu handler: the defaults
// stand.
CefRefPtr<CefContextMenuHandler> HandlerOf(BrowserImpl& browser) {
    CefRefPtr<CefClient> client = browser.GetClient();
    return client ? client->GetContextMenuHandler() : nullptr;
}

}  // namespace

CefRefPtr<CefMenuModel> ShowContextMenu(CefRefPtr<BrowserImpl> browser, const MenuTarget& target) {
    if (!browser->IsOpen())
        return nullptr;
    // The old menu goes first, so its dismissal reaches the client before the new menu's
    // OnBeforeContextMenu.
    DismissContextMenu(browser);
    CefRefPtr<FrameImpl> frame = browser->MainFrame();
    auto menu = std::make_unique<OpenMenu>();
    menu->frame = frame.get();
    menu->params = new MenuParams(target, frame->GetURL(), frame->GetURL());
    menu->model = CefMenuModel::Create();
    AddDefaultItems(*menu->model, target.typeFlags);
    // The client edits the model in place before it is stored, so what it adds or removes decides
    // which commands ChooseContextMenuCommand accepts.
    if (CefRefPtr<CefContextMenuHandler> handler = HandlerOf(*browser))
        handler->OnBeforeContextMenu(browser.get(), menu->frame, menu->params, menu->model);
    // Taken before the move below, which leaves menu null.
    CefRefPtr<CefMenuModel> shown = menu->model;
    browser->Menu() = std::move(menu);
    return shown;
}

bool ChooseContextMenuCommand(Runtime&, CefRefPtr<BrowserImpl> browser, int commandId) {
    // Emptying the browser's slot before any client code runs means a handler that calls
    // DismissContextMenu finds nothing open and can't cause a second dismissal.
    std::unique_ptr<OpenMenu> menu = std::move(browser->Menu());
    if (!menu || menu->model->GetIndexOf(commandId) < 0)
        return false;
    CefRefPtr<CefContextMenuHandler> handler = HandlerOf(*browser);
    const bool taken = handler && handler->OnContextMenuCommand(browser.get(), menu->frame, menu->params,
                                                                commandId, EVENTFLAG_NONE);
    if (!taken)
        RunDefaultCommand(browser, menu->frame, commandId);
    if (handler)
        handler->OnContextMenuDismissed(browser.get(), menu->frame);
    return true;
}

void DismissContextMenu(CefRefPtr<BrowserImpl> browser) {
    std::unique_ptr<OpenMenu> menu = std::move(browser->Menu());
    if (!menu)
        return;
    if (CefRefPtr<CefContextMenuHandler> handler = HandlerOf(*browser))
        handler->OnContextMenuDismissed(browser.get(), menu->frame);
}

}  // namespace cef::detail
