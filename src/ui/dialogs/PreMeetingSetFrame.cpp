/*
 * Keeps three on/off choices in members and lets the user flip them in a modal dialog. The caller
 * stores the starting values with SetOptions; DoModal creates the window, and during that creation
 * InitWindow looks up the switches that DoModal then sets from the members. Clicks reach Notify,
 * which changes the members at once, and the getters read those same members after the dialog has
 * closed, so there is no separate step to accept or cancel.
 */
#include "ui/dialogs/PreMeetingSetFrame.h"

#include "core/ControlHelpers.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/WindowScaling.h"
#include "duilib/Option.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/ControlTexts.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"

namespace {

constexpr ControlText kTexts[] = {
    {L"title_text", "pre_mt_set", L"会前设置"},
    {L"cloud_record_text", "cloud_record_text", L"自动开启云录制"},
    {L"cloud_record_tip", "cloud_record_tip", L"进入会议后默认开启云录制"},
    {L"subtitle_text", "subtitle_text", L"自动开启实时字幕及会议纪要"},
    {L"subtitle_tip", "subtitle_tip", L"进入会议后默认开启实时字幕及会议纪要"},
    {L"watermark_text", "watermark_text", L"添加水印"},
    {L"watermark_tip", "watermark_tip", L"进入会议后在视频和共享画面中嵌入水印"},
    {L"close_btn", "close_btn_name", L"关闭"},
};

// The texts wrap differently in English, so the rows have heights per language.
struct RowHeight {
    const wchar_t* control;
    int english;
    int other;
};

// The rows grow in English while space2 shrinks: 20 + 68 + 88 + 68 = 244 in English against 40 +
// 46 + 41 + 58 = 185 otherwise.
constexpr RowHeight kHeights[] = {
    {L"space2", 20, 40},
    {L"cloud_record_lay", 68, 46},
    {L"subtitle_lay", 88, 41},
    {L"watermark_lay", 68, 58},
};

void ShowSwitch(DuiLib::COptionUI* button, bool on) {
    if (button != nullptr)
        button->Selected(on, false);
}

}  // namespace

PreMeetingSetFrame::PreMeetingSetFrame() = default;

PreMeetingSetFrame::~PreMeetingSetFrame() = default;

LPCTSTR PreMeetingSetFrame::GetWindowClassName() const {
    return L"PreMeetingSetFrame";
}

std::wstring PreMeetingSetFrame::GetSkinFile() {
    return L"PreMeetingSetFrame.xml";
}

void PreMeetingSetFrame::SetOptions(bool cloudRecord, bool subtitle, bool watermark) {
    m_bCloudRecord = cloudRecord;
    m_bSubtitle = subtitle;
    m_bWatermark = watermark;
}

// Returns 0 without running when the window cannot be created; the members then still hold what
// SetOptions stored.
UINT PreMeetingSetFrame::DoModal(HWND owner) {
    if (CreateDuiWindow(owner, L"PreMeetingSetFrame", 0, 0) == nullptr)
        return 0;
    // InitWindow fills the switch pointers during creation; before CreateDuiWindow these calls
    // would find null and show nothing.
    ShowSwitch(m_pCloudRecordBtn, m_bCloudRecord);
    ShowSwitch(m_pSubtitleBtn, m_bSubtitle);
    ShowSwitch(m_pWatermarkBtn, m_bWatermark);
    return CBusinessLogic::CenterWindowOnMonitor(owner, this);
}

void PreMeetingSetFrame::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    SetControlTexts(kTexts, m_pm);
    const bool english = GetLanguage() == "en-US";
    for (const RowHeight& row : kHeights) {
        if (DuiLib::CControlUI* control = m_pm.FindControl(row.control))
            control->SetFixedHeight(english ? row.english : row.other);
    }
    m_pCloudRecordBtn = FindControlAs<DuiLib::COptionUI>(m_pm, L"cloud_record_btn", L"Option");
    m_pSubtitleBtn = FindControlAs<DuiLib::COptionUI>(m_pm, L"subtitle_btn", L"Option");
    m_pWatermarkBtn = FindControlAs<DuiLib::COptionUI>(m_pm, L"watermark_btn", L"Option");
    // A row hidden here keeps its stored state, so the caller reads back the value it passed in.
    // The watermark row depends on no flag.
    const OptionFlags options = gdata::GlobalData::getInstance().getOptionFlags();
    SetControlVisible(L"cloud_record_lay", options.EnableCMR, m_pm);
    SetControlVisible(L"cloud_space", options.EnableCMR, m_pm);
    SetControlVisible(L"subtitle_lay", options.SubtitleAndSummary, m_pm);
    SetControlVisible(L"subtitle_space", options.SubtitleAndSummary, m_pm);
}

LRESULT PreMeetingSetFrame::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void PreMeetingSetFrame::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender != nullptr) {
        const std::wstring name = msg.pSender->GetName();
        // The new state comes from inverting the member, not from asking the control, so the two
        // agree only because DoModal showed the stored state first: stored false, one click gives
        // true, a second gives false again.
        if (name == L"cloud_record_btn")
            m_bCloudRecord = !m_bCloudRecord;
        else if (name == L"subtitle_btn")
            m_bSubtitle = !m_bSubtitle;
        else if (name == L"watermark_btn")
            m_bWatermark = !m_bWatermark;
        else if (name == L"close_btn" || name == L"title_close_btn")
            Close(CLOSE_CODE_DEFAULT);
    }
    WindowImplBase::Notify(msg);
}
