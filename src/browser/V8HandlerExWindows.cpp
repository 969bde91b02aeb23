// Page functions for windows, pages, meetings and the signed-in user: the portal pages open
// native windows and pages, start and join meetings, read the user's data, keep one text,
// open an address in the system's browser and store usage data points.

#include <Poco/String.h>
#include <Poco/URI.h>
#include <json/value.h>

#include <ctime>
#include <memory>

#include "browser/CEFV8HandlerEx.h"
#include "browser/PageFunctions.h"
#include "browser/PageJson.h"
#include "core/GlobalData.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/QueltSDKHelper.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "db/dbhelper.h"
#include "meeting/AuthServiceMgr.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpHelper.h"
#include "net/ProxyAndDeviceInfo.h"
#include "win32/Shell.h"

namespace {

constexpr int kJoinMeetingProcess = 13;  // the timed process of a page's join

gdata::GlobalData& Session() {
    return gdata::GlobalData::getInstance();
}

// The shell is asked to open nothing but an absolute web address: a path, a file: or
// javascript: address would start or show whatever it names.
bool IsWebAddress(const std::wstring& url) {
    // A NUL inside the text would end the c_str() that OpenUrl hands to the shell early, so the
    // address checked here and the one opened could differ. Empty text passes this loop and fails
    // at the scheme test.
    for (wchar_t c : url)
        if (c < 0x20 || c == 0x7F)
            return false;
    // Poco::URI throws on text it cannot parse; that counts as not being a web address, so the
    // caller needs no handler of its own.
    try {
        Poco::URI uri(WideToUtf8(url));
        const std::string scheme = Poco::toLower(uri.getScheme());
        // The host test refuses text that has a web scheme but names no server: "http:page" parses
        // with scheme "http" and an empty host. A relative path already fails on its empty scheme.
        return (scheme == "http" || scheme == "https") && !uri.getHost().empty();
    } catch (...) {
        return false;
    }
}

// The window and page requests: exactly one argument, its string value taken unchecked,
// posted with the host window and the URL; the log line names the function called.
bool PostPageRequest(BridgeCall& call, UINT message) {
    if (call.Count() != 1)
        return call.Answer(false);
    const std::wstring url = pagearg::Text(call.At(0));
    LOGI << call.name.ToWString() << " url " << hlog::RedactUrl(url);
    // The URL is copied to the heap because the message can be handled after this function has
    // returned and its local is gone.
    pagemsg::PostWithLParam(message, reinterpret_cast<WPARAM>(call.Host()), std::make_unique<CefString>(url));
    // True tells the page that the request was posted, not that a window opened.
    return call.Answer(true);
}

// SkipToMeeting and jumpToSchedule: exactly one string, posted with wParam 0.
bool PostTabUrl(BridgeCall& call, UINT message, bool log) {
    // Stricter than PostPageRequest: an argument of another type is refused here instead of being
    // read as text.
    if (call.Count() != 1 || !call.IsString(0))
        return call.Answer(false);
    const std::wstring url = pagearg::Text(call.At(0));
    if (log) {
        LOGI << "jumpToSchedule url : " << hlog::RedactUrl(url);
    }
    pagemsg::PostWithLParam(message, 0, std::make_unique<CefString>(url));
    return call.Answer(true);
}

bool CloseWindow(BridgeCall& call) {
    // With a null handle PostMessageW would put WM_CLOSE into the calling thread's own queue, so
    // no host means no post. Posting lets the page's call return without waiting for the close.
    if (HWND host = call.Host())
        PostMessageW(host, WM_CLOSE, 0, 0);
    return true;
}

bool GetEnterpriseInfo(BridgeCall& call) {
    auto user = Session().getLoginInfo();
    // Without a signed-in user the call returns true but sets no answer, unlike GetToken, which
    // answers empty text in that case.
    return user ? call.Answer(user->EnterpriseId) : true;
}

bool ShowAddParticipantDialog(BridgeCall& call) {
    return PostPageRequest(call, WM_WEB_SHOW_ADD_PARTICIPANT_DIALOG);
}

bool ShowIndividualDialog(BridgeCall& call) {
    return PostPageRequest(call, WM_WEB_SHOW_INDIVIDUAL_DIALOG);
}

bool ShowMeetingDetails(BridgeCall& call) {
    return PostPageRequest(call, WM_WEB_SHOW_HISTORY_MEETING_DETAILS);
}

bool ShowMyMeetingDialog(BridgeCall& call) {
    return PostPageRequest(call, WM_WEB_SHOW_MY_MEETING_DIALOG);
}

// An instant meeting: the main window copies both texts while it handles the send.
bool StartMeeting(BridgeCall& call) {
    // A wrong count returns false without an answer, where the window requests above answer false.
    // The types of the two arguments are not tested.
    if (call.Count() != 2)
        return false;
    StartMeetingInfo info{pagearg::Text(call.At(0)), pagearg::Text(call.At(1))};
    LOGI << "StartMeeting topic " << info.topic << ",participants " << info.participants;
    // `info` lives on this stack frame and its address goes out in the message, so this has to
    // stay a send: a posted message would be handled after the record is gone.
    pagemsg::Send(WM_START_MEETING, 0, reinterpret_cast<LPARAM>(&info));
    return call.Answer(true);
}

bool JoinMeeting(BridgeCall& call) {
    // The two guards below return true without an answer; the page gets a joined flag only once
    // both are passed.
    CMeetingServiceMgr* meeting = Session().getMeetingServiceMgr();
    if (!meeting || meeting->IsInMeeting(true))
        return true;
    // Tested before the timed process begins, so that a page asking again while a request waits
    // starts no timing.
    if (Session().getJoinMeetingInfo2().Pending) {
        LOGI << "has someone meeting to start/join";
        return true;
    }
    LOGI << "JoinMeeting param size : " << call.Count();
    // Stays false when the first argument is missing or no string; the page then hears false and
    // no timed process is begun.
    bool joined = false;
    if (call.Count() >= 1 && call.IsString(0)) {
        QueltSDKHelper::GetInstance().QueltBegin(kJoinMeetingProcess);
        joined = call.bridge.H5NotifyJoinMeeting(pagearg::Utf8(call.At(0)));
        // Success means that H5NotifyJoinMeeting accepted the text. It also returns true for
        // meeting number 0 and for a request already pending, so the failure status stands for
        // JSON that cannot be parsed.
        if (joined)
            QueltSDKHelper::GetInstance().QueltEnd(kJoinMeetingProcess, QueltSDKHelper::kStatusSuccess, 0,
                                                   "No Exception");
        else
            QueltSDKHelper::GetInstance().QueltEnd(kJoinMeetingProcess, QueltSDKHelper::kStatusFailure, 1,
                                                   "Join Meeting Failed");
    }
    return call.Answer(joined);
}

bool SkipToMeeting(BridgeCall& call) {
    return PostTabUrl(call, WM_UI_SKIP_TO_MEETING, false);
}

bool JumpToSchedule(BridgeCall& call) {
    return PostTabUrl(call, WM_UI_JUMP_TO_SCHEDULE, true);
}

bool StoreData(BridgeCall& call) {
    // A wrong count or another type leaves the stored text as it was; the page gets no answer in
    // either case.
    if (call.Count() == 1 && call.IsString(0))
        Session().setStoredData(pagearg::Text(call.At(0)));
    return true;
}

bool GetData(BridgeCall& call) {
    return call.Answer(Session().getStoredData());
}

bool Logout(BridgeCall& call) {
    // Posted, so the page has its answer without waiting for the main window to deal with the
    // sign-out.
    pagemsg::Post(WM_LOGOUT_REQUEST);
    return call.Answer(true);
}

bool ShowSettings(BridgeCall& call) {
    pagemsg::Post(WM_SHOW_SETTINGS);
    return call.Answer(true);
}

bool GetMobileNo(BridgeCall& call) {
    // The value is the session's IM id, whatever the page function's name suggests.
    return call.Answer(Session().getIMId());
}

bool GetMeetingPwd(BridgeCall& call) {
    return call.Answer(Session().getMeetingPassword());
}

bool CurrentUser(BridgeCall& call) {
    return call.Answer(Session().getLoginResultJson());
}

bool GetToken(BridgeCall& call) {
    auto user = Session().getLoginInfo();
    return call.Answer(user ? user->Token : std::wstring());
}

bool GetGroups(BridgeCall& call) {
    return call.Answer(Session().getGroupsJson());
}

// The contact token while it is valid; past its expiry the main window is asked for a new
// one and the page gets empty text.
bool GetContactToken(BridgeCall& call) {
    auto user = Session().getLoginInfo();
    if (!user)
        return call.Answer(std::wstring());
    // The second of expiry still counts as valid: with ContactExpires 1000 the token is answered
    // at 1000 and refused from 1001. Both sides are cast to one signed type so that the comparison
    // does not mix signedness.
    if (static_cast<int64_t>(std::time(nullptr)) <= static_cast<int64_t>(user->ContactExpires))
        return call.Answer(user->ContactToken);
    // The new token does not come back through this call; the page has to ask again, and a further
    // call past the expiry posts a further request.
    pagemsg::Post(WM_UI_REFRESH_TOKEN);
    return call.Answer(std::wstring());
}

bool GetTicket(BridgeCall& call) {
    Json::Value ticket;
    // Without a user no member is set, and a null JSON value is what gets serialized below.
    if (auto user = Session().getLoginInfo()) {
        bool enableTrace = false;
        uint64_t traceInterval = 0;
        GetTraceSettings(enableTrace, traceInterval);
        // The texts enter the JSON through WideToAnsi and the finished text leaves through
        // AnsiToWide. The two must stay a pair: turning one of them into UTF-8 would garble
        // characters outside ASCII.
        ticket["ApiTicket"] = WideToAnsi(user->ApiTicket);
        ticket["UserId"] = WideToAnsi(user->UserId);
        ticket["traceIntervalKey"] = static_cast<Json::Int64>(traceInterval);
        ticket["enableTraceKey"] = enableTrace;
        ticket["AllowCustomLive"] = user->AllowCustomLive;
    }
    return call.Answer(AnsiToWide(JsonToString(ticket)));
}

bool GetLang(BridgeCall& call) {
    return call.Answer(AnsiToWide(GetLanguage()));
}

bool IsSDKLoginSuccess(BridgeCall& call) {
    CAuthServiceMgr* auth = Session().getAuthServiceMgr();
    return auth ? call.Answer(auth->IsSDKLoginSuccess()) : true;
}

bool IsHaveContacts(BridgeCall& call) {
    auto user = Session().getLoginInfo();
    return user ? call.Answer(user->HaveContacts) : true;
}

bool OpenUrl(BridgeCall& call) {
    if (call.Count() != 1)
        return call.Answer(false);
    const std::wstring url = pagearg::Text(call.At(0));
    // Logged before the check, so that a refused address can be found in the log too, in its
    // redacted form.
    LOGI << "OpenUrl url " << hlog::RedactUrl(url);
    if (!IsWebAddress(url)) {
        LOGW << "OpenUrl refused: not an absolute http(s) address";
        return call.Answer(false);
    }
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, 1);
    // True means that the address passed the check and went to the shell; the shell's own result
    // is not reported.
    return call.Answer(true);
}

