#pragma once
// A page's context menu, on the user-interface thread. The runtime builds its own menu for
// what was clicked (the page: back, forward, print, view source; an editable field: the edit
// commands; a selection: copy), lets the client change it (OnBeforeContextMenu), shows it,
// and hands the chosen command to the client (OnContextMenuCommand); a command the client
// does not take (false) is carried out by the runtime (its own ids; the client's ids do
// nothing). Headless, the menu is shown to whoever drives the page (cef/testing).

#include <vector>

#include "cef/Browser.h"

class CefContextMenuParams : public virtual CefBaseRefCounted {
public:
    virtual int GetXCoord() = 0;
    virtual int GetYCoord() = 0;
    // cef_context_menu_type_flags_t bits.
    virtual int GetTypeFlags() = 0;
    virtual CefString GetLinkUrl() = 0;
    // The link as the page wrote it (resolved against the page), before any filtering.
    virtual CefString GetUnfilteredLinkUrl() = 0;
    virtual CefString GetPageUrl() = 0;
    virtual CefString GetFrameUrl() = 0;
    virtual CefString GetSelectionText() = 0;
    virtual bool IsEditable() = 0;
};

// An ordered list of items: commands with labels, and separators. Not thread-safe.
class CefMenuModel : public virtual CefBaseRefCounted {
public:
    static CefRefPtr<CefMenuModel> Create();

    bool Clear();
    size_t GetCount() const { return items_.size(); }
    bool AddSeparator();
    bool AddItem(int command_id, const CefString& label);
    bool Remove(int command_id);
    // -1 when no item has the id.
    int GetIndexOf(int command_id) const;
    int GetCommandIdAt(size_t index) const;
    cef_menu_item_type_t GetTypeAt(size_t index) const;
    CefString GetLabel(int command_id) const;
    CefString GetLabelAt(size_t index) const;
    // False when no item has the id.
    bool SetLabel(int command_id, const CefString& label);

private:
    struct Item {
        cef_menu_item_type_t type;
        int commandId;
        CefString label;
    };
    CefMenuModel() = default;

    std::vector<Item> items_;

    IMPLEMENT_REFCOUNTING(CefMenuModel);
};

class CefContextMenuHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                     CefRefPtr<CefContextMenuParams> /*params*/,
                                     CefRefPtr<CefMenuModel> /*model*/) {}
    virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                      CefRefPtr<CefContextMenuParams> /*params*/, int /*command_id*/,
                                      EventFlags /*event_flags*/) {
        return false;
    }
    virtual void OnContextMenuDismissed(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/) {}
};
