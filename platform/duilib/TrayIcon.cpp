/*
 * Keeps the process-wide list of icons that serves as the notification area. CreateTrayIcon enters
 * the object in it and DeleteTrayIcon, which the destructor also runs, takes it out; the setters
 * refuse with false while the icon is not enabled. ShownTrayIcons filters the list under the same
 * lock that guards its changes.
 */
#include "duilib/TrayIcon.h"

#include <algorithm>
#include <mutex>

#include "win32/Window.h"

namespace DuiLib {

namespace {

struct Area {
    std::mutex lock;
    std::vector<const CTrayIcon*> icons;
};

Area& NotificationArea() {
    // Not freed, so an icon destroyed during static destruction at exit still finds the lock and
    // the list.
    static Area* area = new Area();
    return *area;
}

void Remember(const CTrayIcon* icon, bool add) {
    Area& area = NotificationArea();
    std::lock_guard<std::mutex> guard(area.lock);
    auto it = std::find(area.icons.begin(), area.icons.end(), icon);
    // Adding an icon twice or removing an absent one leaves the list as it is, so a second
    // CreateTrayIcon updates the icon but keeps its place.
    if (add && it == area.icons.end()) {
        area.icons.push_back(icon);
    } else if (!add && it != area.icons.end()) {
        area.icons.erase(it);
    }
}

}  // namespace

namespace detail {

std::vector<const CTrayIcon*> ShownTrayIcons() {
    Area& area = NotificationArea();
    std::lock_guard<std::mutex> guard(area.lock);
    std::vector<const CTrayIcon*> shown;
    for (const CTrayIcon* icon : area.icons) {
        if (icon->Enabled() && icon->IsVisible()) {
            shown.push_back(icon);
        }
    }
    return shown;
}

}  // namespace detail

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() {
    DeleteTrayIcon();
}

void CTrayIcon::CreateTrayIcon(HWND hWnd, UINT uIDResource, LPCTSTR lpszToolTipText, UINT uMessage) {
    if (hWnd == nullptr || !IsWindow(hWnd)) {
        return;
    }
    hwnd_ = hWnd;
    iconId_ = uIDResource;
    message_ = uMessage;
    toolTip_ = lpszToolTipText != nullptr ? lpszToolTipText : L"";
    enabled_ = true;
    visible_ = true;
    Remember(this, true);
}

void CTrayIcon::DeleteTrayIcon() {
    Remember(this, false);
    enabled_ = false;
    visible_ = false;
    hwnd_ = nullptr;
}

bool CTrayIcon::SetTooltipText(LPCTSTR text) {
    if (!enabled_) {
        return false;
    }
    toolTip_ = text != nullptr ? text : L"";
    return true;
}

bool CTrayIcon::SetIcon(UINT uIDResource) {
    if (!enabled_) {
        return false;
    }
    iconId_ = uIDResource;
    return true;
}

bool CTrayIcon::SetShowIcon() {
    if (!enabled_) {
        return false;
    }
    visible_ = true;
    return true;
}

bool CTrayIcon::SetHideIcon() {
    if (!enabled_) {
        return false;
    }
    // Only the flag changes: the icon stays in the list, so SetShowIcon brings it back at the same
    // position.
    visible_ = false;
    return true;
}

}  // namespace DuiLib
