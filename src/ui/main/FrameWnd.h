#pragma once
// The main window: the portal of a signed-in user, run modally by the start-up loop until
// it closes with the code that decides what comes next (core/CloseCodes.h): 18 quit, 225
// install the update, 227 restart, any other code back to the login window. Constructed on
// the loop's stack; `joinViewRequested` is set after a sign-in on the verification-code
// page (close code 307), so the meeting page opens its join view. Main thread only.

#include "duilib/WindowImplBase.h"

class CFrameWnd : public DuiLib::WindowImplBase {
public:
    explicit CFrameWnd(bool joinViewRequested);
    ~CFrameWnd() override;

    LPCTSTR GetWindowClassName() const override;
    std::wstring GetSkinFile() override;
    // The window lives on its opener's stack: nothing to free when it is destroyed.
    void OnFinalMessage(HWND hwnd) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

    bool IsJoinViewRequested() const { return m_bJoinViewRequested; }

private:
    // A launch link handed over by a second start of the program.
    void OnLaunchLinkReceived(const std::wstring& link);

    bool m_bJoinViewRequested;
};