// The script passes the page's globals model, page, opt, currentTime and stayTime.
bool UpdateDataPoint(BridgeCall& call) {
    if (call.Count() != 5)
        return call.Answer(false);
    // An argument that is no string is stored as empty text instead of making the whole data point
    // fail.
    auto text = [&](size_t index) {
        return call.IsString(index) ? pagearg::Utf8(call.At(index)) : std::string();
    };
    // A date becomes whole seconds since 1970; another type gives 0.
    const int64_t eventTime =
        call.At(3)->IsDate() ? static_cast<int64_t>(call.At(3)->GetDateValue().GetTimeT()) : 0;
    // Taken only from an integer value: 12 is stored as 12, while 12.5 or a text gives 0.
    const int64_t stay = call.At(4)->IsInt() ? call.At(4)->GetIntValue() : 0;
    auto user = Session().getLoginInfo();
    dbhelper::GetInstance().updateDataPoint(text(0), text(1), text(2), eventTime,
                                            user ? WideToAnsi(user->IMId) : std::string(), stay);
    return call.Answer(true);
}

bool GetMeetingCapability(BridgeCall& call) {
    auto user = Session().getLoginInfo();
    // The capability is shifted by one so that 0 is left to mean that nobody is signed in:
    // capability 0 is answered as 1, 2 as 3.
    return call.Answer(static_cast<int32_t>(user ? user->MeetingCapability + 1 : 0));
}

