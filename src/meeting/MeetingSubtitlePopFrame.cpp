/*
 * Keeps the subtitle history in a list window and swaps places with the docked bar.
 * AddSubtitleItem builds an item from its own skin, sizes it to its text, drops the oldest item
 * when the list is full and scrolls to the end unless a recent wheel turn holds it back.
 * OnMouseWheel records that turn, and the pause is checked only when the next line arrives.
 * ShowCentered chooses between the list, waiting, switched-off and stopped layouts from the
 * subtitle switch and the item count.
 */
#include "meeting/MeetingSubtitlePopFrame.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Text.h"
#include "duilib/DialogBuilder.h"
#include "duilib/Label.h"
#include "duilib/List.h"
#include "duilib/RenderEngine.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/MeetingSubtitleFrame.h"
#include "win32/Screen.h"
#include "win32/Window.h"
#include "win32/WindowPlacement.h"

namespace {

void SetVisible(DuiLib::CControlUI* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

// Without a meeting service the user counts as not being the host.
bool IsMeetingHost() {
    CMeetingServiceMgr* meeting = gdata::GlobalData::getInstance().getMeetingServiceMgr();
    return meeting && meeting->CheckMySelfIsHost();
}

}  // namespace

MeetingSubtitlePopFrame::MeetingSubtitlePopFrame() = default;

MeetingSubtitlePopFrame::~MeetingSubtitlePopFrame() = default;

LPCTSTR MeetingSubtitlePopFrame::GetWindowClassName() const {
    return L"MeetingSubtitlePopFrame";
}

std::wstring MeetingSubtitlePopFrame::GetSkinFile() {
    return L"MeetingSubtitlePopFrame.xml";
}

int64_t MeetingSubtitlePopFrame::NowSeconds() const {
    return static_cast<int64_t>(std::time(nullptr));
}

LRESULT MeetingSubtitlePopFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Answered before the base class sees it, so keys neither scroll the list nor press a button.
    if (uMsg == WM_KEYDOWN)
        return 0;
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

bool MeetingSubtitlePopFrame::ResponseDefaultKeyEvent(WPARAM) {
    return false;  // Escape would close, and so destroy, the window
}

void MeetingSubtitlePopFrame::InitWindow() {
    DuiLib::CControlUI* list = m_pm.FindControl(L"st_pop_list");
    // GetInterface checks the control's kind before the cast. Without a list, AddSubtitleItem does
    // nothing and ShowCentered only centres the window.
    m_pList = list ? static_cast<DuiLib::CListUI*>(list->GetInterface(L"List")) : nullptr;
    m_pNoLayout = m_pm.FindControl(L"st_pop_no_lay");
    m_pListLayout = m_pm.FindControl(L"st_pop_list_lay");
    m_pStopLayout = m_pm.FindControl(L"st_pop_stop_lay");
    m_pWaitLayout = m_pm.FindControl(L"st_pop_wait");
    if (m_pList)
        m_pList->GetListInfo()->bShowHtml = true;

    struct Text {
        const wchar_t* control;
        const char* key;
        const wchar_t* fallback;
    };
    const Text texts[] = {{L"st_pop_title", "st_pop_title", L"实时字幕"},
                          {L"st_pop_no", "st_pop_no", L"未开启字幕"},
                          {L"st_pop_stop_lb", "st_pop_stop_lb", L"字幕功能已被主持人停用"},
                          {L"st_pop_wait_text", "st_pop_wait_text", L"正在收听"}};
    for (const Text& text : texts) {
        if (DuiLib::CControlUI* control = m_pm.FindControl(text.control))
            control->SetText(GetLangString(text.key, text.fallback).c_str());
    }
    if (DuiLib::CControlUI* waitText = m_pm.FindControl(L"st_pop_wait_text"))
        waitText->SetFixedWidth(GetLanguage() == "en-US" ? 60 : 56);
    m_nLastWheelTime = NowSeconds();
}

bool MeetingSubtitlePopFrame::IsVisible() const {
    return m_hWnd && ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd);
}

