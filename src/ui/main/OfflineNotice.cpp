// The IM-offline notice beside the header's offline button: made once, hidden, when the
// window opens; shown beside the button while the pointer is on it or after a click.

#include "duilib/Control.h"
#include "ui/dialogs/OfflineTips.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

constexpr DWORD kNoticeStyle = 0x10CF0000;  // WS_OVERLAPPEDWINDOW | WS_VISIBLE

}  // namespace

void CFrameWnd::CreateOfflineTips() {
    if (m_pOfflineTips == nullptr || m_pOfflineTipsBtn == nullptr || m_spOfflineTipsWnd)
        return;
    auto notice = std::make_shared<COfflineTips>();
    if (notice->Create(m_hWnd, L"", kNoticeStyle, WS_EX_WINDOWEDGE) == nullptr)
        return;
    ::ShowWindow(notice->GetHWND(), SW_HIDE);
    m_spOfflineTipsWnd = std::move(notice);
}

void CFrameWnd::ShowOfflineTips(bool show) {
    if (m_pOfflineTips == nullptr || m_pOfflineTipsBtn == nullptr || !m_spOfflineTipsWnd)
        return;
    HWND notice = m_spOfflineTipsWnd->GetHWND();
    if (notice == nullptr || !IsWindow(notice))
        return;
    const bool visible = IsWindowVisible(notice) != FALSE;
    if (show && !visible) {
        const RECT& button = m_pOfflineTipsBtn->GetPos();
        POINT corner{button.right, button.top};
        ClientToScreen(m_hWnd, &corner);
        corner.x += 3;
        m_spOfflineTipsWnd->ShowAt(corner);
    } else if (!show && visible) {
        ::ShowWindow(notice, SW_HIDE);
    }
}

void CFrameWnd::CloseOfflineTips() {
    if (!m_spOfflineTipsWnd)
        return;
    // WM_CLOSE only hides the notice; WM_QUIT ends it.
    HWND notice = m_spOfflineTipsWnd->GetHWND();
    if (notice != nullptr && IsWindow(notice))
        SendMessageW(notice, WM_QUIT, 0, 0);
}

void CFrameWnd::DestroyOfflineTips() {
    if (!m_spOfflineTipsWnd)
        return;
    HWND notice = m_spOfflineTipsWnd->GetHWND();
    if (notice != nullptr && IsWindow(notice))
        DestroyWindow(notice);
    m_spOfflineTipsWnd.reset();
}
