/*
 * Drives the docked subtitle bar from creation to hand-over. Creation runs InitWindow, which looks
 * up the skin's controls and the engine's panel, and then docks. ShowFrame picks the layout from
 * the subtitle settings, lets UpdateTextStyle refresh colours and the docking edge, docks, and
 * sets the text last, because SetSubtitleText writes only to a visible bar. The panel handle is
 * one variable for all bars: the search in InitWindow and FollowMeetingWindow write it, and
 * DockToMeetingWindow measures it.
 */
#include "meeting/MeetingSubtitleFrame.h"

#include <cstdlib>
#include <string>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "duilib/Label.h"
#include "meeting/MeetingSubtitlePopFrame.h"
#include "meeting/SubtitleHelper.h"
#include "meetingsdk/WindowClasses.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"

namespace {

// UpdateTextStyle compares the whole parsed text colour with this value. Equality selects the
// light background, and every other colour gets the dark one.
constexpr DWORD kWhiteText = 0x202020;
// DuiLib colours are ARGB: the top byte 0x99 is 153 of 255, so both backgrounds are about 60
// percent opaque.
constexpr DWORD kLightBackground = 0x99FFFFFF;
constexpr DWORD kDarkBackground = 0x99000000;

// Null until a panel is found or handed over, and null again after FollowMeetingWindow(nullptr),
// so each use tests it first.
HWND g_controlPanel = nullptr;

// Called once per descendant of the owner. The wanted class name is narrowed once, on the first
// call, to match what GetClassNameA returns; TRUE keeps the enumeration going after a match.
BOOL CALLBACK NoteControlPanel(HWND window, LPARAM) {
    static const std::wstring wide(HLVSDK::kControlPanelClass);
    static const std::string panelClass(wide.begin(), wide.end());  // ASCII
    char name[1024] = {};
    if (GetClassNameA(window, name, static_cast<int>(sizeof name)) > 0 && panelClass == name)
        g_controlPanel = window;  // the last one found wins
    return TRUE;
}

// Lets null through, so a FindControl result can be passed in untested.
DuiLib::CLabelUI* AsLabel(DuiLib::CControlUI* control) {
    return control ? static_cast<DuiLib::CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
}

// "0xFFFFFF" or "FFFFFF"; a text without hexadecimal digits reads as 0.
DWORD ParseColour(const std::string& text) {
    // Parses in 64 bits and keeps the low 32, so eight digits with an alpha byte fit: "0xFF202020"
    // gives 0xFF202020, which is not equal to kWhiteText, while "202020" is.
    return static_cast<DWORD>(std::strtoull(text.c_str(), nullptr, 16));
}

}  // namespace

MeetingSubtitleFrame::MeetingSubtitleFrame() = default;

MeetingSubtitleFrame::~MeetingSubtitleFrame() = default;

LPCTSTR MeetingSubtitleFrame::GetWindowClassName() const {
    return L"MeetingSubtitleFrame";
}

std::wstring MeetingSubtitleFrame::GetSkinFile() {
    return L"MeetingSubtitleFrame.xml";
}

HWND MeetingSubtitleFrame::ControlPanel() {
    return g_controlPanel;
}

LRESULT MeetingSubtitleFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Answered before the base class sees it, so a key press reaches none of the bar's controls.
    if (uMsg == WM_KEYDOWN)
        return 0;
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

bool MeetingSubtitleFrame::ResponseDefaultKeyEvent(WPARAM) {
    return false;  // Escape would close, and so destroy, the bar
}

