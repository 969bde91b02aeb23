#pragma once
// CEndMeetingByHostWnd: the notice that the host ended the meeting. Centred on the primary
// screen above other windows, its button counts down from 5 once a second and the notice
// closes itself after the fifth tick; either button closes it at once. It always ends with
// 0, which its opener does not use. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

namespace DuiLib {
class CButtonUI;
class CLabelUI;
}  // namespace DuiLib

class CEndMeetingByHostWnd : public DuiLib::WindowImplBase {
public:
    static constexpr UINT_PTR kCountdownTimer = 7112;

    CEndMeetingByHostWnd();

    LPCTSTR GetWindowClassName() const override;
    // The window lives on its opener's stack: nothing to clean up when it goes.
    void OnFinalMessage(HWND hWnd) override;
    ~CEndMeetingByHostWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // WM_TIMER 7112: one step of the countdown; WM_CLOSE: closes with 0. Both go on to the
    // library.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // Either button posts WM_CLOSE to the window; nothing goes on to the library.
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    void CountDown();
    void ShowCountdown();

    DuiLib::CLabelUI* m_pContentLabel = nullptr;
    DuiLib::CButtonUI* m_pYesBtn = nullptr;
    DuiLib::CButtonUI* m_pCloseBtn = nullptr;
    int m_nCountdown = 5;
};
