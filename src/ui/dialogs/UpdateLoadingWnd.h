#pragma once
// CUpdateLoadingWnd: the progress of the update download. The download thread posts the
// percent (WM_UPDATE_PROGRESS) and the end (WM_CLOSE_DONE); a 100 ms timer shows them with
// a blinking bar, and once the download is over the window offers the install button. It
// closes with CLOSE_CODE_ACCEPT (install) or, from its close button after the download,
// with 18; before that the close button only hides it. Main thread only, except
// DownloadPercent.

#include <cstdint>

#include "duilib/WindowImplBase.h"

// The percent of a download for WM_UPDATE_PROGRESS, in 64 bits and within 0 to 100 (0 while
// the size is unknown). Any thread.
int DownloadPercent(uint64_t received, uint64_t total);

class CUpdateLoadingWnd : public DuiLib::WindowImplBase {
public:
    // The close button's code once the download is over.
    static constexpr UINT kClosedAfterDownload = 18;

    CUpdateLoadingWnd();

    LPCTSTR GetWindowClassName() const override;
    ~CUpdateLoadingWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    void ProgressStep();

    bool m_bBlink = false;
    bool m_bFinished = false;
    int m_nPercent = 0;
};
