#pragma once
// CGeneralConfirmWnd: a confirmation whose text label is sized to its text. Kind 0, the one
// defined kind, asks whether to go on signing in while the account is signed in on another
// device: "yes_btn" closes it with CLOSE_CODE_ACCEPT, "cancel_btn" and "close_btn" with
// CLOSE_CODE_CANCEL. Any other kind shows the skin's own texts and answers none of its
// buttons. It places itself over the centre of its owner's client area; its opener runs it
// with a plain modal run. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

namespace DuiLib {
class CButtonUI;
class CLabelUI;
}  // namespace DuiLib

class CGeneralConfirmWnd : public DuiLib::WindowImplBase {
public:
    static constexpr int kKickingConfirm = 0;

    CGeneralConfirmWnd(HWND owner, std::string content, int kind);

    LPCTSTR GetWindowClassName() const override;
    // The window lives on its opener's stack: nothing to clean up when it goes.
    void OnFinalMessage(HWND hWnd) override;
    ~CGeneralConfirmWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Gives "content_label" the width of 298 pixels times the monitor's scale and the height
    // of the lines its text needs (a line at most 35 high; 70 % of that above a scale of 1.7).
    void EstimateContentHeight();

private:
    void PlaceOverOwner();

    HWND m_hOwner;
    std::string m_strContent;  // kept, not shown: kind 0 shows its own text
    DuiLib::CLabelUI* m_pContentLabel = nullptr;
    DuiLib::CButtonUI* m_pYesBtn = nullptr;
    DuiLib::CButtonUI* m_pCancelBtn = nullptr;
    DuiLib::CButtonUI* m_pCloseBtn = nullptr;
    int m_nKind;
};
