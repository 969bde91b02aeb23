#pragma once
// Notifications: what a control tells its window (a click, typed text, a selection...),
// delivered synchronously, in the order the controls raise them, to every INotifyUI the
// window's paint manager knows. Window thread only.

#include <string>
#include <vector>

#include "duilib/Defs.h"

namespace DuiLib {

class CControlUI;

// The notification types the library raises.
inline constexpr LPCTSTR DUI_MSGTYPE_CLICK = L"click";
inline constexpr LPCTSTR DUI_MSGTYPE_RETURN = L"return";
inline constexpr LPCTSTR DUI_MSGTYPE_TEXTCHANGED = L"textchanged";
inline constexpr LPCTSTR DUI_MSGTYPE_SELECTCHANGED = L"selectchanged";
inline constexpr LPCTSTR DUI_MSGTYPE_SETFOCUS = L"setfocus";
inline constexpr LPCTSTR DUI_MSGTYPE_KILLFOCUS = L"killfocus";
inline constexpr LPCTSTR DUI_MSGTYPE_ITEMSELECT = L"itemselect";
inline constexpr LPCTSTR DUI_MSGTYPE_ITEMCLICK = L"itemclick";
inline constexpr LPCTSTR DUI_MSGTYPE_TABSELECT = L"tabselect";
inline constexpr LPCTSTR DUI_MSGTYPE_LINK = L"link";
inline constexpr LPCTSTR DUI_MSGTYPE_MOUSEENTER = L"mouseenter";
inline constexpr LPCTSTR DUI_MSGTYPE_MOUSELEAVE = L"mouseleave";
inline constexpr LPCTSTR DUI_MSGTYPE_WINDOWINIT = L"windowinit";
inline constexpr LPCTSTR DUI_MSGTYPE_TIMER = L"timer";
inline constexpr LPCTSTR DUI_MSGTYPE_MENU = L"menu";
inline constexpr LPCTSTR DUI_MSGTYPE_SCROLL = L"scroll";
inline constexpr LPCTSTR DUI_MSGTYPE_VALUECHANGED = L"valuechanged";

struct TNotifyUI {
    std::wstring sType;
    std::wstring sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Routes notifications of "virtual windows" (a part of a window that has its own
// handler object, named by the sender's virtual-window name) to that handler.
class CNotifyPump {
public:
    virtual ~CNotifyPump() = default;

    bool AddVirtualWnd(const std::wstring& name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const std::wstring& name);
    // Passes the notification to the virtual window it names; true when one took it.
    bool NotifyPump(TNotifyUI& msg);

protected:
    // Where a virtual window handles what it is given; nothing by default.
    virtual void OnVirtualNotify(TNotifyUI& msg) { (void)msg; }

private:
    std::vector<std::pair<std::wstring, CNotifyPump*>> virtualWnds_;
};

}  // namespace DuiLib
