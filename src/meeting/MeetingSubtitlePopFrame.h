#pragma once
// MeetingSubtitlePopFrame: the subtitle history window, centred over the meeting engine's
// meeting window (its owner), with one list item per final line (at most 3000, the oldest
// goes first). New lines scroll the list to its end, except for a few seconds after the user
// turned the mouse wheel. Its buttons hide it, or hand back to the bar
// (MeetingSubtitleFrame). Keys do nothing here. Main thread only.

#include <cstdint>
#include <string>

#include "duilib/WindowImplBase.h"
#include "meeting/SubtitleItem.h"

namespace DuiLib {
class CListUI;
}
class MeetingSubtitleFrame;

class MeetingSubtitlePopFrame : public DuiLib::WindowImplBase {
public:
    static constexpr int kMaxItems = 3000;
    static constexpr int kTextWidth = 395;  // the width an item's text wraps at
    static constexpr int kScrollPauseSeconds = 3;

    MeetingSubtitlePopFrame();

    LPCTSTR GetWindowClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    ~MeetingSubtitlePopFrame() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    bool ResponseDefaultKeyEvent(WPARAM wParam) override;

    // Appends a final line to the list.
    void AddSubtitleItem(const SubtitleItem& item);
    // Marks the window centred, centres it over its owner and shows the layout that fits
    // the subtitle switch and the list.
    void ShowCentered();
    bool IsVisible() const;
    bool IsShown() const { return m_bCentred; }
    void SetPartnerFrame(MeetingSubtitleFrame* partner) { m_pFrame = partner; }

protected:
    // Seconds since 1970 now: the clock of the pause after a wheel turn.
    virtual int64_t NowSeconds() const;

private:
    MeetingSubtitleFrame* m_pFrame = nullptr;
    DuiLib::CListUI* m_pList = nullptr;
    DuiLib::CControlUI* m_pNoLayout = nullptr;
    DuiLib::CControlUI* m_pListLayout = nullptr;
    DuiLib::CControlUI* m_pStopLayout = nullptr;
    DuiLib::CControlUI* m_pWaitLayout = nullptr;
    bool m_bUserScrolled = false;
    bool m_bCentred = false;
    int64_t m_nLastWheelTime = 0;
};