bool GetClientInfo(BridgeCall& call) {
    return call.Answer(GetDeviceInfoJson());
}

}  // namespace

const std::vector<PageFunction>& WindowPageFunctions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The names are what the pages call, in mixed case ("getData" beside "GetToken"), and
    // two of them share ShowMeetingDetails.
    static const std::vector<PageFunction> functions = {
        {L"CloseWindow", CloseWindow},
        {L"GetEnterpriseInfo", GetEnterpriseInfo},
        {L"ShowAddParticipantDialog", ShowAddParticipantDialog},
        {L"ShowIndividualDialog", ShowIndividualDialog},
        {L"ShowMeetingDetails", ShowMeetingDetails},
        {L"ShowHistoryMeetingDetails", ShowMeetingDetails},
        {L"ShowMyMeetingDialog", ShowMyMeetingDialog},
        {L"StartMeeting", StartMeeting},
        {L"JoinMeeting", JoinMeeting},
        {L"SkipToMeeting", SkipToMeeting},
        {L"jumpToSchedule", JumpToSchedule},
        {L"storeData", StoreData},
        {L"getData", GetData},
        {L"Logout", Logout},
        {L"ShowSettings", ShowSettings},
        {L"GetMobileNo", GetMobileNo},
        {L"GetMeetingPwd", GetMeetingPwd},
        {L"CurrentUser", CurrentUser},
        {L"GetToken", GetToken},
        {L"getGroups", GetGroups},
        {L"GetContactToken", GetContactToken},
        {L"getTicket", GetTicket},
        {L"getLang", GetLang},
        {L"isSDKLoginSuccess", IsSDKLoginSuccess},
        {L"isHaveContacts", IsHaveContacts},
        {L"OpenUrl", OpenUrl},
        {L"updateDataPoint", UpdateDataPoint},
        {L"getMeetingCapability", GetMeetingCapability},
        {L"GetClientInfo", GetClientInfo},
    };
    return functions;
}

