// CBusinessLogic: what the backend is told while the user is in a meeting, and the two reply
// codes that reach the main window.

#include <json/value.h>

#include <ctime>
#include <exception>
#include <memory>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/LoginUserInfo.h"
#include "core/SessionRecords.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "net/BusinessLogic.h"
#include "net/HttpRequest.h"
#include "win32/Message.h"

namespace {

constexpr int kSessionInvalid = 4005;
constexpr int kSessionExpired = 4006;
constexpr int kFraudWarning = 4021;

// The fraud-warning switch of the service configuration: who is reported.
constexpr int kFraudPersonalUsers = 1;
constexpr int kFraudEnterpriseUsers = 2;
constexpr int kFraudEveryUser = 3;

Json::Int64 NowSeconds() {
    return static_cast<Json::Int64>(std::time(nullptr));
}

// False, and the message not posted, without a main window: a worker thread's post to no
// window would land in its own queue, where nobody reads it.
bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND main = gdata::GlobalData::getInstance().getMainWnd();
    return main && PostMessageW(main, message, wParam, lParam);
}

// The reply's "Code"; `fallback` when it has none, or one of another type (logged).
int ReplyCode(const Json::Value& reply, const char* notification, int fallback = 0) {
    if (!reply.isObject() || !reply.isMember("Code"))
        return fallback;
    if (!reply["Code"].isInt()) {
        LOGE << "[" << notification << "] reply Code of the wrong type";
        return fallback;
    }
    return reply["Code"].asInt();
}

void PostAccountExpiredFor(const Json::Value& reply, const char* notification) {
    const int code = ReplyCode(reply, notification);
    if (code == kSessionInvalid || code == kSessionExpired)
        PostToMainWindow(WM_UI_ACCOUNT_EXPIRED, 0, 0);
}

// The signed-in user, or null (then nothing is sent).
std::shared_ptr<const LoginUserInfo> SignedInUser() {
    return gdata::GlobalData::getInstance().getLoginInfo();
}

void Notify(const LoginUserInfo& user, const wchar_t* path, const Json::Value& body,
            const HttpCallback& onReply) {
    PostAsynJson(GetDefaultEndpoints().CapiBaseUrl, path, user.Token, body, onReply, NowEpochMs());
}

// The members that name the meeting; the engine's UUID only where the backend asks for it.
Json::Value MeetingOf(const JoinMeetingInfo& meeting, bool withUuid) {
    Json::Value body(Json::objectValue);
    body["MeetingId"] = WideToUtf8(meeting.MeetingId);
    if (withUuid)
        body["MeetingUUId"] = WideToUtf8(meeting.MeetingUUId);
    body["MeetingNo"] = Json::Int64(meeting.MeetingNo);
    return body;
}

}  // namespace

void CBusinessLogic::NotifyCAPIMeetingStatusChange(const JoinMeetingInfo& meeting, int status) {
    if (meeting.MeetingId.empty() || meeting.MeetingNo <= 0) {
        LOGE << "[NotifyCAPIMeetingStatusChange] The meeting information is invalid. ";
        return;
    }
    auto user = SignedInUser();
    if (!user)
        return;
    Json::Value body = MeetingOf(meeting, true);
    body["MeetingType"] = meeting.MeetingType;
    body["Status"] = status;
    body["TS"] = NowSeconds();
    body["TMUserId"] = Json::UInt(meeting.SelfUserId);
    body["MeetingFrom"] = meeting.MeetingFrom;
    Notify(*user, L"v22/message/meetingStatusChange", body,
           [](int httpStatus, const Json::Value& reply, const std::wstring&) {
               if (httpStatus == 200)
                   PostAccountExpiredFor(reply, "NotifyCAPIMeetingStatusChange");
           });
}

void CBusinessLogic::SetEndMeetingPending(int pending) {
    endMeetingPending = pending;
}

