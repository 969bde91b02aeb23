#pragma once
// CEditUI: a one-line text box. Typed characters (WM_CHAR while it has the focus)
// replace the selection and raise "textchanged" once per keystroke; Backspace deletes;
// Enter raises "return". Text set from code raises nothing. The box refuses input when
// read-only or disabled, beyond its maximum length, and non-digits when it takes
// numbers only. The tip text shows while the box is empty; password mode hides the
// characters behind the password character. Window thread only.

#include "duilib/Label.h"
#include "duilib/detail/TextSelection.h"

namespace DuiLib {

class CEditUI : public CLabelUI {
public:
    CEditUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    void SetText(LPCTSTR text) override;
    UINT GetMaxChar() const { return maxChar_; }
    void SetMaxChar(UINT maxChar);
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly = true) { readOnly_ = readOnly; }
    bool IsNumberOnly() const { return numberOnly_; }
    void SetNumberOnly(bool numberOnly = true) { numberOnly_ = numberOnly; }
    bool IsPasswordMode() const { return passwordMode_; }
    void SetPasswordMode(bool passwordMode = true);
    TCHAR GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(TCHAR ch) { passwordChar_ = ch; }
    std::wstring GetTipValue() const { return tipValue_; }
    void SetTipValue(LPCTSTR tip);
    DWORD GetTipValueColor() const { return tipValueColor_; }
    void SetTipValueColor(DWORD color) { tipValueColor_ = color; }
    DWORD GetNativeEditBkColor() const { return nativeBkColor_; }
    void SetNativeEditBkColor(DWORD color) { nativeBkColor_ = color; }

    // Selection in characters; an end of -1 means the end of the text. The caret
    // stands at the selection's end.
    void SetSel(long start, long end);
    void SetSelAll();
    void GetSel(long& start, long& end) const;
    // Replaces the selection as typing would, but raises nothing.
    void SetReplaceSel(LPCTSTR text);
    // What the box shows: the tip while empty, the password characters in password mode.
    std::wstring GetShownText() const;

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    bool ReplaceSelection(const std::wstring& text);
    void RaiseTextChanged();

    UINT maxChar_ = 255;
    bool readOnly_ = false;
    bool numberOnly_ = false;
    bool passwordMode_ = false;
    TCHAR passwordChar_ = L'*';
    std::wstring tipValue_;
    DWORD tipValueColor_ = 0xFFBAC0C5;
    DWORD nativeBkColor_ = 0xFFFFFFFF;
    detail::TextSelection selection_;
};

}  // namespace DuiLib
