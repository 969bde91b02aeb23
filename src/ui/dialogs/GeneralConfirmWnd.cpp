/*
 * Prepares a confirmation in a fixed order and reports the answer as a close code. InitWindow
 * looks up the controls, sets the texts, sizes the label to its text, places the window over its
 * owner and hides it again until the modal run. Clicks arrive in Notify, which closes the window
 * for the one kind it knows and then hands the notification to the base class.
 */
#include "ui/dialogs/GeneralConfirmWnd.h"

#include <cmath>

#include "core/Language.h"
#include "core/Log.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/DPI.h"
#include "duilib/Label.h"
#include "duilib/RenderEngine.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/WindowPlacement.h"

namespace {
constexpr double kContentWidth = 298;
constexpr int kMaxLineHeight = 35;
constexpr double kDenseScale = 1.7;
constexpr double kDenseShrink = 0.7;
}  // namespace

CGeneralConfirmWnd::CGeneralConfirmWnd(HWND owner, std::string content, int kind)
    : m_hOwner(owner), m_strContent(std::move(content)), m_nKind(kind) {}

CGeneralConfirmWnd::~CGeneralConfirmWnd() = default;

LPCTSTR CGeneralConfirmWnd::GetWindowClassName() const {
    return L"GeneralConfirmWnd";
}

void CGeneralConfirmWnd::OnFinalMessage(HWND) {}

std::wstring CGeneralConfirmWnd::GetSkinFile() {
    return L"GeneralConfirmWnd.xml";
}

void CGeneralConfirmWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    m_pCloseBtn = FindControlAs<DuiLib::CButtonUI>(m_pm, L"close_btn", L"Button");
    m_pContentLabel = FindControlAs<DuiLib::CLabelUI>(m_pm, L"content_label", L"Label");
    m_pYesBtn = FindControlAs<DuiLib::CButtonUI>(m_pm, L"yes_btn", L"Button");
    m_pCancelBtn = FindControlAs<DuiLib::CButtonUI>(m_pm, L"cancel_btn", L"Button");
    // The texts have to be in place before EstimateContentHeight, which measures whatever the
    // label holds at that moment.
    if (m_nKind == kKickingConfirm) {
        if (m_pContentLabel != nullptr) {
            m_pContentLabel->SetAttribute(
                L"text",
                GetLangString("KickingConfirmContent",
                              L"您的账号已在其它设备登录，继续登录将强制退出其他设备登录状态，是否继续？")
                    .c_str());
        }
        if (m_pYesBtn != nullptr)
            m_pYesBtn->SetAttribute(L"text", GetLangString("KickingConfirmYesBtn", L"继续登录").c_str());
        if (m_pCancelBtn != nullptr)
            m_pCancelBtn->SetAttribute(L"text", GetLangString("Cancle", L"取消").c_str());
    }
    EstimateContentHeight();
    PlaceOverOwner();
    // The modal run shows it, already in place.
    ::ShowWindow(m_hWnd, SW_HIDE);
}

void CGeneralConfirmWnd::PlaceOverOwner() {
    RECT owner{};
    GetWindowRect(m_hOwner, &owner);
    RECT own{};
    GetWindowRect(m_hWnd, &own);
    // Half the owner's size, taken as a client point and then moved to screen coordinates. For a
    // frameless 1000 x 600 owner at (100, 50) the centre is (600, 350), and a 400 x 200 window
    // lands at (400, 250).
    POINT centre{(owner.right - owner.left) / 2, (owner.bottom - owner.top) / 2};
    ClientToScreen(m_hOwner, &centre);
    const int x = centre.x - (own.right - own.left) / 2;
    const int y = centre.y - (own.bottom - own.top) / 2;
    // The two zeros are ignored because of SWP_NOSIZE; the window keeps its size and its place in
    // the z-order.
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CGeneralConfirmWnd::EstimateContentHeight() {
    if (m_pContentLabel == nullptr)
        return;
    // The plain ratio of the monitor, not the adjusted factor of the scaling rule.
    const double scale = DuiLib::CDPI::GetMainMonitorDPI() / 96.0;
    const std::wstring text = m_pContentLabel->GetText();
    SIZE measured = DuiLib::CRenderEngine::GetTextSize(
        m_pm.GetPaintDC(), &m_pm, text.c_str(), m_pContentLabel->GetFont(), m_pContentLabel->GetTextStyle());
    const int width = static_cast<int>(kContentWidth * scale);
    const int lineHeight = measured.cy < kMaxLineHeight ? measured.cy : kMaxLineHeight;
    // The cast keeps the fraction for ceil; an integer division would lose the last, partly filled
    // line. At scale 1.25 the width is 372, so a text 900 wide and 20 high needs 3 lines and a
    // height of 60.
    const double lines = std::ceil(static_cast<double>(measured.cx) / width);
    int height = static_cast<int>(lines * lineHeight);
    // At scale 2 a text 1500 wide and 40 high makes 3 lines of 596, each capped at 35; the
    // resulting 105 shrinks to 73.
    if (scale > kDenseScale)
        height = static_cast<int>(height * kDenseShrink);
    m_pContentLabel->SetFixedHeight(height);
    m_pContentLabel->SetFixedWidth(width);
    LOGI << "dpi=" << scale << ",szContent.cx=" << measured.cx << ",szContent.cy=" << measured.cy
         << ",width=" << width << ",height=" << height << " really height=" << m_pContentLabel->GetHeight();
}

LRESULT CGeneralConfirmWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void CGeneralConfirmWnd::Notify(DuiLib::TNotifyUI& msg) {
    // Close does not end this function: the click still goes to the base class below, which works
    // because the object lives on its opener's stack.
    if (m_nKind == kKickingConfirm && msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"yes_btn") {
            Close(CLOSE_CODE_ACCEPT);
        } else if (name == L"cancel_btn" || name == L"close_btn") {
            Close(CLOSE_CODE_CANCEL);
        }
    }
    WindowImplBase::Notify(msg);
}
