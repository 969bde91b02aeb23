/*
 * Builds a pop-up menu window from a skin and reports the chosen item to another window.
 * CreateMenu stores its arguments in the object and then creates the window; the overrides supply
 * the skin and the menu controls, and InitWindow applies check states, adds up the item heights
 * and places the window. An item click is copied into a heap record, posted to the target window,
 * and the menu closes. The check-state map is shared by all menu windows through one file-level
 * pointer.
 */
#include "duilib/Menu.h"

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/detail/Records.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"

namespace DuiLib {

namespace {

constexpr int kDefaultMenuWidth = 160;
constexpr int kDefaultItemHeight = 30;

// Borrowed from the caller of CreateMenu, so the map must stay alive until DestroyMenu or a later
// CreateMenu replaces the pointer.
MenuCheckInfo* g_checkInfo = nullptr;

// The record is registered as a plain pointer; the cast restores its type so that the strings in
// it are destroyed too.
void DeleteMenuCmd(void* record) {
    delete static_cast<MenuCmd*>(record);
}

}  // namespace

CMenuElementUI::CMenuElementUI() {
    SetFixedHeight(kDefaultItemHeight);
}

LPCTSTR CMenuElementUI::GetClass() const {
    return L"MenuElementUI";
}

LPVOID CMenuElementUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"MenuElement") == 0) {
        return this;
    }
    return CListContainerElementUI::GetInterface(name);
}

void CMenuElementUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name != nullptr && std::wcscmp(name, L"checked") == 0) {
        SetChecked(ParseBool(value));
    } else {
        CListContainerElementUI::SetAttribute(name, value);
    }
}

LPCTSTR CMenuUI::GetClass() const {
    return L"MenuUI";
}

LPVOID CMenuUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Menu") == 0) {
        return this;
    }
    return CListUI::GetInterface(name);
}

CMenuWnd* CMenuWnd::CreateMenu(CMenuElementUI* pOwner, LPCTSTR xml, POINT point,
                               CPaintManagerUI* pMainPaintManager, MenuCheckInfo* pMenuCheckInfo,
                               DWORD dwAlignment) {
    // Set before the window exists because InitWindow reads it. A null argument also drops the map
    // of an earlier menu.
    g_checkInfo = pMenuCheckInfo;
    auto* menu = new CMenuWnd();
    menu->xml_ = xml != nullptr ? xml : L"";
    menu->point_ = point;
    menu->alignment_ = dwAlignment;
    menu->owner_ = pOwner;
    menu->target_ = pMainPaintManager != nullptr ? pMainPaintManager->GetPaintWindow() : nullptr;
    // Created with no size or position, as InitWindow works out both. On failure the object is
    // deleted here, so the caller has nothing to free.
    if (menu->Create(menu->target_, L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 0, 0) == nullptr) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void CMenuWnd::DestroyMenu() {
    g_checkInfo = nullptr;
}

MenuCheckInfo* CMenuWnd::GetMenuCheckInfo() {
    return g_checkInfo;
}

CMenuWnd::CMenuWnd() = default;

CMenuWnd::~CMenuWnd() {
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        DestroyWindow(m_hWnd);
    }
}

CMenuUI* CMenuWnd::GetMenuUI() const {
    CControlUI* root = const_cast<CPaintManagerUI&>(m_pm).GetRoot();
    if (root == nullptr) {
        return nullptr;
    }
    // The root may be the menu itself; otherwise the search below looks for the first control of
    // that class under the root.
    if (auto* menu = static_cast<CMenuUI*>(root->GetInterface(L"Menu"))) {
        return menu;
    }
    return static_cast<CMenuUI*>(m_pm.FindSubControlByClass(root, L"MenuUI"));
}

LPCTSTR CMenuWnd::GetWindowClassName() const {
    return L"DuiMenuWnd";
}

std::wstring CMenuWnd::GetSkinFile() {
    return xml_;
}

CControlUI* CMenuWnd::CreateControl(LPCTSTR pstrClass) {
    if (EqualsNoCase(pstrClass, L"Menu")) {
        return new CMenuUI();
    }
    if (EqualsNoCase(pstrClass, L"MenuElement")) {
        return new CMenuElementUI();
    }
    return nullptr;
}

void CMenuWnd::InitWindow() {
    CMenuUI* menu = GetMenuUI();
    // GetInitSize already scales to the DPI, so only the default width is scaled here.
    int width =
        m_pm.GetInitSize().cx > 0 ? m_pm.GetInitSize().cx : m_pm.GetDPIObj()->Scale(kDefaultMenuWidth);
    int height = 0;
    if (menu != nullptr) {
        RECT inset = menu->GetInset();
        height = inset.top + inset.bottom;
        for (int i = 0; i < menu->GetCount(); ++i) {
            CControlUI* item = menu->GetItemAt(i);
            if (g_checkInfo != nullptr) {
                if (auto* element = static_cast<CMenuElementUI*>(item->GetInterface(L"MenuElement"))) {
                    auto found = g_checkInfo->find(element->GetName());
                    // Items the map does not name keep the state their skin gave them.
                    if (found != g_checkInfo->end()) {
                        element->SetChecked(found->second);
                    }
                }
            }
            // Hidden items take no room. With insets of 4 and 4 and three visible items reporting
            // 30 each, the height is 98.
            if (item->IsVisible()) {
                height += item->GetFixedHeight();
            }
        }
    }
    // With the left flag, a point at x 500 and a width of 160 put the window at 340; without it
    // the window starts at 500. The right and bottom flags are not tested.
    int x = (alignment_ & eMenuAlignment_Left) != 0 ? point_.x - width : point_.x;
    int y = (alignment_ & eMenuAlignment_Top) != 0 ? point_.y - height : point_.y;
    MoveWindow(m_hWnd, x, y, width, height, FALSE);
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_ITEMCLICK && msg.pSender != nullptr) {
        if (auto* element = static_cast<CMenuElementUI*>(msg.pSender->GetInterface(L"MenuElement"))) {
            // The record holds copies of the strings, because the receiver handles the posted
            // message later, when the element may be gone.
            auto* command = new MenuCmd();
            command->szName = element->GetName();
            command->szUserData = element->GetUserData();
            command->szText = element->GetText();
            command->bChecked = element->GetChecked() ? TRUE : FALSE;
            detail::RegisterRecord(command, DeleteMenuCmd);
            // A successful post hands the record to the receiver. Without a target, or when
            // posting fails, nobody else will free it, so it is deleted here.
            if (target_ == nullptr ||
                !PostMessageW(target_, WM_MENUCLICK, reinterpret_cast<WPARAM>(command), 0)) {
                CPaintManagerUI::DeletePtr(command);
            }
            Close(0);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT CMenuWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    if (uMsg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
        Close(0);
    }
    return 0;
}

}  // namespace DuiLib
