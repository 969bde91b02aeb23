/*
 * Shows a small notice with a fixed text at a given screen point. InitWindow looks up the two skin
 * controls and keeps their pointers, which ShowAt needs, so a call before the window is
 * initialised does nothing. Size and padding are worked out anew at each showing.
 */
#include "ui/dialogs/OfflineTips.h"

#include <string>

#include "core/Language.h"
#include "core/WindowScaling.h"
#include "duilib/Control.h"
#include "duilib/DPI.h"
#include "win32/WindowPlacement.h"

COfflineTips::COfflineTips() = default;

COfflineTips::~COfflineTips() = default;

LPCTSTR COfflineTips::GetWindowClassName() const {
    return L"COfflineTips";
}

std::wstring COfflineTips::GetSkinFile() {
    return L"OfflineTipsWnd.xml";
}

void COfflineTips::InitWindow() {
    ApplyWindowScaling(m_pm);
    m_pEditOfflineTips = m_pm.FindControl(L"edit_offline_tips");
    if (m_pEditOfflineTips != nullptr) {
        m_pEditOfflineTips->SetAttribute(
            L"text",
            GetLangString("OfflineTips", L"当前网络通讯异常，可能会影响到入会振铃等功能使用，建议您重新登录")
                .c_str());
    }
    m_pBackground = m_pm.FindControl(L"background");
}

void COfflineTips::ShowAt(POINT point) {
    if (m_pEditOfflineTips == nullptr || m_pBackground == nullptr)
        return;
    const double scale = DuiLib::CDPI::GetMainMonitorDPI() / 96.0;
    // The casts cut off fractions. At 144 dpi the scale is 1.5, which gives 450 x 96, or 450 x 126
    // in English, and a padding of "25,12,18,12", where 17 * 1.5 = 25.5 became 25.
    const int width = static_cast<int>(300 * scale);
    const int height = static_cast<int>((GetLanguage() == "en-US" ? 84 : 64) * scale);
    const std::wstring padding = std::to_wstring(static_cast<int>(17 * scale)) + L"," +
                                 std::to_wstring(static_cast<int>(8 * scale)) + L"," +
                                 std::to_wstring(static_cast<int>(12 * scale)) + L"," +
                                 std::to_wstring(static_cast<int>(8 * scale));
    m_pEditOfflineTips->SetAttribute(L"textpadding", padding.c_str());
    SetWindowPos(m_hWnd, HWND_TOP, point.x, point.y, width, height, SWP_SHOWWINDOW);
}

LRESULT COfflineTips::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    if (uMsg == WM_CLOSE) {
        ShowWindow(false, true);
    } else if (uMsg == WM_QUIT) {
        Close(0);
    }
    return 0;
}
