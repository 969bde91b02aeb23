/*
 * Asks how to leave a meeting and gives the answer as the window's close code. InitWindow finds
 * the controls and shapes them for a host or a participant, and Notify compares a click's sender
 * with the pointers found there. The host flag is fixed at construction, so the choice of buttons
 * does not change while the window is open.
 */
#include "ui/dialogs/ConfirmEndMeetingFrame.h"

#include "core/Language.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/Label.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WndCloseCode.h"

ConfirmEndMeetingFrame::ConfirmEndMeetingFrame(int host) : m_nHost(host) {}

ConfirmEndMeetingFrame::~ConfirmEndMeetingFrame() = default;

LPCTSTR ConfirmEndMeetingFrame::GetWindowClassName() const {
    return L"ConfirmEndMeetingFrame";
}

UINT ConfirmEndMeetingFrame::GetClassStyle() const {
    // With this style Windows sends double clicks as their own messages. The redraw-on-resize
    // styles are not part of the class.
    return CS_DBLCLKS;
}

void ConfirmEndMeetingFrame::OnFinalMessage(HWND hWnd) {
    // Adds no deletion of its own: destroying the window does not end the object's life here.
    WindowImplBase::OnFinalMessage(hWnd);
}

std::wstring ConfirmEndMeetingFrame::GetSkinFile() {
    return L"ConfirmEndMeetingFrame.xml";
}

void ConfirmEndMeetingFrame::InitWindow() {
    ApplyWindowScaling(m_pm);
    // Each lookup gives null when the skin lacks the control or has it as another class, so every
    // use below checks its pointer. The lookups come first because MakeLeaveProminent needs the
    // leave button.
    m_pLabelContent = FindControlAs<DuiLib::CLabelUI>(m_pm, L"labelContent", L"Label");
    m_pBtnStopMeeting = FindControlAs<DuiLib::CButtonUI>(m_pm, L"btnStopMeeting", L"Button");
    m_pBtnLeaveMeeting = FindControlAs<DuiLib::CButtonUI>(m_pm, L"btnLeaveMeeting", L"Button");
    m_pBtnCancel = FindControlAs<DuiLib::CButtonUI>(m_pm, L"btnCancel", L"Button");

    // Any value other than 0 counts as host.
    if (m_nHost) {
        if (m_pLabelContent != nullptr)
            m_pLabelContent->SetText(
                GetLangString("Transfer host", L"如果您不想中断会议，请在离开前指定一个主持人！！").c_str());
        if (m_pBtnStopMeeting != nullptr)
            m_pBtnStopMeeting->SetVisible(true);
    } else {
        if (m_pLabelContent != nullptr)
            m_pLabelContent->SetText(GetLangString("host leave meeting", L"您确定离开会议").c_str());
        if (m_pBtnStopMeeting != nullptr)
            m_pBtnStopMeeting->SetVisible(false);
        MakeLeaveProminent();
    }
    // Set in both cases; for a participant the text simply goes to a hidden button.
    if (m_pBtnStopMeeting != nullptr)
        m_pBtnStopMeeting->SetText(GetLangString("end meeting for all", L"结束会议").c_str());
    if (m_pBtnLeaveMeeting != nullptr)
        m_pBtnLeaveMeeting->SetText(GetLangString("leave meeting", L"离开会议").c_str());
    if (m_pBtnCancel != nullptr)
        m_pBtnCancel->SetText(GetLangString("EndMeeting_cancel", L"取消").c_str());
}

// Without the end-for-everyone button, leaving is the button a participant is meant to press.
void ConfirmEndMeetingFrame::MakeLeaveProminent() {
    if (m_pBtnLeaveMeeting == nullptr)
        return;
    // These attributes replace what the skin gave the button, one image for each state. The corner
    // values keep 5 pixels at each edge unstretched, so the rounded corners hold their shape at
    // any button width.
    m_pBtnLeaveMeeting->SetAttribute(L"normalimage",
                                     L"file='image\\accept_btn_bkimage_normal.png' corner='5,5,5,5' ");
    m_pBtnLeaveMeeting->SetAttribute(L"pushedimage",
                                     L"file='image\\accept_btn_bkimage_pressed.png' corner='5,5,5,5' ");
    m_pBtnLeaveMeeting->SetAttribute(L"hotimage",
                                     L"file='image\\accept_btn_bkimage_hot.png' corner='5,5,5,5' ");
    m_pBtnLeaveMeeting->SetAttribute(L"disabledimage",
                                     L"file='image\\accept_btn_bkimage_disenable.png' corner='5,5,5,5' ");
    // Opaque white, in alpha, red, green, blue order, to go with the replaced images.
    m_pBtnLeaveMeeting->SetAttribute(L"textcolor", L"#FFFFFFFF");
}

LRESULT ConfirmEndMeetingFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // FALSE hands the message on, so the library's own cleanup for WM_DESTROY still runs.
    bHandled = FALSE;
    return 0;
}

LRESULT ConfirmEndMeetingFrame::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void ConfirmEndMeetingFrame::Notify(DuiLib::TNotifyUI& msg) {
    // The null check matters for the comparisons below: a button missing from the skin is a null
    // pointer too, and a notification without a sender would otherwise match it and close the
    // window with that button's code.
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        if (msg.pSender == m_pBtnStopMeeting) {
            Close(CLOSE_CODE_END_FOR_ALL);
        } else if (msg.pSender == m_pBtnLeaveMeeting) {
            Close(CLOSE_CODE_LEAVE_MEETING);
        } else if (msg.pSender == m_pBtnCancel) {
            Close(CLOSE_CODE_CANCEL);
        }
    }
    // Runs for the three buttons as well, after Close, so the library sees every notification.
    WindowImplBase::Notify(msg);
}

// The skin's "ChartCtrlUI" tag has no control of its own here: the library treats it, as it
// does every other tag this window does not know.
DuiLib::CControlUI* ConfirmEndMeetingFrame::CreateControl(LPCTSTR) {
    return nullptr;
}
