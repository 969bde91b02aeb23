#pragma once
// CRingWnd: rings for a meeting invitation. A small topmost window without a task-bar
// button in the bottom-right corner of the primary work area shows who invites, the topic
// and the start time, loops the ring sound while it exists and closes with
// CLOSE_CODE_ANSWER_CALL, CLOSE_CODE_REFUSE_CALL, or CLOSE_CODE_DEFAULT after 30 seconds or
// when the invitation is withdrawn (WM_RING_CANCEL). The invitation record is not owned and
// must outlive the window. Main thread only.

#include "duilib/WindowImplBase.h"
#include "ui/dialogs/MeetingInviteInfo.h"

namespace DuiLib {
class CLabelUI;
class CButtonUI;
}  // namespace DuiLib

class CRingWnd : public DuiLib::WindowImplBase {
public:
    explicit CRingWnd(const MeetingInviteInfo* invite);

    LPCTSTR GetWindowClassName() const override;
    ~CRingWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // WM_DESTROY stops the sound; WM_TIMER closes with CLOSE_CODE_DEFAULT; WM_RING_CANCEL
    // (wParam: heap std::wstring, always freed) closes so when it names this meeting.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    void PlaceInCorner();

    DuiLib::CLabelUI* m_pLblName = nullptr;
    DuiLib::CLabelUI* m_pLblTopic = nullptr;
    DuiLib::CLabelUI* m_pLblTime = nullptr;
    DuiLib::CButtonUI* m_pBtnRefuse = nullptr;
    DuiLib::CButtonUI* m_pBtnAnswer = nullptr;
    const MeetingInviteInfo* m_pInvite;
};
