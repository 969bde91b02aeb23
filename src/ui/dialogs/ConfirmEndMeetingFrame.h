#pragma once
// ConfirmEndMeetingFrame: what the meeting engine's end-meeting button asks. The host gets
// the hint to hand the meeting over and three buttons: end for everyone
// (CLOSE_CODE_END_FOR_ALL), leave (CLOSE_CODE_LEAVE_MEETING) and cancel (CLOSE_CODE_CANCEL);
// anyone else only leave, shown as the prominent button, and cancel. `host` is what the
// opener asked CMeetingServiceMgr::IsMySelfHost. The opener places it over the engine's
// meeting window and runs it modally. Main thread only.

#include <string>

#include "duilib/WindowImplBase.h"

namespace DuiLib {
class CButtonUI;
class CLabelUI;
}  // namespace DuiLib

class ConfirmEndMeetingFrame : public DuiLib::WindowImplBase {
public:
    explicit ConfirmEndMeetingFrame(int host);

    LPCTSTR GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    void OnFinalMessage(HWND hWnd) override;
    ~ConfirmEndMeetingFrame() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

private:
    void MakeLeaveProminent();

    int m_nHost;
    DuiLib::CLabelUI* m_pLabelContent = nullptr;
    DuiLib::CButtonUI* m_pBtnStopMeeting = nullptr;
    DuiLib::CButtonUI* m_pBtnLeaveMeeting = nullptr;
    DuiLib::CButtonUI* m_pBtnCancel = nullptr;
};
