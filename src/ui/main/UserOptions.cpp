// The user's options and the service configuration as the main window loads them, and the
// host's address reports. Replies are read on the request's worker thread; what changes the
// session or the engine is handed to the window's thread, so a reply that comes after the
// window closed changes nothing.

#include <string>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "net/HttpRequest.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ReplyReading.h"
#include "win32/Win32.h"

namespace {

// getOption's Data, read in full before anything is applied; the meeting's subtitle switch
// (SubtitleAndSummary) is not the options reply's.
OptionFlags ReadUserOptions(const Json::Value& data) {
    OptionFlags options;
    options.MuteAudio = data["MuteAudio"].asBool();
    options.ReciveSMS = data["ReciveSMS"].asBool();
    const Json::Value& cloud = data["CloudRecord"];
    options.EnableCMR = cloud["EnableCMR"].asBool();
    options.EnableAutoStartCMR = cloud["EnableAutoStartCMR"].asBool();
    options.SpaceExceeded = cloud["SpaceExceeded"].asBool();
    options.CloseCMRTemporary = cloud["CloseCMRTemporary"].asBool();
    options.OpenSubtitle = data["OpenSubtitle"].asBool();
    options.OpenSummary = data["OpenSummary"].asBool();
    options.OpenVideoWatermark = data["OpenVideoWatermark"].asBool();
    return options;
}

void ApplyUserOptions(HWND frame, const OptionFlags& read) {
    auto& session = gdata::GlobalData::getInstance();
    session.updateOptionFlags([&read](OptionFlags& options) {
        const bool subtitleAndSummary = options.SubtitleAndSummary;
        options = read;
        options.SubtitleAndSummary = subtitleAndSummary;
    });
    // The engine's join option follows the account's.
    PostMessageW(frame, WM_UI_APPLY_OPTIONS, read.MuteAudio ? 1 : 0, 0);
    session.updateSubtitleStyle([&read](SubtitleStyle& style) {
        style.isOpenWatermark = read.OpenVideoWatermark;
        if (read.OpenSubtitle)
            style.isShowSubtitles = true;
    });
}

}  // namespace

void CFrameWnd::getOption() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    Json::Value body;
    body["Token"] = WideToUtf8(user->Token);
    HWND frame = m_hWnd;
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/user/getOption", user->Token, body,
        [frame](int status, const Json::Value& reply, const std::wstring&) {
            if (status != 200)
                return;
            ReadReply("GETOPTION", [&] {
                if (ReplyCode(reply) != 0)
                    return;
                const OptionFlags options = ReadUserOptions(reply["Data"]);
                PostToFrame(frame,
                            [options](CFrameWnd& window) { ApplyUserOptions(window.GetHWND(), options); });
            });
        },
        NowEpochMs());
}

void CFrameWnd::getConfig() {
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/config/getConfig", L"", Json::Value(),
        [](int status, const Json::Value& reply, const std::wstring&) {
            if (status != 200)
                return;
            ReadReply("getConfig", [&] {
                if (ReplyCode(reply) == 0 && reply["Data"]["EnableReportIp"].asBool())
                    ReportIp();
            });
        },
        0);
}

void CFrameWnd::ReportIp() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    // The backend learns the address from the request itself; the reply says nothing more.
    PostAsynJson(GetDefaultEndpoints().IpServerBaseUrl, L"/User/ReportIp", user->Token, Json::Value(),
                 HttpCallback(), 0);
}

void CFrameWnd::reportIPV6Addr() {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    if (!user)
        return;
    Json::Value body;
    body["IP"] = GetLocalIPv6Address();
    PostAsynJson(
        CurrentCapiBaseUrl(), L"v22/user/reportIPV6Addr", user->Token, body,
        [](int status, const Json::Value& reply, const std::wstring&) {
            if (status != 200)
                return;
            // A reply that cannot be read changes nothing.
            ReadReply("reportIPV6Addr", [&] { checkTokenExpired(ReplyCode(reply)); });
        },
        NowEpochMs());
}
