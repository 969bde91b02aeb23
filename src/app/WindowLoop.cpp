#include "app/WindowLoop.h"

#include "app/ShutdownSignals.h"
#include "browser/BrowserRuntime.h"
#include "core/CloseCodes.h"
#include "core/DefaultConfig.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/QueltSDKHelper.h"
#include "core/Text.h"
#include "db/dbhelper.h"
#include "net/BusinessLogic.h"
#include "ui/login/LoginForm.h"
#include "ui/main/FrameWnd.h"
#include "win32/Com.h"
#include "win32/Module.h"
#include "win32/Window.h"

namespace {

constexpr DWORD kLoginWindowStyle =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kMainWindowStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

bool EndsLoop(int closeCode) {
    return closeCode == CLOSE_CODE_QUIT || closeCode == CLOSE_CODE_INSTALL_UPDATE ||
           closeCode == CLOSE_CODE_RESTART;
}

bool SignedIn(int closeCode) {
    return closeCode == CLOSE_CODE_RELOGIN || closeCode == CLOSE_CODE_SIGNED_IN_VERIFIED;
}

// Creates the window and runs it modally; its close code, or quit when it cannot exist
// (without a window the loop would only open the same broken window again). "<name> shown"
// marks the moment the window is on the screen (the start-up's end, for the login window).
int RunModal(DuiLib::WindowImplBase& window, const char* name, DWORD style, ShutdownSignals& signals) {
    std::wstring title = GetLangString("HalvoDesk", L"Halvo");
    if (!window.Create(nullptr, title.c_str(), style, WS_EX_WINDOWEDGE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT)) {
        LOGE << "window " << window.GetWindowClassName() << " could not be created; quitting";
        return CLOSE_CODE_QUIT;
    }
    LOGI << name << " shown";
    // Also when an exception leaves the modal run: the signals then close nothing, and the
    // window goes before the object behind it does.
    struct Running {
        HWND window;
        ShutdownSignals& signals;
        ~Running() {
            signals.SetCurrentWindow(nullptr);
            if (IsWindow(window))
                DestroyWindow(window);
        }
    } running{window.GetHWND(), signals};
    signals.SetCurrentWindow(running.window);
    return static_cast<int>(window.ShowModal());
}

}  // namespace

WindowLoop::WindowLoop(int linkMode, ShutdownSignals& signals) : linkMode_(linkMode), signals_(signals) {}

void WindowLoop::Run() {
    while (!EndsLoop(closeCode_)) {
        if (signals_.QuitRequested()) {
            closeCode_ = CLOSE_CODE_QUIT;
            break;
        }
        bool signedInFromStore = false;
        if (!firstPassDone_) {
            firstPassDone_ = true;
            signedInFromStore = SignInFromStore();
        }
        if (!signedInFromStore)
            RunLoginWindow();
        if (signedInFromStore || SignedIn(closeCode_))
            RunMainWindow(closeCode_ == CLOSE_CODE_SIGNED_IN_VERIFIED);
        else if (closeCode_ == CLOSE_CODE_NONE)
            closeCode_ = CLOSE_CODE_QUIT;
    }
}

bool WindowLoop::SignInFromStore() {
    std::string stored;
    if (!dbhelper::GetInstance().getLocalUser(stored))
        return false;
    LoginUserInfo user;
    if (!CBusinessLogic::GetInstance().ParseLoginUserInfo(stored, user))
        return false;
    if (ReadDefaultConfig("EnableSubtitleInfo").empty())
        WriteDefaultConfig("EnableSubtitleInfo", "true");
    else
        dbhelper::GetInstance().UpdateSubtitleConfig();
    gdata::GlobalData::getInstance().setLoginInfo(user);
    QueltSDKHelper::GetInstance().Init(WideToAnsi(user.UserName));
    return true;
}

void WindowLoop::RunLoginWindow() {
    CLoginForm login(closeCode_, linkMode_);
    closeCode_ = RunModal(login, "LoginForm", kLoginWindowStyle, signals_);
    if (SignedIn(closeCode_))
        QueltSDKHelper::GetInstance().QueltEnd(10, QueltSDKHelper::kStatusSuccess, 0, "No Exception");
    LOGI << "LoginForm close code=" << closeCode_;
}

void WindowLoop::RunMainWindow(bool joinViewRequested) {
    StartBrowserRuntime(GetModuleHandleW(nullptr));
    CoInitialize(nullptr);
    {
        CFrameWnd frame(joinViewRequested);
        closeCode_ = RunModal(frame, "MainForm", kMainWindowStyle, signals_);
        linkMode_ = LOGIN_MODE_NO_LINK;  // a launch link serves the first window only
        LOGI << "MainForm close code=" << closeCode_;
        gdata::GlobalData::getInstance().resetSession();
    }
}
