#pragma once
// MeetingSubtitleFrame: the subtitle bar, 122 pixels high, docked to the meeting engine's
// meeting window, its owner: along its bottom just above the engine's control panel, or along
// its top, as wide as the panel. It shows the newest line; its buttons hide it, or hand over
// to the history window (MeetingSubtitlePopFrame). The main window creates it as an owned
// pop-up of the meeting window, feeds it lines and docks it again when the meeting window
// moves or its panel shows or hides. Keys do nothing here. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"
#include "meeting/SubtitleItem.h"

namespace DuiLib {
class CLabelUI;
}
class MeetingSubtitlePopFrame;

class MeetingSubtitleFrame : public DuiLib::WindowImplBase {
public:
    static constexpr int kBarHeight = 122;

    MeetingSubtitleFrame();

    LPCTSTR GetWindowClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    ~MeetingSubtitleFrame() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    bool ResponseDefaultKeyEvent(WPARAM wParam) override;

    // Shows the line (its clock text, a line feed, its text) while the bar is visible.
    void SetSubtitleText(const SubtitleItem& item);
    // Marks the bar shown, applies the subtitle settings, shows the newest final line, docks.
    void ShowFrame();
    // Places the bar over its owner (and shows it); nothing without a window or an owner.
    void DockToMeetingWindow();
    // `window` becomes the control panel; the bar docks again when its visibility changed.
    void FollowMeetingWindow(HWND window);
    bool IsVisible() const;
    bool IsShown() const { return m_bShown; }
    void SetPartnerFrame(MeetingSubtitlePopFrame* partner) { m_pPopFrame = partner; }

    // The engine's control panel that the bar stands above (shared by every bar).
    static HWND ControlPanel();

private:
    void UpdateTextStyle();

    MeetingSubtitlePopFrame* m_pPopFrame = nullptr;
    DuiLib::CControlUI* m_pNoText = nullptr;
    DuiLib::CLabelUI* m_pText = nullptr;
    DuiLib::CControlUI* m_pWait = nullptr;
    DuiLib::CControlUI* m_pTop = nullptr;
    DuiLib::CControlUI* m_pBottom = nullptr;
    DuiLib::CControlUI* m_pTopSpacer = nullptr;
    DuiLib::CControlUI* m_pListLayout = nullptr;
    DuiLib::CControlUI* m_pCenterLayout = nullptr;
    bool m_bAtTop = false;
    bool m_bShown = false;
    bool m_bPanelVisible = false;
};
