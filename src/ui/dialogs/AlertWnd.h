#pragma once
// AlertWnd: the toast. It shows one text for a number of milliseconds, centred on the
// screen, above other windows and without a task-bar button, then closes itself with
// CLOSE_CODE_DEFAULT. Its opener runs it modally, so the run returns when the toast is
// over while the thread's other windows keep working. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

class AlertWnd : public DuiLib::WindowImplBase {
public:
    AlertWnd(std::wstring text, int elapse);

    LPCTSTR GetWindowClassName() const override;
    ~AlertWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // Any WM_TIMER ends the toast; every message leaves unhandled.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    virtual LRESULT OnTimeout(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

private:
    std::wstring m_strText;
    int m_nElapse;
};
