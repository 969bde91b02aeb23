// The page windows that the portal's pages open over the main window: meeting details,
// personal information, the user's meetings (one window of each kind; a second request
// loads its address in the open one), and the voice-control page. Each runs modally on the
// main window's thread with its handle kept while it runs. Main thread.

#include <memory>
#include <string>

#include "browser/WebBorwerWnd.h"
#include "cef/String.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "duilib/DPI.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

constexpr int kPageWindowWidth = 400;
constexpr int kPageWindowHeight = 680;
constexpr int kVoiceWindowWidth = 800;
constexpr int kVoiceWindowHeight = 600;

}  // namespace

void CFrameWnd::OpenPageWindow(HWND& handle, HWND host, CefString* url, const std::wstring& title) {
    std::unique_ptr<CefString> address(url);
    if (handle != nullptr) {
        // The open window loads the address and frees it.
        if (address && PostMessageW(handle, WM_WEB_LOAD_URL, 0, reinterpret_cast<LPARAM>(address.get())))
            address.release();
        return;
    }
    PointSkinsAtProgramFolder();
    CWebBorwerWnd window(address ? WideToUtf8(address->ToWString()) : std::string(), title, host);
    address.reset();
    if (window.Create(nullptr, title.c_str(), kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the page window could not be made";
        return;
    }
    window.ResizeClient(kPageWindowWidth, kPageWindowHeight);
    handle = window.GetHWND();
    window.ShowModal();
    handle = nullptr;
}

void CFrameWnd::ShowVoiceControlWnd() {
    if (m_hVoiceWnd != nullptr) {
        ::ShowWindow(m_hVoiceWnd, SW_SHOWNORMAL);
        SetForegroundWindow(m_hVoiceWnd);
        return;
    }
    PointSkinsAtProgramFolder();
    const std::wstring title = GetLangString("MeetingControl", L"会议控制");
    CWebBorwerWnd window(WideToUtf8(m_strVoiceControlPageUrl), title, m_hWnd);
    if (window.Create(nullptr, title.c_str(), kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the voice-control window could not be made";
        return;
    }
    const double scale = DuiLib::CDPI::GetMainMonitorDPI() / 96.0;
    window.ResizeClient(static_cast<int>(kVoiceWindowWidth * scale),
                        static_cast<int>(kVoiceWindowHeight * scale));
    window.CenterWindow();
    m_hVoiceWnd = window.GetHWND();
    window.ShowModal();
    m_hVoiceWnd = nullptr;
}