// Does not ask whether the window is visible, so lines that arrive while it is hidden are in the
// list when it opens.
void MeetingSubtitlePopFrame::AddSubtitleItem(const SubtitleItem& line) {
    if (!m_pList)
        return;
    // DuiLib keeps one resource path for the whole process, so it is set again before each item
    // skin is loaded.
    DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    SetVisible(m_pWaitLayout, false);
    SetVisible(m_pListLayout, true);

    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* item = builder.Create(L"MeetingSubtitlePopItem.xml", nullptr, nullptr, &m_pm);
    if (!item)
        return;
    if (DuiLib::CControlUI* found = m_pm.FindSubControlByName(item, L"item_ctx")) {
        const std::wstring text = AnsiToWide(line.text);
        found->SetText(text.c_str());
        if (auto* label = static_cast<DuiLib::CLabelUI*>(found->GetInterface(L"Label"))) {
            HDC dc = GetDC(m_hWnd);
            SIZE size = DuiLib::CRenderEngine::GetTextSize(dc, &m_pm, text.c_str(), label->GetFont(),
                                                           label->GetTextStyle());
            ReleaseDC(m_hWnd, dc);
            // Rounds up to whole lines: a text 1000 wide gives 1000 / 395 = 2.53, so 3 lines, and
            // at 20 per line the item is 3 * 20 + 49 = 109 high. The cast to double matters, as
            // integer division would already have cut this to 2.
            const double lines = std::ceil(static_cast<double>(size.cx) / kTextWidth);
            item->SetFixedHeight(static_cast<int>(lines * size.cy + 24 + 25));
        }
    }
    if (DuiLib::CControlUI* time = m_pm.FindSubControlByName(item, L"item_time"))
        time->SetText(AnsiToWide(line.clockText).c_str());

    // Runs before the new item is added: at 3000 items the first one goes, so the count does not
    // pass kMaxItems.
    if (m_pList->GetCount() > kMaxItems - 1)
        m_pList->RemoveAt(0);
    // The list owns the item once Add succeeds; a refused item still belongs to this method and is
    // deleted here.
    if (!m_pList->Add(item))
        delete item;

    const int64_t now = NowSeconds();
    // After a wheel turn at second 100, a line at 103 leaves the list where it is and one at 104
    // scrolls again. The absolute difference also ends the pause when the clock was set back by
    // more than three seconds.
    if (m_bUserScrolled && std::llabs(now - m_nLastWheelTime) > kScrollPauseSeconds)
        m_bUserScrolled = false;
    if (!m_bUserScrolled && m_pList->GetCount() > 0) {
        int range = 0;
        // Adds up the fixed heights of all items, and the first one once more below: heights 69,
        // 89 and 69 give 227 + 69 = 296. The range has to be set before EndDown, which scrolls to
        // its end.
        for (int i = 0; i < m_pList->GetCount(); ++i)
            range += m_pList->GetItemAt(i)->GetFixedHeight();
        range += m_pList->GetItemAt(0)->GetFixedHeight();
        if (DuiLib::CScrollBarUI* bar = m_pList->GetVerticalScrollBar())
            bar->SetScrollRange(range);
        m_pList->EndDown();
    }
}

LRESULT MeetingSubtitlePopFrame::OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // Each turn restarts the pause; the flag is cleared in AddSubtitleItem.
    m_bUserScrolled = true;
    m_nLastWheelTime = NowSeconds();
    return WindowImplBase::OnMouseWheel(uMsg, wParam, lParam, bHandled);
}

void MeetingSubtitlePopFrame::ShowCentered() {
    m_bCentred = true;
    CenterWindow();
    if (!m_pList || !m_pNoLayout || !m_pListLayout || !m_pStopLayout)
        return;
    const bool hasItems = m_pList->GetCount() > 0;
    if (gdata::GlobalData::getInstance().getSubtitleStyle().isOpenSubtitles) {
        m_pNoLayout->SetVisible(false);
        m_pStopLayout->SetVisible(false);
        // With subtitles on, exactly one of the list and the waiting sign shows, depending on
        // whether there are items.
        m_pListLayout->SetVisible(hasItems);
        SetVisible(m_pWaitLayout, !hasItems);
    } else {
        SetVisible(m_pWaitLayout, false);
        // With subtitles off, lines already collected stay readable and the notice appears only
        // for an empty list. Everyone but the host also sees the stopped layout, whatever the list
        // holds.
        m_pNoLayout->SetVisible(!hasItems);
        m_pListLayout->SetVisible(hasItems);
        m_pStopLayout->SetVisible(!IsMeetingHost());
    }
}

void MeetingSubtitlePopFrame::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && msg.pSender) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"st_pop_close_btn") {
            // Closing leaves isShowPopSubtitles as it is; only the st_fixed_btn branch clears it.
            ShowWindow(false);
            m_bCentred = false;
        } else if (name == L"st_fixed_btn") {
            m_bCentred = false;
            ShowWindow(false);
            if (m_pFrame) {
                m_pFrame->ShowWindow(true);
                // ShowFrame applies the settings, docks the bar and fetches the newest final line,
                // which a hidden bar may have missed.
                m_pFrame->ShowFrame();
            }
            gdata::GlobalData::getInstance().updateSubtitleStyle(
                [](SubtitleStyle& style) { style.isShowPopSubtitles = false; });
        }
    }
    WindowImplBase::Notify(msg);
}
