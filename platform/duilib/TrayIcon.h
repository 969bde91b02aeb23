#pragma once
// CTrayIcon: a window's icon in the notification area, with its tool tip. The shell's
// mouse input on it arrives at the window as the icon's message (wParam the icon id,
// lParam the mouse message, WM_LBUTTONUP or WM_RBUTTONUP). Headless: the notification
// area is a process-wide list the test driver reads. The destructor removes the icon.
// Window thread only.

#include <string>
#include <vector>

#include "duilib/Defs.h"

namespace DuiLib {

class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void CreateTrayIcon(HWND hWnd, UINT uIDResource, LPCTSTR lpszToolTipText = nullptr,
                        UINT uMessage = UIMSG_TRAYICON);
    void DeleteTrayIcon();
    bool SetTooltipText(LPCTSTR text);
    std::wstring GetTooltipText() const { return toolTip_; }
    bool SetIcon(UINT uIDResource);
    UINT GetIconId() const { return iconId_; }
    bool SetShowIcon();
    bool SetHideIcon();
    bool IsVisible() const { return visible_; }
    bool Enabled() const { return enabled_; }
    HWND GetHWND() const { return hwnd_; }
    UINT GetMessageId() const { return message_; }

private:
    HWND hwnd_ = nullptr;
    UINT iconId_ = 0;
    UINT message_ = UIMSG_TRAYICON;
    std::wstring toolTip_;
    bool enabled_ = false;
    bool visible_ = false;
};

namespace detail {
// The icons in the notification area now (enabled and shown), in creation order.
std::vector<const CTrayIcon*> ShownTrayIcons();
}  // namespace detail

}  // namespace DuiLib
