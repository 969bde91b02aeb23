#pragma once
// Shared definitions of the window library: the text types of its interface, the text
// drawing flags its labels keep, the colour and size helpers and the flags of control
// searches. Header only; no state.

#include <string>

#include "win32/Types.h"

// The library's text type: wide strings throughout (UTF-32 on this build).
using TCHAR = wchar_t;
using LPTSTR = wchar_t*;
using LPCTSTR = const wchar_t*;

namespace DuiLib {

// Text drawing flags (a label's text style).
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Flags of CControlUI::FindControl searches.
constexpr UINT UIFIND_ALL = 0x00000000;
constexpr UINT UIFIND_VISIBLE = 0x00000001;
constexpr UINT UIFIND_ENABLED = 0x00000002;
constexpr UINT UIFIND_HITTEST = 0x00000004;
constexpr UINT UIFIND_TOP_FIRST = 0x00000008;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// Resource types of CPaintManagerUI::SetResourceType.
constexpr int UILIB_FILE = 1;
constexpr int UILIB_ZIP = 2;
constexpr int UILIB_RESOURCE = 3;
constexpr int UILIB_ZIPRESOURCE = 4;

// Messages the library itself sends to windows: the tray icon's callback and a menu
// item's command record (wParam: a MenuCmd* the receiver frees with DeletePtr).
constexpr UINT UIMSG_TRAYICON = WM_USER + 1;
constexpr UINT WM_MENUCLICK = WM_USER + 121;

// Case-insensitive comparison of ASCII names (tags, attribute names, class names).
bool EqualsNoCase(LPCTSTR left, LPCTSTR right);
inline bool EqualsNoCase(const std::wstring& left, LPCTSTR right) {
    return EqualsNoCase(left.c_str(), right);
}

inline int RectWidth(const RECT& rc) {
    return rc.right - rc.left;
}
inline int RectHeight(const RECT& rc) {
    return rc.bottom - rc.top;
}
inline bool PointInRect(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
inline bool IsRectEmptyArea(const RECT& rc) {
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

}  // namespace DuiLib
