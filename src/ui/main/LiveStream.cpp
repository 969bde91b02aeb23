// Live streaming of a meeting that carries a live stream: the stream's addresses come from
// the live-streaming API and the engine's live stream starts with them (WM_UI_STOP_LIVE)
// when the scheduled start is less than two minutes away or past; the engine's live-stream
// menu asks again or opens the settings page; the engine's live-stream status is shown.
// Main thread, except the API's reply, which runs on its worker thread and only posts to
// the window. The stream key is never logged.

#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "browser/WebBorwerWnd.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/LiveStreamInfo.h"
#include "win32/Win32.h"

namespace {

// How long each toast of this file stays up, in milliseconds; ShowAlert is given the same value.
constexpr int kLiveToastMs = 3000;
constexpr int kLiveStopped = 2;               // "LiveStatus": the stream has stopped
constexpr int64_t kStartWindowSeconds = 120;  // a stream starts this close to its scheduled time

// The engine's live-stream statuses.
constexpr int kLiveStarted = 1;
constexpr int kLiveFailed = 3;  // 3 and 4: the stream failed
constexpr int kLiveFailedAlso = 4;
constexpr int kLiveEnded = 5;

// Shared by every failure path: a stream that could not be created, a refused or incomplete reply,
// and the engine's own failure statuses.
std::wstring FailedToStartText() {
    return GetLangString("FailedToStartLiveBroadcast", L"开启直播失败！");
}

// The live-streaming API's base without a trailing "/": its paths begin with one.
std::wstring LiveApiBase() {
    std::wstring base = settings::GetWide(settings::key::kLiveApiBaseUrl);
    while (!base.empty() && base.back() == L'/')
        base.pop_back();
    return base;
}

// Seconds since 1970 of "%d-%d-%d %d:%d:%d" read as UTC; false for any other text.
bool ParseUtcTime(const std::string& text, int64_t& seconds) {
    // The seventh conversion catches text after the seconds: "2024-05-01 08:00:00" fills six
    // fields and passes, while "2024-05-01 08:00:00Z" fills seven and is refused. A shorter text
    // gives fewer than six and is refused too.
    std::tm parts{};
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &rest) != 6)
        return false;
    // std::tm counts years from 1900 and months from 0, so 2024-05 is stored as 124 and 4. timegm
    // reads the fields as UTC, where mktime would apply the local time zone.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    seconds = static_cast<int64_t>(timegm(&parts));
    return true;
}

// A missing or non-string member gives an empty string, since asString() could throw on an array
// or object.
std::wstring Utf8Member(const Json::Value& object, const char* name) {
    const Json::Value& value = object[name];
    return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

}  // namespace

// Checks that this client may ask, then sends the request; the answer is handled in
// OnLiveStreamUrls. explicitRequest is passed through untouched and matters only there, where a
// non-zero value lets a stopped stream start again.
void CFrameWnd::RequestLiveStreamingInfo(const std::wstring& meetingId, const std::wstring&, bool withLive,
                                         int explicitRequest, bool createLiveFailed) {
    // A failed creation is only announced, before the checks below, so it needs neither a meeting
    // id nor the host role.
    if (createLiveFailed && !withLive) {
        PostToast(m_hWnd, FailedToStartText(), kLiveToastMs);
        return;
    }
    if (meetingId.empty() || !withLive || m_pMeetingServiceMgr == nullptr ||
        !m_pMeetingServiceMgr->IsMySelfHost())
        return;
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    // A copy of the current meeting is compared with the id asked for, so a request for a meeting
    // that has since been left or replaced is dropped.
    const JoinMeetingInfo current = session.getCurrentMeetingInfo();
    if (!current.namesMeeting() || current.MeetingId != meetingId)
        return;
    auto user = session.getLoginInfo();
    if (!user)
        return;
    // Reached only by the host of a live meeting, so other participants never see this alert.
    if (!user->AllowCustomLive) {
        ShowAlert(GetLangString("AllowCustomLive", L"无直播权限，请联系管理员"), kLiveToastMs);
        return;
    }
    Json::Value body(Json::objectValue);
    body["Type"] = 1;
    body["Id"] = WideToAnsi(meetingId);
    // The reply runs on another thread and perhaps much later, so the lambda carries the window
    // handle and not this.
    const HWND frame = m_hWnd;
    PostAsynJson(
        LiveApiBase(), L"/live/getUrls", user->Token, body,
        [frame, explicitRequest](int status, const Json::Value& reply, const std::wstring&) {
            OnLiveStreamUrls(frame, explicitRequest, status, reply);
        },
        NowEpochMs());
}

