#pragma once
// CBusinessLogic: the process-wide object behind the login-data check. It parses the
// backend's description of a signed-in user into a LoginUserInfo, checks the protected block
// of a login reply against the mobile number, token and device the client expects, and makes
// an accepted record the session's user.
//
// Threads: the parsers are re-entrant and never throw; the expected values are guarded by
// the object's own lock. The instance is created on first use and never destroyed, so
// detached threads may use it until the process ends. No log line carries the login data,
// the decrypted payload, a token or the derived account password.

#include <json/value.h>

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

    // Meeting reports that read the engine (defined with the meeting-engine wrappers) ------

    // A participant's display name and, for a room system named "HD_...", its IM account
    // (otherwise `imAccount` stays as passed). False when the meeting or the user is unknown.
    bool GetParticipantIMAccount(unsigned int userId, std::wstring& name, std::wstring& imAccount);
    // The engine meeting and this client's engine user id of the meeting in progress, sent
    // at status 3; waits for the request, whose reply is not read. Nothing without a record
    // naming a meeting, a meeting manager or a signed-in user.
    void NotifyCAPIMediaAttendeeJoin(const JoinMeetingInfo& meeting, int status);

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
};