// Turns the page's JSON into the session's pending join request and wakes the main window. False
// is returned only for text that does not parse; the other early exits return true with nothing
// posted.
bool CCEFV8HandlerEx::H5NotifyJoinMeeting(const std::string& text) {
    Json::Value meeting;
    if (!pagejson::Parse(text, meeting))
        return false;
    // Comes before the subtitle style is touched, so that a second join does not overwrite the
    // settings of the one waiting. The step that decides is tryBeginPendingRequest below.
    if (Session().getJoinMeetingInfo2().Pending) {
        LOGI << "has someone meeting to start/join";
        return true;
    }
    using pagejson::Bool;
    using pagejson::Int;
    Session().updateSubtitleStyle([&](SubtitleStyle& style) {
        // Reset for each new join, also when the page sends no subtitle settings; the page
        // function showSubtitles sets it again.
        style.isShowSubtitles = false;
        // JsonCpp throws when a key is looked up in, say, an array, hence the object test. A
        // missing key gives null, and the fields in the block below then keep their earlier
        // values.
        const Json::Value& subtitles =
            meeting.isObject() ? meeting["SubtitleAndSummary"] : Json::Value::nullSingleton();
        if (subtitles.isObject()) {
            style.isOpenSubtitles = Bool(subtitles, "OpenSubtitle");
            style.isOpenSummary = Bool(subtitles, "OpenSummary");
            style.groupId = pagejson::Text(subtitles, "IMGroupId");
            style.meetingId = pagejson::Text(meeting, "MeetingId");
        }
    });

    // Starts from the pending record so that what the main window keeps in it stays.
    JoinMeetingInfo request = Session().getJoinMeetingInfo2();
    request.MeetingNo = pagejson::Int64(meeting, "MeetingNo");
    request.MeetingId = AnsiToWide(pagejson::Text(meeting, "MeetingId"));
    request.MeetingType = Int(meeting, "MeetingType");
    // Type 0 gives flag 1; another type, such as 2, gives 0.
    request.StartFlag = request.MeetingType == 0 ? 1 : 0;
    request.MuteAudioJoin = Bool(meeting, "DisableAudio");
    request.MuteVideoJoin = Bool(meeting, "DisableVideo");
    auto user = Session().getLoginInfo();
    // Without a signed-in user the test stops at `user`, and the joiner is not the owner.
    request.IsOwner = user && AnsiToWide(pagejson::Text(meeting, "OwnerId")) == user->UserId;
    request.Password = AnsiToWide(pagejson::Text(meeting, "Password"));
    request.OrderMode = Int(meeting, "OrderMode");
    request.FromType = static_cast<int32_t>(pagejson::DecimalText(meeting, "FromType"));
    // isMember also needs an object, so the order of the tests matters. An explicit null counts as
    // a missing key.
    const bool hasLive = meeting.isObject() && meeting.isMember("IsLive") && !meeting["IsLive"].isNull();
    // The failure flag is read only when IsLive is present, and it overrules IsLive: both true
    // gives CreateLiveFailed true and WithLive false; IsLive true alone gives WithLive true.
    request.CreateLiveFailed = hasLive && Bool(meeting, "createLiveFailed");
    request.WithLive = Bool(meeting, "IsLive") && !request.CreateLiveFailed;
    request.MeetingFrom = static_cast<int32_t>(pagejson::DecimalText(meeting, "meetingFromType"));
    request.Is1080P = Bool(meeting, "Is1080P");

    // The password never goes into the log.
    LOGI << "JoinMeeting meetingNo " << request.MeetingNo << " meetingType " << request.MeetingType
         << " meetingId " << request.MeetingId << " disableAudio " << request.MuteAudioJoin
         << " disableVideo " << request.MuteVideoJoin << " join type " << request.FromType;
    // Without a number nothing is claimed or posted, so a later join is not blocked; the subtitle
    // style set above stays changed.
    if (request.MeetingNo == 0)
        return true;
    // Taken in one step, so that an IM invitation cannot slip in between test and set.
    if (!Session().tryBeginPendingRequest(request)) {
        LOGI << "has someone meeting to start/join";
        return true;
    }
    // The message carries no data, so the request must already be in the session when it is
    // posted.
    pagemsg::Post(WM_JOIN_MEETING);
    return true;
}
