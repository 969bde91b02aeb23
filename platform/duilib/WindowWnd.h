#pragma once
// CWindowWnd: a native window driven by a C++ object. Create registers the window class
// (GetWindowClassName, GetClassStyle; classes may be shared by several window types) and
// makes the window; its messages go to HandleMessage. ShowModal shows the window,
// disables its owner and runs the thread's messages until the window is destroyed; it
// returns the code given to Close (Close posts WM_CLOSE with it; a WM_CLOSE without a
// code gives 0). OnFinalMessage runs after the window is gone and does not delete the
// object, so window objects may live on the stack. Window thread only.

#include "duilib/Defs.h"

namespace DuiLib {

class CWindowWnd {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    bool RegisterWindowClass();
    // Null when the window could not be made (its creation was refused, e.g. when its
    // skin does not load).
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    // A window at (0, 0) with no size; its skin gives it one.
    HWND CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle = 0, DWORD dwExStyle = 0);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    UINT ShowModal();
    void Close(UINT nRet = 0);
    // Centres the window over its owner (not a minimised one), else on the work area of
    // its monitor, keeping it inside that work area.
    void CenterWindow();
    // The program's icon resource as the window's big and small icon.
    void SetIcon(UINT nRes);
    // Sizes the client area (-1 keeps a side).
    void ResizeClient(int cx = -1, int cy = -1);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual UINT GetClassStyle() const;
    virtual void OnFinalMessage(HWND hWnd);
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};

}  // namespace DuiLib