void MeetingSubtitleFrame::InitWindow() {
    // A control that the skin lacks leaves its pointer null, which is why the other methods test
    // these members before use.
    m_pNoText = m_pm.FindControl(L"st_no_text");
    m_pText = AsLabel(m_pm.FindControl(L"st_text"));
    m_pWait = m_pm.FindControl(L"st_wait");
    m_pTop = m_pm.FindControl(L"st_top");
    m_pBottom = m_pm.FindControl(L"st_bottom");
    m_pTopSpacer = m_pm.FindControl(L"st_top_spcace");
    m_pListLayout = m_pm.FindControl(L"list_lay");
    m_pCenterLayout = m_pm.FindControl(L"centerLay");

    if (m_pNoText)
        m_pNoText->SetText(GetLangString("st_no_text", L"未开启字幕").c_str());
    if (DuiLib::CControlUI* waitText = m_pm.FindControl(L"st_wait_text")) {
        waitText->SetText(GetLangString("st_wait_text", L"正在收听").c_str());
        waitText->SetFixedWidth(GetLanguage() == "en-US" ? 60 : 56);
    }

    // EnumChildWindows also visits nested children, so the panel need not be a direct child of the
    // owner. If it does not exist yet, the handle stays as it was until FollowMeetingWindow
    // supplies one.
    if (HWND owner = GetWindow(m_hWnd, GW_OWNER))
        EnumChildWindows(owner, NoteControlPanel, 0);
}

LRESULT MeetingSubtitleFrame::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // The base class calls InitWindow from here, so the controls and the panel have been looked up
    // before the bar docks. A result of -1 means that creation failed, and docking is skipped.
    LRESULT result = WindowImplBase::OnCreate(uMsg, wParam, lParam, bHandled);
    if (result != -1)
        DockToMeetingWindow();
    return result;
}

LRESULT MeetingSubtitleFrame::OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    return WindowImplBase::OnSize(uMsg, wParam, lParam, bHandled);
}

LRESULT MeetingSubtitleFrame::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

bool MeetingSubtitleFrame::IsVisible() const {
    return m_hWnd && ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd);
}

// The switch from the waiting sign to the text happens even on a hidden bar, but the text itself
// is then dropped. ShowFrame makes up for that by fetching the newest final line again.
void MeetingSubtitleFrame::SetSubtitleText(const SubtitleItem& item) {
    if (m_pWait)
        m_pWait->SetVisible(false);
    if (m_pText)
        m_pText->SetVisible(true);
    std::wstring text = AnsiToWide(item.clockText) + L"\n" + AnsiToWide(item.text);
    if (IsVisible() && m_pText) {
        m_pText->SetText(text.c_str());
        // Has to follow the hiding of m_pWait above, because UpdateTextStyle leaves the labels
        // alone while the waiting sign is visible.
        UpdateTextStyle();
    }
}

void MeetingSubtitleFrame::ShowFrame() {
    m_bShown = true;
    const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
    // With subtitles on, the waiting sign stands in for the text until a line arrives. With them
    // off, the whole list layout gives way to the notice.
    if (style.isOpenSubtitles) {
        if (m_pListLayout && m_pNoText && m_hWnd) {
            m_pListLayout->SetVisible(true);
            m_pNoText->SetVisible(false);
            if (m_pWait)
                m_pWait->SetVisible(true);
            if (m_pText)
                m_pText->SetVisible(false);
        }
    } else {
        if (m_pListLayout)
            m_pListLayout->SetVisible(false);
        if (m_pNoText)
            m_pNoText->SetVisible(true);
    }
    // Refreshes m_bAtTop from the settings, so it must run before the three layout choices below
    // and before docking, which all read it.
    UpdateTextStyle();
    if (m_pTopSpacer)
        m_pTopSpacer->SetFixedHeight(m_bAtTop ? 10 : 2);
    if (m_pTop)
        m_pTop->SetVisible(!m_bAtTop);
    if (m_pBottom)
        m_pBottom->SetVisible(m_bAtTop);

    DockToMeetingWindow();
    // After docking, which shows the bar: a hidden bar would keep its old text.
    std::deque<SubtitleItem> finals = SubtitleHelper::GetInstance().GetFinalSubtitles();
    // Without a final line the layout chosen above stays, including the waiting sign.
    if (!finals.empty())
        SetSubtitleText(finals.back());
}