void CBusinessLogic::NotifyCAPIMeetingEnd(const std::wstring& meetingId) {
    // Once per choice of the host: a meeting that ended any other way is not reported here.
    if (endMeetingPending.exchange(0) == 0)
        return;
    auto user = SignedInUser();
    if (!user)
        return;
    Json::Value body(Json::objectValue);
    body["MeetingId"] = WideToUtf8(meetingId);
    Notify(*user, L"v22/meeting/end", body, HttpCallback());
}

void CBusinessLogic::NotifyCAPIInviteAnswer(const JoinMeetingInfo& meeting) {
    auto user = SignedInUser();
    if (!user)
        return;
    Json::Value body = MeetingOf(meeting, true);
    body["Action"] = 1;  // accepted; the main window sends the other answers itself
    body["ReplyTo"] = meeting.ReplyTo;
    body["TS"] = NowSeconds();
    // A failed request gives a null reply, which has no Code.
    PostAccountExpiredFor(Request(GetDefaultEndpoints().CapiBaseUrl, L"v22/message/inviteAnswer", user->Token,
                                  body, NowEpochMs()),
                          "NotifyCAPIInviteAnswer");
}

void CBusinessLogic::NotifyCAPIGuestToAudience(const std::wstring& meetingId, int role) {
    try {
        auto user = SignedInUser();
        if (!user)
            return;
        Json::Value body(Json::objectValue);
        body["MeetingId"] = WideToUtf8(meetingId);
        body["Token"] = WideToUtf8(user->Token);
        body["UserRole"]["Id"] = WideToUtf8(user->UserId);
        body["UserRole"]["UserRole"] = role;
        Notify(*user, L"v22/webinar/guestToAudience", body, HttpCallback());
    } catch (const std::exception& error) {
        LOGE << "NotifyCAPIGuestToAudience error: " << error.what();
    }
}

void CBusinessLogic::NotifyCAPIFraudDetect() {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    const int fraudSwitch = session.getFraudDetect();
    if (fraudSwitch == 0)
        return;
    auto user = SignedInUser();
    if (!user)
        return;
    const bool due = (fraudSwitch == kFraudPersonalUsers && user->IsPersonal) ||
                     (fraudSwitch == kFraudEnterpriseUsers && !user->IsPersonal) ||
                     fraudSwitch == kFraudEveryUser;
    if (!due || !session.isMeetingInProgress())
        return;
    Notify(*user, L"v22/user/fraudDetect", MeetingOf(session.getCurrentMeetingInfo(), false),
           [](int status, const Json::Value& reply, const std::wstring&) {
               if (status != 200 || ReplyCode(reply, "NotifyCAPIFraudDetect") != kFraudWarning)
                   return;
               std::wstring text;
               try {
                   text = Utf8ToWide(reply.get("Message", "").asString());
               } catch (const std::exception& error) {
                   LOGE << "NotifyCAPIFraudDetect reply Message unreadable: " << error.what();
               }
               auto warning = std::make_unique<std::wstring>(std::move(text));
               if (PostToMainWindow(WM_UI_FRAUD_DETECT, 0, reinterpret_cast<LPARAM>(warning.get())))
                   warning.release();  // the main window owns it now
           });
}

void CBusinessLogic::NotifyCAPIIgnoreFraudDetect() {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    auto user = SignedInUser();
    if (!user || !session.isMeetingInProgress())
        return;
    Notify(*user, L"v22/user/ignoreFraudDetect", MeetingOf(session.getCurrentMeetingInfo(), false),
           [](int status, const Json::Value& reply, const std::wstring&) {
               if (status == 200) {
                   LOGI << "NotifyCAPIIgnoreFraudDetect code:"
                        << ReplyCode(reply, "NotifyCAPIIgnoreFraudDetect", -1);
               } else {
                   LOGE << "NotifyCAPIIgnoreFraudDetect Interface request failed, code:" << status;
               }
           });
}
