// The portal tabs: four browser controls of the layout (meeting, contact, schedule, file)
// and the hidden IM page. A tab shows once its page has loaded and the meeting account is
// logged in; until then the welcome page with its loading animation, after a failed load
// the error panel with its reload button.

#include <array>
#include <string>

#include "core/ControlHelpers.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "duilib/GifAnim.h"
#include "meeting/AuthServiceMgr.h"
#include "ui/main/FrameWnd.h"

// Groups each tab's control, load state and address so that the code can work by index 0 to 3, the
// same numbers m_nCurrentPage uses; -1 means no tab is chosen yet. A load state is 0 while
// waiting, 1 once loaded and 2 after a failure. Page events find their tab by browser id, change
// its state and finish with showTab, which derives what is visible from these fields. The slots
// point at the window's own members, so a write through a slot changes the real state.
std::array<CFrameWnd::TabSlot, 4> CFrameWnd::TabSlots() {
    return {{{m_pMeetingWke, &m_nMeetingWkeLoaded, &m_strMeetingPageUrl},
             {m_pContactWke, &m_nContactWkeLoaded, &m_strContactPageUrl},
             {m_pScheduleWke, &m_nScheduleWkeLoaded, &m_strSchedulePageUrl},
             {m_pFileWke, &m_nFileWkeLoaded, &m_strFilePageUrl}}};
}

void CFrameWnd::showTab() {
    LOGD << "CFrameWnd::showTab"
         << " current page:" << m_nCurrentPage << ", m_nMeetingWkeLoaded:" << m_nMeetingWkeLoaded
         << ", m_nContactWkeLoaded:" << m_nContactWkeLoaded
         << ", m_nScheduleWkeLoaded:" << m_nScheduleWkeLoaded << ", m_nFileWkeLoaded:" << m_nFileWkeLoaded
         << ", m_nImLoginSuccess:" << m_nImLoginSuccess;
    const std::string language = GetLanguage();

    struct Label {
        const wchar_t* name;
        const char* key;
        const wchar_t* defaultText;
    };
    constexpr Label kLabels[] = {
        {L"lbl_startMeeting", "StartMeeting", L"开始"},
        {L"lbl_mail", "AddressBook", L"通讯录"},
        {L"lbl_schedule", "Schedule", L"日程"},
        {L"lbl_file", "File", L"文件"},
    };
    const auto tabs = TabSlots();
    for (int i = 0; i < 4; ++i) {
        // A control is visible only when its tab is chosen, its page has loaded and the login is
        // done, so at most one of the four shows at a time.
        CEFWebkitVisible(tabs[i].webkit,
                         m_nCurrentPage == i && *tabs[i].loaded == 1 && m_nImLoginSuccess == 1);
        // The meeting tab's label also names it while no tab is chosen yet.
        const bool labelled = i == 0 ? m_nCurrentPage <= 0 : m_nCurrentPage == i;
        const Label& label = kLabels[i];
        // Tabs that are not chosen get an empty text, which removes the label left from an earlier
        // choice.
        SetControlText(label.name, labelled ? GetLangString(label.key, label.defaultText) : std::wstring(),
                       m_pm);
    }
    SetControlText(L"lbl_manager",
                   m_nCurrentPage == 4 ? GetLangString("ManageBackground", L"管理后台") : std::wstring(),
                   m_pm);
    if (language == "en-US") {
        for (const wchar_t* label :
             {L"lbl_startMeeting", L"lbl_mail", L"lbl_schedule", L"lbl_file", L"lbl_manager"})
            SetControlAttribute(label, L"font", L"5", m_pm);
    }

    // The range test guards the array. A page without a slot, such as 4, gets -1, which is neither
    // waiting nor failed, so for it only the login state can bring up the loading view.
    const int currentLoaded = m_nCurrentPage >= 0 && m_nCurrentPage < 4 ? *tabs[m_nCurrentPage].loaded : -1;
    const bool waiting = m_nCurrentPage == -1 || currentLoaded == 0 || m_nImLoginSuccess == 0;
    if (m_pWelcomePage != nullptr) {
        // A failed load hid it (below); it comes back whenever the tab waits again.
        if (waiting)
            m_pWelcomePage->SetVisible(true);
        m_pWelcomePage->SetInternVisible(waiting);
    }
    if (m_pLoadingPanel != nullptr)
        m_pLoadingPanel->SetVisible(waiting);

    // This has to come after the waiting step: with load state 2 and no login yet, both conditions
    // hold, and the panels shown above must be hidden again in favour of the error panel.
    const bool failed = currentLoaded == 2;
    if (m_pWebErrorPanel != nullptr) {
        m_pWebErrorPanel->SetVisible(failed);
        if (failed) {
            if (m_pLoadingPanel != nullptr)
                m_pLoadingPanel->SetVisible(false);
            if (m_pWelcomePage != nullptr)
                m_pWelcomePage->SetVisible(false);
        }
    }
}

