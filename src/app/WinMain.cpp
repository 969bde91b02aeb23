#include "app/WinMain.h"

#include <ctime>
#include <exception>
#include <string>

#include "app/LaunchLink.h"
#include "app/ShutdownSignals.h"
#include "app/WindowLoop.h"
#include "app/WorkerThreads.h"
#include "browser/BrowserRuntime.h"
#include "core/AutoJoinLink.h"
#include "core/BackgroundThreads.h"
#include "core/CloseCodes.h"
#include "core/CrashDumpWriter.h"
#include "core/GlobalData.h"
#include "core/HiddenValues.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/QueltSDKHelper.h"
#include "core/SingleInstance.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/Version.h"
#include "db/dbhelper.h"
#include "duilib/PaintManager.h"
#include "meeting/SDKHelper.h"
#include "meeting/SubtitleHelper.h"
#include "net/DataPointUpload.h"
#include "net/HttpHelper.h"
#include "net/LogUpload.h"
#include "net/SdkAccountCache.h"
#include "win32/Com.h"
#include "win32/CommandLine.h"
#include "win32/CrossProcessWindows.h"
#include "win32/Error.h"
#include "win32/LocalMemory.h"
#include "win32/MessageBox.h"
#include "win32/Module.h"
#include "win32/Mutex.h"
#include "win32/Shell.h"
#include "win32/Thread.h"

namespace {

constexpr int kResourceTypeZip = 2;

void PointWindowLibraryAtSkin(HINSTANCE instance) {
    DuiLib::CPaintManagerUI::SetInstance(instance);
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    DuiLib::CPaintManagerUI::SetResourceType(kResourceTypeZip);
    std::wstring password = AnsiToWide(hidden::SkinPassword());
    DuiLib::CPaintManagerUI::SetResourceZip(L"Skin.zip", false, password.c_str());
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
}

void ShowEngineFailure() {
    LOGI << "SDK Init failed";
    std::wstring text = GetLangString("SDKInitFailed", L"SDK 初始化失败");
    std::wstring caption = GetLangString("InfoMsg", L"提示");
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

void ReleaseManagers() {
    QueltSDKHelper::GetInstance().Exit();
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    session.releaseMeetingServiceMgr();  // no more meeting audio
    SubtitleHelper::GetInstance().Close();
    session.releaseNetworkHelper();
    CSDKHelper::CleanUp();
    session.releaseAuthServiceMgr();
}

// The end of every run: the worker threads' last work, the program's last lines, the mutex,
// and what the last close code asks to start. Programs start only after the mutex is
// released, so a restarted instance finds the name free.
void FinishShutdown(HANDLE mutex, int lastCloseCode) {
    WaitForWorkerThreads(kWorkerThreadsShutdownWait);
    LOGI << "App Close";
    win32::StopSharingWindows();
    CoUninitialize();
    if (mutex)
        CloseHandle(mutex);
    dbhelper::GetInstance().CloseDB();
    if (lastCloseCode == CLOSE_CODE_INSTALL_UPDATE) {
        std::wstring installer = gdata::GlobalData::getInstance().getInstallerPath();
        ShellExecuteW(nullptr, L"open", installer.c_str(), L"", nullptr, SW_SHOW);
    } else if (lastCloseCode == CLOSE_CODE_RESTART) {
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        LOGI << "Restart app";
        ShellExecuteW(nullptr, L"open", program, L"", nullptr, SW_SHOW);
    }
}

}  // namespace

int wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    CrashDumpWriter crashDumps(true);
    if (int subProcessExit = RunBrowserSubProcess(instance); subProcessExit >= 0)
        return subProcessExit;
    // Before any thread starts, so that every thread leaves the two signals to the watcher.
    ShutdownSignals signals;

    std::wstring launchLink = LaunchLinkFromCommandLine(GetCommandLineW());
    hlog::StartLogging();
    PointWindowLibraryAtSkin(instance);
    LOGI << "AppStart app version " << kAppVersion << ",os info " << GetOsName();

    // The running instance is found, and this one is found by later starts, through the
    // windows it shares.
    win32::ShareWindowsAcrossProcesses();
    HANDLE mutex = nullptr;
    if (ClaimSingleInstance(launchLink, mutex) == InstanceClaim::HandedOver) {
        win32::StopSharingWindows();
        return 0;
    }
    InitConfig();
    int linkMode = ApplyLaunchLinkToSession(launchLink);
    dbhelper::GetInstance().initDB();
    initHttpHelper();
    ClearSdkCachedAccounts();

    if (!CSDKHelper::Init()) {
        ShowEngineFailure();
        FinishShutdown(mutex, CLOSE_CODE_QUIT);
        return 1;
    }
    gdata::GlobalData::getInstance().getNetworkHelper();  // the engine's proxy, before any sign-in
    gdata::GlobalData::getInstance().createAuthServiceMgr();

    WindowLoop loop(linkMode, signals);
    try {
        logupload::StartSendLogFile();
        StartBackgroundThread("data-point upload", [] { sendDataPoint(); });
        // Recorded after the upload thread started, which may or may not take it along.
        dbhelper::GetInstance().updateDataPoint("Main", "Null", "Startup",
                                                static_cast<int64_t>(std::time(nullptr)), "", 0);
        loop.Run();
    } catch (const std::exception& error) {
        // Utf8ToAnsi never throws, so a second exception cannot skip the shut-down.
        LOGE << "exception quit " << Utf8ToAnsi(error.what());
    }

    // Pages reach the meeting managers from the renderer thread: the browser goes first.
    StopBrowserRuntime();
    ReleaseManagers();
    FinishShutdown(mutex, loop.LastCloseCode());
    return 0;
}
