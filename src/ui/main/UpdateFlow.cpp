// The update flow: the version check after the meeting account has logged in, the reply
// acted on, the package reused or downloaded (UpdateDownload.h), the user asked in the tips
// window, the download's progress window, and the install through close code 225, after
// which the start-up loop starts the stored installer. A check the user asked for talks to
// the user at each step; an automatic one stays silent until a package is ready.
// Main thread, except the reply callback, which only hands a record to the window.

#include <filesystem>
#include <memory>
#include <string>

#include "core/CloseCodes.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/RegistryHelpers.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/Version.h"
#include "core/WindowMessages.h"
#include "duilib/Control.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/DownloadTipsWnd.h"
#include "ui/dialogs/ShowModalCentered.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/dialogs/UpdateLoadingWnd.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ReplyReading.h"
#include "ui/main/UpdateDownload.h"
#include "win32/Win32.h"

namespace {

// pauseUpdateInfo tells three outcomes apart: 0 offers a package, this code means nothing newer
// exists, and any other value is handed to the token check.
constexpr int kUpToDateCode = 600;
constexpr int kToastMilliseconds = 3000;

// A missing key reads as null and gives empty text, as does a value of another type, so the text
// members never make the reply fail.
std::wstring TextOf(const Json::Value& data, const char* key) {
    const Json::Value& value = data[key];
    return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

// The reply's record; throws for a member of the wrong type, as the reply reader expects.
UpdateInfo ReadUpdateInfo(const Json::Value& reply) {
    UpdateInfo info;
    // A reply without a code gets -1, which is neither 0 nor 600 and so ends in the error branch
    // of pauseUpdateInfo.
    info.Code = reply.get("Code", -1).asInt();
    const Json::Value& data = reply["Data"];
    if (data.isObject()) {
        info.Name = TextOf(data, "Name");
        info.Url = TextOf(data, "Url");
        info.MD5 = TextOf(data, "MD5");
        info.Version = TextOf(data, "Version");
        // A missing size becomes 0, which downloadNewPackage refuses. A size sent as text throws,
        // and the whole record is dropped.
        info.Size = data.get("Size", 0).asInt();
        info.ForcedUpgrade = data.get("ForcedUpgrade", false).asBool();
        // The four lists are joined in this order, one line per entry: Descriptions ["a"] and
        // BugFixs ["b"] give "a\nb\n". Entries that are not text are skipped.
        for (const char* list : {"Descriptions", "Features", "Enhancements", "BugFixs"}) {
            const Json::Value& lines = data[list];
            if (!lines.isArray())
                continue;
            for (const Json::Value& line : lines) {
                if (line.isString())
                    info.ReleaseNotes += Utf8ToWide(line.asString()) + L"\n";
            }
        }
    }
    info.InstallerPath = InstallerPathFor(info.Name);
    return info;
}

}  // namespace

// Only sends the question. The answer arrives later as m_updateInfo followed by
// WM_UI_UPDATE_CHECKED. Without a logged-in user, or with a status other than 200, nothing
// follows.
void CFrameWnd::checkUpdate() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    Json::Value body;
    body["AppVersion"] = kAppVersion;
    body["Platform"] = 0;
    body["OSVersion"] = WideToUtf8(GetNtVersionText());
    body["Brand"] = "Windows";
    body["ProductSeries"] = WideToUtf8(ReadRegString(
        HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName"));
    body["Lang"] = GetLanguage();
    body["IgnoreStrategy"] = !m_bAutoCheckUpdate;
    // The callback keeps the handle instead of this, because the window may be gone by the time
    // the reply comes.
    const HWND frame = m_hWnd;
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/config/newVersionCheck", user->Token, body,
        [frame](int status, const Json::Value& reply, const std::wstring&) {
            LOGI << "check update over : " << status;
            if (status != 200)
                return;
            ReadReply("check update", [&] {
                UpdateInfo info = ReadUpdateInfo(reply);
                // The record is captured by value since the callback's copy is gone when this
                // runs. It is stored on the window's thread, before the message is posted, so
                // whoever handles the message finds the new record.
                PostToFrame(frame, [info](CFrameWnd& window) {
                    window.m_updateInfo = info;
                    window.PostMessage(WM_UI_UPDATE_CHECKED);
                });
            });
        },
        NowEpochMs());
}

// Acts on the record that checkUpdate left in m_updateInfo. An exception from any step, the
// download's start included, ends in the log and not in the message loop.
void CFrameWnd::pauseUpdateInfo() {
    try {
        DuiLib::CControlUI* badge = m_pm.FindControl(L"update_dot");
        if (m_updateInfo.Code == 0) {
            if (m_bAutoCheckUpdate && badge != nullptr)
                badge->SetVisible(true);
            // Once an automatic check has found a package the flag stays set through later checks
            // by hand (true || false), until an up-to-date reply clears it. A check by hand alone
            // does not set it.
            m_bUpdateAvailable = m_bUpdateAvailable || m_bAutoCheckUpdate;
            downloadNewPackage();
        } else if (m_updateInfo.Code == kUpToDateCode) {
            if (badge != nullptr)
                badge->SetVisible(false);
            m_bUpdateAvailable = false;
            LOGI << "current version is latest";
            if (!m_bAutoCheckUpdate)
                PostToast(m_hWnd, GetLangString("NoNewPackage", L"当前已是最新版本！"), kToastMilliseconds);
        } else {
            checkTokenExpired(m_updateInfo.Code);
            LOGI << "new version check error";
        }
    } catch (const std::exception& error) {
        LOGI << "check update error: " << Utf8ToAnsi(error.what());
    }
}

// Tries the cheapest way first: a matching package on disk goes straight to the question, a broken
// one is deleted and fetched again, and a record without a path or size ends here.
void CFrameWnd::downloadNewPackage() {
    LOGI << "begin download new package";
    const std::wstring& path = m_updateInfo.InstallerPath;
    if (!path.empty() && FileExists(path)) {
        if (PackageMatches(path, m_updateInfo.MD5)) {
            onDownloadFinished(true);
            return;
        }
        DeleteBrokenPackage(path);
    }
    // The size is cast to an unsigned 64-bit number below, where -1 would turn into
    // 18446744073709551615, so only positive sizes may pass.
    if (path.empty() || m_updateInfo.Size <= 0) {
        LOGI << "download last error WinHttpCrackUrl : no package to download";
        return;
    }
    // A check by hand asks before anything is transferred. Acceptance only posts the progress
    // message, so the download below is started before the window's loop gets to it.
    if (!m_bAutoCheckUpdate && !onDownloadFinished(false))
        return;
    // The state is made once and kept for later downloads. The progress window's handle and the
    // running, failed and stop flags all go through this one object.
    if (!m_spUpdateDownload)
        m_spUpdateDownload = std::make_shared<UpdateDownloadState>();
    UpdateDownloadOrder order;
    order.url = m_updateInfo.Url;
    order.size = static_cast<uint64_t>(m_updateInfo.Size);
    order.installerPath = path;
    order.automatic = m_bAutoCheckUpdate;
    order.frame = m_hWnd;
    if (StartUpdateDownload(m_spUpdateDownload, order))
        m_bUpdateDownloading = true;
    else
        LOGI << "a download runs already";
}

// Asks the user both before a transfer (complete is false) and with the package ready (true), and
// passes that on as the message's last parameter. Refusing a forced upgrade logs the user out.
bool CFrameWnd::onDownloadFinished(bool complete) {
    if (showDownloadTipsWnd() == CLOSE_CODE_ACCEPT) {
        PostMessage(WM_UI_SHOW_DOWNLOAD_PROGRESS, 0, complete ? 1 : 0);
        return true;
    }
    if (m_updateInfo.ForcedUpgrade)
        Logout(CLOSE_CODE_RELOGIN);
    return false;
}

// Blocks until the user has answered and returns the window's close code, or 0 when the window
// could not be made. Callers go on only with CLOSE_CODE_ACCEPT.
UINT CFrameWnd::showDownloadTipsWnd() {
    LOGI << "show download tips window";
    PointSkinsAtProgramFolder();
    CDownloadTipsWnd tips(m_updateInfo.ReleaseNotes);
    if (tips.Create(m_hWnd, L"DownloadTipsWnd", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the update tips could not be made";
        return 0;
    }
    m_hDownloadTipsWnd = tips.GetHWND();
    const UINT code = ShowModalCentered(m_hWnd, tips);
    m_hDownloadTipsWnd = nullptr;
    return code;
}

// Stays in the window's modal loop until it closes, then installs on acceptance. It does nothing
// when a progress window exists already, or when the transfer failed and no finished package was
// announced.
void CFrameWnd::showDownloadProgressWnd(bool complete) {
    const bool failed = m_spUpdateDownload && m_spUpdateDownload->failed.load();
    if (m_hUpdateLoadingWnd != nullptr || (!complete && failed))
        return;
    PointSkinsAtProgramFolder();
    CUpdateLoadingWnd progress;
    if (progress.Create(nullptr, L"下载进度", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the update progress could not be made";
        return;
    }
    m_hUpdateLoadingWnd = progress.GetHWND();
    // The handle is published before the test for a finished transfer below. In the other order, a
    // transfer ending between the two would find no window and go unnoticed here too.
    if (m_spUpdateDownload)
        m_spUpdateDownload->progressWindow.store(m_hUpdateLoadingWnd);
    SetWindowPos(m_hUpdateLoadingWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    // A transfer that ended before the window was known told no window: the window learns it
    // here (told twice when both saw each other, which the window takes as once).
    const bool finishedUnseen = m_spUpdateDownload && !m_spUpdateDownload->running.load() &&
                                !m_spUpdateDownload->failed.load() && FileExists(m_updateInfo.InstallerPath);
    // Posted before ShowModal on purpose: the message waits in the queue until the modal loop
    // picks it up.
    if (complete || finishedUnseen)
        ::PostMessageW(m_hUpdateLoadingWnd, WM_CLOSE_DONE, 0, 0);
    const UINT code = progress.ShowModal();
    LOGI << "Close Update Windows,return code :" << code;
    if (m_spUpdateDownload)
        m_spUpdateDownload->progressWindow.store(nullptr);
    m_hUpdateLoadingWnd = nullptr;
    if (code == CLOSE_CODE_ACCEPT) {
        // The hash is compared again right before installing, even if downloadNewPackage did so
        // earlier, because the file may have changed while the window was open.
        if (PackageMatches(m_updateInfo.InstallerPath, m_updateInfo.MD5))
            installNewPackage(m_updateInfo.InstallerPath);
        else
            DeleteBrokenPackage(m_updateInfo.InstallerPath);
    } else if (m_updateInfo.ForcedUpgrade) {
        // A logout code that is already set wins, so 223 is passed on as 223, while 0 becomes
        // CLOSE_CODE_RELOGIN.
        Logout(m_nLogoutCode >= 1 ? m_nLogoutCode : CLOSE_CODE_RELOGIN);
    }
}

void CFrameWnd::installNewPackage(const std::wstring& path) {
    // The start-up loop starts the package directly: it must be executable for its owner.
    std::error_code ignored;
    // Adds the execute bit and leaves the others alone. The overload with an error code keeps a
    // failure from throwing, and the install goes on.
    std::filesystem::permissions(Utf8Path(path), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, ignored);
    // Must come before Logout, so that the path is in place when the close code is acted on.
    gdata::GlobalData::getInstance().setInstallerPath(path);
    Logout(CLOSE_CODE_INSTALL_UPDATE);
}

// Serves two callers: the download, when it needs the user's answer, and the user, who gets the
// running download if there is one and otherwise a new check.
void CFrameWnd::OnCheckUpdateCommand(bool fromDownload) {
    // Refreshed from the transfer itself, since the flag set at its start may be out of date by
    // now.
    m_bUpdateDownloading = m_spUpdateDownload && m_spUpdateDownload->running.load();
    if (fromDownload) {
        const bool progressVisible = m_hUpdateLoadingWnd != nullptr && IsWindowVisible(m_hUpdateLoadingWnd);
        // A visible progress window means the user has agreed already, so the question is not
        // asked a second time.
        const UINT answer = progressVisible ? static_cast<UINT>(CLOSE_CODE_ACCEPT) : showDownloadTipsWnd();
        if (answer == CLOSE_CODE_ACCEPT) {
            if (m_hUpdateLoadingWnd != nullptr) {
                ::ShowWindow(m_hUpdateLoadingWnd, SW_SHOW);
                SetFocus(m_hUpdateLoadingWnd);
            }
        } else if (m_updateInfo.ForcedUpgrade) {
            Logout(CLOSE_CODE_RELOGIN);
        } else if (m_hUpdateLoadingWnd != nullptr) {
            ::PostMessageW(m_hUpdateLoadingWnd, WM_CLOSE, 0, 0);
        }
        return;
    }
    if (m_bUpdateDownloading) {
        // Refusing here only leaves the progress window unshown; the transfer keeps running.
        if (showDownloadTipsWnd() != CLOSE_CODE_ACCEPT)
            return;
        if (m_hUpdateLoadingWnd != nullptr) {
            ::ShowWindow(m_hUpdateLoadingWnd, SW_SHOW);
            SetFocus(m_hUpdateLoadingWnd);
        } else {
            showDownloadProgressWnd(false);
        }
        return;
    }
    // Set before the check because both the request's IgnoreStrategy and the handling of the reply
    // read it.
    m_bAutoCheckUpdate = false;
    checkUpdate();
}

// Only raises the flag and returns without waiting for the transfer to end.
void CFrameWnd::StopUpdateDownload() {
    if (m_spUpdateDownload)
        m_spUpdateDownload->stop.store(true);
}