void CFrameWnd::ReloadAllTabs() {
    // The states are reset and shown before the loads begin, so the old pages are hidden while the
    // new ones are fetched.
    m_nMeetingWkeLoaded = m_nContactWkeLoaded = m_nScheduleWkeLoaded = m_nFileWkeLoaded = 0;
    showTab();
    for (const TabSlot& tab : TabSlots()) {
        if (tab.webkit != nullptr)
            LoadWebkitUrl(tab.webkit, *tab.url);
    }
}

void CFrameWnd::ReloadCurrentTab() {
    const auto tabs = TabSlots();
    if (m_nCurrentPage >= 0 && m_nCurrentPage < 4) {
        // Setting the state back to 0 is what lets a retry succeed, since OnPageLoadEnd leaves a 2
        // as it is.
        const TabSlot& tab = tabs[m_nCurrentPage];
        if (tab.webkit != nullptr) {
            *tab.loaded = 0;
            // A page whose first load failed has nothing to reload: it is asked for again.
            if (WebkitHasPage(tab.webkit))
                ReloadWebkit(tab.webkit);
            else
                LoadWebkitUrl(tab.webkit, *tab.url);
        }
    }
    showTab();
}

void CFrameWnd::OnPageLoadEnd(int browserId, const std::wstring& url) {
    // The IM page has no slot and is recognised by its address. Its login starts here only if the
    // SDK login is already done and no IM login has begun.
    if (url == m_strImPageUrl) {
        m_bImPageLoaded = true;
        if (!m_bImLoginStarted && m_pAuthServiceMgr != nullptr && m_pAuthServiceMgr->IsSDKLoginSuccess())
            loginIM();
    }
    const auto tabs = TabSlots();
    for (int i = 0; i < 4; ++i) {
        const TabSlot& tab = tabs[i];
        if (tab.webkit == nullptr || WebkitBrowserId(tab.webkit) != browserId)
            continue;
        // Should an end report follow an error report for the same load, changing 2 to 1 would
        // replace the error panel with the failed page.
        if (*tab.loaded != 2)  // a failed load stays failed
            *tab.loaded = 1;
        ResetWebkitPos(tab.webkit);
        if (i == 0) {
            if (m_nCurrentPage == -1)
                m_nCurrentPage = 0;
            // The request to open the join view waits in this flag until the meeting page can run
            // the script, and is cleared so that it runs once.
            if (m_bOpenJoinView) {
                RunWebkitScript(tab.webkit, L"gotoJoinMeeting()");
                m_bOpenJoinView = false;
            }
        }
    }
    // All four must be at 1; a single failed tab leaves the animation running.
    if (m_nMeetingWkeLoaded == 1 && m_nContactWkeLoaded == 1 && m_nScheduleWkeLoaded == 1 &&
        m_nFileWkeLoaded == 1) {
        if (DuiLib::CControlUI* gif = m_pm.FindControl(L"loadGif")) {
            if (auto* animation = static_cast<DuiLib::CGifAnimUI*>(gif->GetInterface(L"GifAnim")))
                animation->StopGif();
        }
    }
    showTab();
}

void CFrameWnd::OnPageLoadError(int browserId) {
    const auto tabs = TabSlots();
    for (int i = 0; i < 4; ++i) {
        const TabSlot& tab = tabs[i];
        if (tab.webkit == nullptr || WebkitBrowserId(tab.webkit) != browserId)
            continue;
        *tab.loaded = 2;
        // A failed meeting page also ends the state without a chosen tab. If the page stayed at
        // -1, showTab would keep showing the loading view and the error panel would not appear.
        if (i == 0 && m_nCurrentPage == -1)
            m_nCurrentPage = 0;
    }
    showTab();
}

void CFrameWnd::OnBrowserCreated(int browserId) {
    gdata::GlobalData::getInstance().setBrowserWindow(browserId, m_hWnd);
    showTab();
}
