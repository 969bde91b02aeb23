#pragma once
// dbhelper: the client's local store, two encrypted SQLite files in the per-user data folder
// "OrsenTest": the main database (remembered login, cached login data, proxy, subtitle
// settings, cloud-recording downloads, usage data points, slow-request traces) and the chat
// database (the chat lines of the current meeting). Every read and write of them is one
// member function here; nothing throws, failures are false, 0 or an empty output.
//
// Threads: any thread may call any operation. The operations of one database run one at a
// time (a lock per connection over SQLite's serialized connection), so the saves that replace
// a row in a transaction never take in another thread's write. The process-wide instance is
// never destroyed: shut-down calls CloseDB, after which operations fail (SQLite's 21).
//
// Texts are byte strings stored as given: chat texts and local paths are UTF-8, the trace
// texts are converted from wide text to the ANSI code page and back. The remembered password,
// the proxy password, the cached login data and the subtitle settings are stored protected
// (data protection, Base64).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "db/ChatMsg.h"
#include "db/DownloadRecord.h"
#include "db/QualityTraceRecord.h"
#include "db/SQLiteDB.h"

struct SubtitleStyle;

class dbhelper {
public:
    // The process-wide store, created on first use and never destroyed.
    static dbhelper& GetInstance();

    // Builds both paths below the per-user data folder (creating the folder); opens nothing.
    // The program uses GetInstance; tests make their own stores.
    dbhelper();
    ~dbhelper();
    dbhelper(const dbhelper&) = delete;
    dbhelper& operator=(const dbhelper&) = delete;

    // Files and schema ------------------------------------------------------------------

    // Opens both databases (CreateDBFile). Called once at start-up.
    bool initDB();
    // Opens and keys both files (at the same time, on two threads) and brings their schema up
    // to date; true when the chat database is ready (the main database's outcome is logged).
    // True at once when the main database is already open.
    bool CreateDBFile();
    // Adds `column` to `table` of the main database when missing; type 1 INTEGER, else TEXT.
    void AddNewFiled(const std::string& table, const std::string& column, int type);
    // Closes both connections; true when neither is held afterwards.
    bool CloseDB();

    const std::string& mainDatabasePath() const { return mainPath_; }  // UTF-8
    const std::string& chatDatabasePath() const { return chatPath_; }  // UTF-8

    // Remembered login (LoginUser) ------------------------------------------------------

    // Replaces the remembered user; a non-empty password is stored protected. A failed save
    // keeps the previous row.
    bool SaveLoginUser(const std::string& id, const std::string& password, int rememberPwd);
    // The remembered user; the password is empty when none is stored or it does not restore.
    bool GetRememberUser(std::string& id, std::string& password);
    bool GetRememberUserId(std::string& id);
    // Sets `rememberPwd` to 0, then to the stored flag (0 for a row older than the flag).
    bool GetRememberPwd(int& rememberPwd);
    // true: forget the user; false: forget only the password.
    bool DeleteLoginUser(bool wholeRow);

    // Proxy (HttpProxy) -----------------------------------------------------------------

    // Replaces the proxy row; the password is stored protected, never logged.
    bool SaveHttpProxy(int enabled, const std::string& host, const std::string& port,
                       const std::string& userName, const std::string& password);
    // The proxy row; false and the outputs unchanged when there is none. A password stored
    // in the clear by an older version is returned as it is.
    bool GetHttpProxy(int& enabled, std::string& host, std::string& port, std::string& userName,
                      std::string& password);
    bool DeleteHttpProxy();
    // Moves on whenever the proxy row may have changed through this store (a save, a
    // deletion, the database opened or closed), after the change: a reader that takes the
    // revision before it reads the row may keep what it read until the revision moves.
    std::uint64_t proxyRevision() const { return proxyRevision_.load(); }

    // Cached login data (LocalUser) and subtitle settings (SubtitleConfig) ---------------

    bool saveLocalUser(const std::string& userJson);
    bool getLocalUser(std::string& userJson);
    bool deleteLocalUser();
    bool SaveSubtitleConfig(const std::string& configJson);
    bool GetSubtitleConfig(std::string& configJson);
    bool DeleteSubtitleConfig();
    // Stores the style as the subtitle settings JSON.
    bool SaveSubtitleStyle(const SubtitleStyle& style);
    // Loads the stored subtitle settings into the session's SubtitleStyle (all but
    // "isShowSubtitles"); nothing changes when none are stored or they do not parse.
    void UpdateSubtitleConfig();