void MeetingSubtitleFrame::UpdateTextStyle() {
    const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
    // Position 0 docks the bar at the bottom, every other value at the top. This is updated even
    // while waiting, but the bar moves only at the next docking.
    m_bAtTop = style.position != 0;
    if (m_pWait && !m_pWait->IsVisible()) {
        const DWORD colour = ParseColour(style.textColor);
        // The notice is styled along with the text, so both follow the user's colour and font.
        for (DuiLib::CLabelUI* label : {m_pText, AsLabel(m_pNoText)}) {
            if (label) {
                label->SetTextColor(colour);
                label->SetFont(style.fontSize);
            }
        }
        if (colour == kWhiteText) {
            LOGI << "Change Center BKColor White";
            if (m_pCenterLayout)
                m_pCenterLayout->SetBkColor(kLightBackground);
            // Leaves before the dark background at the end, which otherwise covers both the other
            // colours and the waiting state.
            return;
        }
        LOGI << "Change Center BKColor Black";
    }
    if (m_pCenterLayout)
        m_pCenterLayout->SetBkColor(kDarkBackground);
}

void MeetingSubtitleFrame::DockToMeetingWindow() {
    if (!m_hWnd)
        return;
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    if (!owner)
        return;
    // SWP_SHOWWINDOW makes every placement also show a hidden bar, and SWP_NOACTIVATE leaves the
    // focus where it is.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
    RECT ownerClient{};
    RECT panelClient{};
    POINT origin{0, 0};
    // ClientToScreen turns (0, 0) into the screen position of the owner's client area, as a pop-up
    // is placed in screen coordinates.
    const bool readable = GetClientRect(owner, &ownerClient) && ClientToScreen(owner, &origin) &&
                          g_controlPanel && GetClientRect(g_controlPanel, &panelClient);
    m_bPanelVisible = g_controlPanel && IsWindowVisible(g_controlPanel);
    if (!readable) {
        // Without the measurements the bar gets no area but still counts as visible, so
        // FollowMeetingWindow can dock it properly once a visible panel turns up.
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags);
        return;
    }
    // A hidden panel takes no height, so the bar then sits on the owner's bottom edge. The width
    // still comes from the panel.
    const int panelHeight = m_bPanelVisible ? panelClient.bottom - panelClient.top : 0;
    const int width = panelClient.right - panelClient.left;
    const int ownerHeight = ownerClient.bottom - ownerClient.top;
    // With the client area starting at y = 100 and 800 high, and a panel 60 high, the bottom
    // position is 100 + 800 - 122 - 60 = 718. The bar ends at 840, where the panel begins; at the
    // top it would start at 100.
    const int y = m_bAtTop ? origin.y : origin.y + ownerHeight - kBarHeight - panelHeight;
    SetWindowPos(m_hWnd, nullptr, origin.x, y, width, kBarHeight, flags);
}

void MeetingSubtitleFrame::FollowMeetingWindow(HWND window) {
    // Stored before the early return, so a hidden bar also finds the current panel when it docks
    // next.
    g_controlPanel = window;
    if (!window || !IsVisible())
        return;
    const bool visible = IsWindowVisible(window) != FALSE;
    if (visible != m_bPanelVisible) {
        m_bPanelVisible = visible;
        DockToMeetingWindow();
    }
}

void MeetingSubtitleFrame::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"st_close_btn") {
            ShowWindow(false);
            m_bShown = false;
        } else if (name == L"st_pop_btn") {
            // The choice is stored even when no partner is set; in that case the bar stays on
            // screen.
            gdata::GlobalData::getInstance().updateSubtitleStyle(
                [](SubtitleStyle& style) { style.isShowPopSubtitles = true; });
            if (m_pPopFrame) {
                m_bShown = false;
                ShowWindow(false);
                m_pPopFrame->ShowWindow(true);
                m_pPopFrame->CenterWindow();
                m_pPopFrame->ShowCentered();
            }
        }
    }
    WindowImplBase::Notify(msg);
}