// Runs on the worker thread without a CFrameWnd object: all it does to the window goes through
// posted messages. Exceptions end here, so a malformed reply cannot carry one out into the
// request's thread.
void CFrameWnd::OnLiveStreamUrls(HWND frame, int explicitRequest, int status, const Json::Value& reply) {
    try {
        // Looking up a key in a JSON value that is neither an object nor null throws, so such a
        // reply is given a null Code and fails the test below.
        const Json::Value& code = reply.isObject() ? reply["Code"] : Json::Value::nullSingleton();
        if (status != 200 || !code.isInt() || code.asInt() != 0) {
            LOGE << "live/getUrls failed, status " << status
                 << " error code:" << (code.isInt() ? code.asInt() : -1);
            PostToast(frame, FailedToStartText(), kLiveToastMs);
            return;
        }
        const Json::Value& data = reply["Data"];
        if (!data.isObject()) {
            LOGE << "live/getUrls: the reply has no Data";
            PostToast(frame, FailedToStartText(), kLiveToastMs);
            return;
        }
        // Owned here until the post succeeds, so each early return below frees it.
        auto info = std::make_unique<LiveStreamInfo>();
        info->PushUrl = Utf8Member(data, "PushUrl");
        info->StreamKey = Utf8Member(data, "StreamKey");
        info->ViewUrl = Utf8Member(data, "ViewUrl");
        const int liveStatus = data["LiveStatus"].isInt() ? data["LiveStatus"].asInt() : 0;
        const std::string startText =
            data["LiveStartTime"].isString() ? data["LiveStartTime"].asString() : "";
        LOGI << "push url " << hlog::RedactUrl(info->PushUrl) << ", view url "
             << hlog::RedactUrl(info->ViewUrl) << ", start time " << startText << ", live status "
             << liveStatus;
        // Only an automatic request (0) stops here. The menu passes 1 and goes on, but it still
        // has to pass the start-time check.
        if (explicitRequest == 0 && liveStatus == kLiveStopped) {
            LOGI << " Live broadcasting has stopped and is not automatically started!";
            return;
        }
        // A start time that cannot be read holds nothing back.
        int64_t start = 0;
        if (!ParseUtcTime(startText, start)) {
            LOGW << "live/getUrls: unreadable LiveStartTime";
        }
        // For a start at 08:00:00, a reply at 07:58:00 gives 120 and is held back, while 07:58:01
        // gives 119 and goes on. A start in the past gives a negative number and goes on too.
        const int64_t secondsToStart = start - static_cast<int64_t>(std::time(nullptr));
        if (secondsToStart >= kStartWindowSeconds) {
            LOGI << " If the time interval is more than 2 minutes, the live broadcast will not be started!";
            PostToast(frame, GetLangString("LiveTimeNotArrived", L"未到直播时间！"), kLiveToastMs);
            return;
        }
        // The record changes owner only if the message was queued; if the post fails, the
        // unique_ptr still frees it.
        if (PostMessageW(frame, WM_UI_STOP_LIVE, 1, reinterpret_cast<LPARAM>(info.get())))
            info.release();
    } catch (const std::exception& error) {
        LOGE << "live/getUrls reply error " << error.what();
    }
}

