#pragma once
// CBusinessLogic: the process-wide object behind the login-data check and the meeting's
// reports to the backend. It parses the backend's description of a signed-in user into a
// LoginUserInfo, checks the protected block of a login reply against the mobile number, token
// and device the client expects, and makes an accepted record the session's user; it tells
// the backend what happens in a meeting, records usage data points and fills meeting records.
//
// Threads: the parsers are re-entrant and never throw; the expected values are guarded by
// the object's own lock. The notifications are sent from the main thread; their replies are
// read on the request's worker thread, which only posts to the main window. The instance is
// created on first use and never destroyed, so detached threads may use it until the process
// ends. No log line carries the login data, the decrypted payload, a token or the derived
// account password.

#include <json/value.h>

#include <atomic>
#include <mutex>
#include <string>

#include "core/LogFileEntry.h"
#include "win32/Types.h"

struct JoinMeetingInfo;
struct LoginUserInfo;

namespace DuiLib {
class CWindowWnd;
}

class CBusinessLogic {
public:
    static CBusinessLogic& GetInstance();

    CBusinessLogic(const CBusinessLogic&) = delete;
    CBusinessLogic& operator=(const CBusinessLogic&) = delete;
    virtual ~CBusinessLogic();

    // Windows ------------------------------------------------------------------------------

    // Runs `window` modally over `owner` (main thread): centred over the owner, or over the
    // work area of the owner's monitor where the window is wider (higher) than the owner or
    // the owner's right (bottom) edge lies beyond that work area; brought to the top of the
    // Z order first. Returns the window's close code. Holds no state.
    static UINT CenterWindowOnMonitor(HWND owner, DuiLib::CWindowWnd* window);

    // Login data ---------------------------------------------------------------------------

    // The mobile number and token (UTF-8) that the next ApplyLoginData expects; "" for none.
    void SetCheckMobile(const std::string& mobile);
    void SetCheckToken(const std::string& token);

    // Fills `user` from the login data's JSON text (a login reply's data or the stored local
    // user) and derives AccountPassword. False for text that is not a JSON object or holds a
    // member of the wrong type; the members read before that one keep their new values.
    bool ParseLoginUserInfo(const std::string& jsonText, LoginUserInfo& user);

    // Decrypts the protected block ("CId", "Options", "CVersion") of `loginData` and checks it
    // against the expected mobile number and token and this machine's GUID. True when it is
    // consistent, with its "Data" member as compact JSON text in `plainData`; false, with
    // `plainData` empty, otherwise.
    bool ParseCiphertextLoginDataAndCheckConsistency(const Json::Value& loginData, std::string& plainData);

    // Sets the session's SubtitleAndSummary option from the member of that name of the JSON
    // text (false when missing). False, changing nothing, for text that does not parse.
    bool ParseSubtitleVisible(const std::string& jsonText);

    // The whole check of a login reply's data: its own members, the protected block, the
    // user described inside it and its subtitle option; refused when the outer data asks for
    // identity verification. When accepted, that user becomes the session's user, the subtitle
    // option is applied, `plainData` holds the user's JSON text (for the stored local user)
    // and the result is true. A refusal applies nothing and leaves `plainData` empty. Either
    // way the expected mobile number and token are cleared afterwards.
    bool ApplyLoginData(const Json::Value& loginData, std::string& plainData);

    // Backend notifications ----------------------------------------------------------------
    // Each needs a signed-in user (without one nothing is sent) and goes, traced, to the
    // default API base with the user's token. A reply Code of 4005 or 4006 (the session is no
    // longer valid) posts WM_UI_ACCOUNT_EXPIRED to the main window.

    // The status of the meeting in progress; nothing for a record without an id or a
    // positive number.
    void NotifyCAPIMeetingStatusChange(const JoinMeetingInfo& meeting, int status);
    // 1: the host chose to end the meeting for everybody, so its end is reported once.
    void SetEndMeetingPending(int pending);
    void NotifyCAPIMeetingEnd(const std::wstring& meetingId);
    // The meeting an accepted IM invitation led to; waits for the reply.
    void NotifyCAPIInviteAnswer(const JoinMeetingInfo& meeting);
    // A webinar guest's new role (0 or 1).
    void NotifyCAPIGuestToAudience(const std::wstring& meetingId, int role);
    // This user started sharing the screen: reported when the fraud-warning switch of the
    // service configuration covers the user and a meeting is in progress. A reply Code of
    // 4021 posts WM_UI_FRAUD_DETECT with the reply's message (a heap std::wstring in lParam,
    // which the main window frees).
    void NotifyCAPIFraudDetect();
    // The user asked not to be warned again; only while a meeting is in progress.
    void NotifyCAPIIgnoreFraudDetect();

    // Meeting reports that read the engine (defined with the meeting-engine wrappers) ------

    // A participant's display name and, for a room system named "HD_...", its IM account
    // (otherwise `imAccount` stays as passed). False when the meeting or the user is unknown.
    bool GetParticipantIMAccount(unsigned int userId, std::wstring& name, std::wstring& imAccount);
    // The engine meeting and this client's engine user id of the meeting in progress, sent
    // at status 3; waits for the request, whose reply is not read. Nothing without a record
    // naming a meeting, a meeting manager or a signed-in user.
    void NotifyCAPIMediaAttendeeJoin(const JoinMeetingInfo& meeting, int status);

    // Meeting records and usage --------------------------------------------------------------

    // One usage data point of the signed-in user at the current second (a second one in the
    // same second is not stored), then the oldest open page stay is closed.
    void AddDataPoint(const std::string& page, const std::string& control, const std::string& eventType);
    // Fills `record` from a meeting's JSON description and sets the session's subtitle style
    // from its "SubtitleAndSummary". Missing members read as empty, 0 or false; a member of
    // the wrong type ends the parse with false, the members read before it kept.
    bool ParseJoinMeetingInfo(const Json::Value& meeting, JoinMeetingInfo& record);
    // Copies every field; false, copying nothing, when either record is missing.
    static bool CopyJoinMeetingInfo(JoinMeetingInfo* destination, const JoinMeetingInfo* source);

    // Log upload on demand (net/LogUpload.h) ----------------------------------------------

    // Zips the client's recent log files (this run's log left out) into "file.zip" beside
    // them and posts it with SendLogFiles, on a detached thread; returns at once and tells
    // nothing of the outcome. The files stay, the archive goes. One such upload runs at a time.
    void UploadingLogFilesToServer(const std::string& mobile, const std::string& guid);
    // Posts one archive to the backend's log-upload address with the mobile number and the
    // request's id; true only for HTTP 200 with a JSON reply whose "Code" is 0.
    bool SendLogFiles(std::wstring archivePath, const std::string& mobile, const std::string& guid);
    static LogFileEntry MakeLogFileEntry(const std::string& path);

private:
    CBusinessLogic() = default;

    // ParseSubtitleVisible without applying the value.
    bool ReadSubtitleVisible(const std::string& jsonText, bool& visible);
    void ClearExpectedValues();

    std::mutex checkMutex_;
    std::string checkMobile_;  // the mobile number the next login data must name
    std::string checkToken_;   // the token the next login data must match
    std::atomic<int> endMeetingPending{0};
};
