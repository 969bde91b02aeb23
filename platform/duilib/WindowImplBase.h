#pragma once
// WindowImplBase: the base of every skinned window. On WM_CREATE it loads the layout
// named by GetSkinFile through the dialog builder (offering tags the library lacks to
// CreateControl), hands it to the window's paint manager and calls InitWindow, all before
// Create returns; a layout that does not load fails the creation. Messages go to the
// slots (OnCreate, OnClose, OnKeyDown, ...), then to HandleCustomMessage, then, unless a
// step marked them handled, to the library's default keys (ResponseDefaultKeyEvent: Escape
// closes with 0), the paint manager and the default processing: a WM_CLOSE nobody handles
// destroys the window. Before any of that, the message loop offers the message to the
// window's pre-message filter (MessageHandler, which takes nothing by default). So a window
// that takes a key in MessageHandler, HandleMessage, OnKeyDown or HandleCustomMessage gets
// it before the library's close. Notify handles the library's own buttons ("closebtn"
// closes with 0, "minbtn", "maxbtn", "restorebtn").
// A window that overrides a slot calls the base's version where it wants the library's
// processing (an OnCreate override must, or no skin is loaded). Window thread only.

#include <string>

#include "duilib/Interfaces.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"
#include "duilib/WindowWnd.h"

namespace DuiLib {

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
public:
    WindowImplBase();

    // Library slots, in this order.
    LPCTSTR GetWindowClassName() const override = 0;
    UINT GetClassStyle() const override;
    void OnFinalMessage(HWND hWnd) override;
    ~WindowImplBase() override;
    virtual void InitWindow() {}
    virtual std::wstring GetSkinFile() = 0;
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Further library slots, handled by default as the library does.
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // The library's keys, for a WM_KEYDOWN of Escape or Return that none of the window's
    // handlers took: Escape closes the window with 0; Return does nothing. True when the
    // key was used.
    virtual bool ResponseDefaultKeyEvent(WPARAM wParam);
    // Where the window's skin files lie inside the resources ("" = at the top).
    virtual std::wstring GetSkinFolder() { return L""; }
    virtual void OnClick(TNotifyUI& msg);

    // INotifyUI: routes to a virtual window, else "click" to OnClick.
    void Notify(TNotifyUI& msg) override;
    // IMessageFilterUI: the window's pre-message filter, offered each message the loop
    // takes for the window (and the key messages of its child windows) before it is
    // dispatched. Takes nothing; a window overrides it to see input first.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // IDialogBuilderCallback: no controls of its own.
    CControlUI* CreateControl(LPCTSTR pstrClass) override;
    // IQueryControlText: no texts of its own.
    LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) override;

    CPaintManagerUI& GetPaintManager() { return m_pm; }

protected:
    CPaintManagerUI m_pm;
};

}  // namespace DuiLib
