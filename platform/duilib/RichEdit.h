#pragma once
// CRichEditUI: a multi-line text box that works as a message filter of its window: it
// sees the window's messages before the controls do (typing while it has the focus, and
// mouse input over it). Typed text raises "textchanged"; text set from code raises
// nothing; read-only text can still be selected. Registers itself with its paint
// manager when initialised. Window thread only.

#include "duilib/Container.h"
#include "duilib/Interfaces.h"
#include "duilib/detail/TextSelection.h"

namespace DuiLib {

class CRichEditUI : public CContainerUI, public IMessageFilterUI {
public:
    CRichEditUI();
    ~CRichEditUI() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly = true) { readOnly_ = readOnly; }
    bool IsWantReturn() const { return wantReturn_; }
    void SetWantReturn(bool wantReturn = true) { wantReturn_ = wantReturn; }
    int GetLimitText() const { return limit_; }
    void SetLimitText(int limit) { limit_ = limit; }
    int GetFont() const { return font_; }
    void SetFont(int index) { font_ = index; }
    DWORD GetTextColor() const { return textColor_; }
    void SetTextColor(DWORD color) { textColor_ = color; }
    RECT GetTextPadding() const;
    void SetTextPadding(RECT rc) { textPadding_ = rc; }
    UINT GetTextStyle() const { return textStyle_; }

    // Selection in characters (-1 as the end means the end of the text).
    void SetSel(long start, long end);
    void GetSel(long& start, long& end) const;
    std::wstring GetSelText() const;
    void ReplaceSel(LPCTSTR text, bool canUndo = false);
    void SetText(LPCTSTR text) override;

    void DoInit() override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    bool Insert(const std::wstring& text);

    bool readOnly_ = false;
    bool wantReturn_ = false;
    int limit_ = 0;
    int font_ = -1;
    DWORD textColor_ = 0;
    RECT textPadding_;
    UINT textStyle_ = DT_WORDBREAK;
    detail::TextSelection selection_;
    bool registered_ = false;
};

}  // namespace DuiLib
