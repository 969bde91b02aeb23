#pragma once
// COfflineTips: the notice beside the main window's connection indicator that the network
// is disturbed. The main window creates it once, hidden, keeps it for its own lifetime and
// shows it at a screen point (ShowAt) or hides it as the connection comes and goes. A
// WM_CLOSE hides it (the library then ends it); WM_QUIT posted to it closes it with 0.
// Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

namespace DuiLib {
class CControlUI;
}  // namespace DuiLib

class COfflineTips : public DuiLib::WindowImplBase {
public:
    COfflineTips();

    LPCTSTR GetWindowClassName() const override;
    ~COfflineTips() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

    // Sizes the notice for the main monitor's DPI and the language (300 x 64 at 96 dpi, 84
    // high in English), pads its text and shows it with its top-left corner at `point`.
    // Nothing unless the skin has both the text and the background.
    void ShowAt(POINT point);

private:
    DuiLib::CControlUI* m_pEditOfflineTips = nullptr;
    DuiLib::CControlUI* m_pBackground = nullptr;
};
