#pragma once
// PreMeetingSetFrame: the pre-meeting settings dialog, three switches (automatic cloud
// recording, automatic live subtitles and minutes, watermark). The caller seeds the states
// before DoModal and reads them back afterwards; each click on a switch inverts its state.
// The rows of recording and subtitles show only when the user's options allow them. Main
// thread only.

#include "duilib/WindowImplBase.h"

namespace DuiLib {
class COptionUI;
}

class PreMeetingSetFrame : public DuiLib::WindowImplBase {
public:
    PreMeetingSetFrame();

    LPCTSTR GetWindowClassName() const override;
    ~PreMeetingSetFrame() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // The three switch states, in this order: cloud recording, subtitles, watermark.
    void SetOptions(bool cloudRecord, bool subtitle, bool watermark);
    bool CloudRecord() const { return m_bCloudRecord; }
    bool Subtitle() const { return m_bSubtitle; }
    bool Watermark() const { return m_bWatermark; }

    // Creates the window over `owner`, shows the stored states on the switches, runs it
    // centred over the owner and returns its close code.
    UINT DoModal(HWND owner);

private:
    DuiLib::COptionUI* m_pCloudRecordBtn = nullptr;
    DuiLib::COptionUI* m_pSubtitleBtn = nullptr;
    DuiLib::COptionUI* m_pWatermarkBtn = nullptr;
    bool m_bCloudRecord = false;
    bool m_bSubtitle = false;
    bool m_bWatermark = false;
};
