#pragma once
// Pop-up menus. CMenuWnd::CreateMenu makes a hidden menu window from a menu skin
// ("Window" holding a "Menu" with "MenuElement" items: name, text, userdata, height,
// checked), sized to its items and placed at a point (eMenuAlignment_Left: the menu
// opens to the left of the point, eMenuAlignment_Top: above it; otherwise to the right
// and below). The caller moves and shows it. A click on an item posts WM_MENUCLICK to
// the main paint manager's window with a heap MenuCmd, which the receiver frees with
// CPaintManagerUI::DeletePtr, and closes the menu; so does losing the activation or
// Escape. A menu window never deletes itself: its creator deletes the object, exactly
// once. Window thread only.

#include <map>
#include <string>

#include "duilib/List.h"
#include "duilib/WindowImplBase.h"

namespace DuiLib {

struct MenuCmd {
    std::wstring szName;
    std::wstring szUserData;
    std::wstring szText;
    BOOL bChecked = FALSE;
};

enum MenuAlignment {
    eMenuAlignment_Left = 1 << 1,
    eMenuAlignment_Top = 1 << 2,
    eMenuAlignment_Right = 1 << 3,
    eMenuAlignment_Bottom = 1 << 4,
};

// Item name -> checked, for menus whose items show a check state.
using MenuCheckInfo = std::map<std::wstring, bool>;

class CMenuElementUI : public CListContainerElementUI {
public:
    CMenuElementUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    bool GetChecked() const { return checked_; }
    void SetChecked(bool checked = true) { checked_ = checked; }
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    bool checked_ = false;
};

class CMenuUI : public CListUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
};

class CMenuWnd : public WindowImplBase {
public:
    // Null when the skin does not load.
    static CMenuWnd* CreateMenu(CMenuElementUI* pOwner, LPCTSTR xml, POINT point,
                                CPaintManagerUI* pMainPaintManager, MenuCheckInfo* pMenuCheckInfo = nullptr,
                                DWORD dwAlignment = eMenuAlignment_Left | eMenuAlignment_Top);
    // Forgets the check-state map handed to the last CreateMenu; menu windows stay.
    static void DestroyMenu();
    static MenuCheckInfo* GetMenuCheckInfo();

    CMenuWnd();
    ~CMenuWnd() override;

    CMenuUI* GetMenuUI() const;

    LPCTSTR GetWindowClassName() const override;
    std::wstring GetSkinFile() override;
    void InitWindow() override;
    CControlUI* CreateControl(LPCTSTR pstrClass) override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    std::wstring xml_;
    POINT point_;
    DWORD alignment_ = 0;
    HWND target_ = nullptr;
    CMenuElementUI* owner_ = nullptr;
};

}  // namespace DuiLib
