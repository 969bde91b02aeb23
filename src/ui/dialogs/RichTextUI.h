#pragma once
// CRichTextUI: read-only rich text for skins (the tag "RichText"): a rich edit whose text
// can be selected and scrolled but that shows no blinking caret. Its class name is
// "RichEditUI"; asked for the interface "WKEWebkit" it answers with itself, for any other
// name as a plain control. Window thread only.

#include "duilib/RichEdit.h"

class CRichTextUI : public DuiLib::CRichEditUI {
public:
    ~CRichTextUI() override;
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    // The rich edit's handling, then the caret of the window is hidden again for mouse
    // messages (WM_MOUSEMOVE to WM_XBUTTONDBLCLK) and WM_SETCURSOR. Returns 0.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
};

// The skin loader's mapping of "RichText", compared without regard to case: a new
// CRichTextUI for that tag, null for any other (a window's CreateControl returns it).
DuiLib::CControlUI* CreateRichTextControl(LPCTSTR pstrClass);