    // Cloud-recording downloads (DownloadFileInfo) ----------------------------------------

    // False when the file id has a row already.
    bool saveDownLoadFile(const DownloadRecord& record, const std::string& userId);
    bool deleteDownLoadFile(const std::string& fileId);
    // Deletes the user's rows with status 0, 1 or 4.
    bool deleteUnfinishedDownloads(const std::string& userId);
    bool updateDownloadStatus(const std::string& fileId, int32_t status);
    bool updateDownloadTime(const std::string& fileId, int32_t seconds);
    bool updateLocalPath(const std::string& fileId, const std::string& localPathUtf8);
    bool updateReceiveSize(const std::string& fileId, int64_t bytes);
    // True when the row exists; without one the record keeps its values.
    bool getDownLoadFileById(DownloadRecord& record, const std::string& fileId);
    // Appends the user's rows, newest UpdateTime first. Always true.
    bool getDownLoadFileByUserid(std::vector<DownloadRecord>& records, const std::string& userId);
    // Marks the user's queued or running downloads failed (4) and finished downloads whose
    // local file is gone as 3.
    void initDownloadDB(const std::wstring& userId);

    // Chat lines (ChatMsg, chat database) -----------------------------------------------

    // Texts in UTF-8; lines of the same second are all kept.
    bool updateChatMsg(int64_t timeStamp, const std::string& fromName, const std::string& toName,
                       const std::string& content);
    // All lines in TimeStamp order, lines of one second in the order they were stored.
    void getChatMsgs(std::vector<ChatMsg>& messages);
    bool deleteChatMsgs();

    // Usage data points (DataPoint) -----------------------------------------------------

    // One row per second: a second data point of the same second is dropped.
    void updateDataPoint(const std::string& page, const std::string& control, const std::string& eventType,
                         int64_t eventTimeSeconds, const std::string& userId, int64_t staySeconds);
    // Closes the oldest open page stay with the time elapsed since it began.
    void updateStayTime();
    void updateStayTime(int64_t nowSeconds);
    // The rows as JSON arrays of 1 to 100 objects {"Page", "Control", "EnevtType",
    // "EnevtTime", "StaySeconds", "UserId"}; no rows give an empty list.
    std::vector<Json::Value> getDataPoints();
    // Deletes the rows listed in `batch` (by "EnevtTime"), nothing else.
    bool deleteDataPoints(const Json::Value& batch);

    // Slow-request traces (TraceTimeOut) ------------------------------------------------

    // Dropped when a trace of the same start millisecond exists.
    void saveTraceTimeOut(int64_t timeStamp, int32_t type, const std::wstring& requestId,
                          const std::wstring& requestUrl, int32_t code, const std::wstring& message,
                          int64_t useTime);
    void getTraceTimeOuts(std::vector<QualityTraceRecord>& records);
    int getTraceTimeOutCount();
    // Deletes the rows of `uploaded` (by TimeStamp), nothing else.
    bool deleteTraceTimeOuts(const std::vector<QualityTraceRecord>& uploaded);
    // Removes the traces that started two days (172800 s) or more before now.
    void purgeTraceTimeOuts();
    void purgeTraceTimeOuts(int64_t nowEpochMs);

private:
    // The two halves of CreateDBFile, each under its connection's lock.
    void OpenMainFile(const std::wstring& folder);
    bool OpenChatFile(const std::wstring& folder);
    bool DeleteAllRows(const char* sql);
    bool SaveProtectedJson(const char* table, const std::string& json);
    bool GetProtectedJson(const char* table, std::string& json);
    bool DeleteByKeys(const char* table, const char* keyColumn, const std::vector<int64_t>& keys);

    std::string mainPath_;
    std::string chatPath_;
    ndb::SQLiteDB main_;
    ndb::SQLiteDB chat_;
    std::recursive_mutex mainUse_;
    std::recursive_mutex chatUse_;
    std::atomic<std::uint64_t> proxyRevision_{0};
};