// A meeting already marked WithLive asks for its addresses again as an explicit request; any other
// meeting leads to the settings page, for users allowed to stream.
void CFrameWnd::onCustomLiveStreamMenuClicked() {
    LOGI << "SDK onCustomLiveStreamMenuClicked";
    if (m_pMeetingServiceMgr == nullptr || m_pMeetingServiceMgr->GetMeetingInfo() == nullptr)
        return;
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    const JoinMeetingInfo current = session.getCurrentMeetingInfo();
    if (!current.namesMeeting())
        return;
    if (current.WithLive) {
        RequestLiveStreamingInfo(current.MeetingId, std::wstring(), true, 1, false);
        return;
    }
    auto user = session.getLoginInfo();
    if (!user || !user->AllowCustomLive) {
        ShowAlert(GetLangString("AllowCustomLive", L"无直播权限，请联系管理员"), kLiveToastMs);
        return;
    }
    // OpenLiveStreamSettings keeps this handle for as long as its page is up, so a second click
    // brings that page forward and does not open another.
    if (m_hLiveStreamWnd != nullptr && IsWindow(m_hLiveStreamWnd)) {
        ::ShowWindow(m_hLiveStreamWnd, SW_SHOWNORMAL);
        SetForegroundWindow(m_hLiveStreamWnd);
        return;
    }
    OpenLiveStreamSettings();
}

void CFrameWnd::OpenLiveStreamSettings() {
    PointSkinsAtProgramFolder();
    const std::wstring title = GetLangString("LiveStreamControl", L"直播设置");
    // The page object lives on the stack, which works because ShowModal returns only once the page
    // is closed.
    CWebBorwerWnd settingsPage(WideToAnsi(m_strCreateLivePageUrl), title, m_hWnd);
    if (settingsPage.Create(nullptr, title.c_str(), kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the live-stream settings could not be made";
        return;
    }
    const double scale = MonitorScale();
    // The size is given at 100 percent scaling; a factor of 1.5 makes it 1200 by 900.
    settingsPage.ResizeClient(static_cast<int>(800 * scale), static_cast<int>(600 * scale));
    settingsPage.CenterWindow();
    // Set before ShowModal and cleared after it, so events handled while the page is up can find
    // the window: the menu to raise it, a host change to close it.
    m_hLiveStreamWnd = settingsPage.GetHWND();
    settingsPage.ShowModal();
    m_hLiveStreamWnd = nullptr;
}

void CFrameWnd::onLiveStreamStatusChange(int status) {
    LOGI << "onLiveStreamStatusChange " << status;
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    // Only the host gets the toasts; the streaming flag and the participants window are updated on
    // every client.
    const bool host = m_pMeetingServiceMgr != nullptr && m_pMeetingServiceMgr->CheckMySelfIsHost();
    switch (status) {
        case kLiveStarted:
            session.setLiveStreaming(true);
            // The failed and ended cases leave WithLive set, so after them the menu asks for the
            // addresses again and does not open the settings page.
            session.updateCurrentMeetingInfo([](JoinMeetingInfo& current) { current.WithLive = true; });
            PostToOpenParticipantsWnd(WM_WEB_BROADCAST_STATUS, 0, 0);
            if (host)
                PostToast(m_hWnd, GetLangString("OpenLiveSuccessfully", L"开启直播成功！"), kLiveToastMs);
            break;
        case kLiveFailed:
        case kLiveFailedAlso:
            session.setLiveStreaming(false);
            PostToOpenParticipantsWnd(WM_WEB_BROADCAST_STATUS, 0, 0);
            if (host)
                PostToast(m_hWnd, FailedToStartText(), kLiveToastMs);
            break;
        // An ended stream clears the flag and tells the participants window, without a toast even
        // for the host.
        case kLiveEnded:
            session.setLiveStreaming(false);
            PostToOpenParticipantsWnd(WM_WEB_BROADCAST_STATUS, 0, 0);
            break;
        default:
            break;
    }
}
