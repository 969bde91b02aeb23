// dbhelper: the two files, opening them and their schema.

#include "db/dbhelper.h"

#include <sqlite3.h>

#include <future>
#include <system_error>

#include "core/HiddenValues.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "db/SQLiteStatement.h"

namespace {

// Read-write, created when missing, serialized (full-mutex) connection.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

const char* const kMainStatements[] = {
    "PRAGMA encoding = \"UTF-8\"; PRAGMA foreign_keys = OFF;",
    "CREATE TABLE IF NOT EXISTS Config(Key TEXT PRIMARY KEY, Value TEXT)",
    "CREATE TABLE IF NOT EXISTS Enterprise(Id TEXT PRIMARY KEY, Name TEXT, DepartmentNum INTEGER, UserNum "
    "INTEGER,LastSnycTime TEXT)",
    "CREATE TABLE IF NOT EXISTS Department(Id TEXT PRIMARY KEY,EnterpriseId TEXT, Name TEXT, "
    "SuperiorDepartmentId "
    "TEXT, UserNum INTEGER,Status INTEGER)",
    "CREATE TABLE IF NOT EXISTS User(Id TEXT PRIMARY KEY, Name TEXT, Mobile TEXT, HeadPath TEXT, Authority "
    "TEXT, "
    "BelongCompanyId TEXT, BelongDepartmentId TEXT,Status INTEGER)",
    "CREATE TABLE IF NOT EXISTS LoginUser(Id TEXT PRIMARY KEY, CryptText TEXT)",
    "CREATE TABLE IF NOT EXISTS FileUploadLog(Id TEXT PRIMARY KEY, FileName TEXT,FilePath TEXT,Dir "
    "TEXT,Uploaded "
    "INTEGER)",
    "CREATE TABLE IF NOT EXISTS HttpProxy(Id TEXT PRIMARY KEY, Enable INTEGER, Url TEXT, Port TEXT, Username "
    "TEXT, "
    "Password TEXT)",
    "CREATE INDEX IF NOT EXISTS mobileindex ON User(Mobile)",
    "CREATE INDEX IF NOT EXISTS usernameindex ON User(Name)",
    "CREATE INDEX IF NOT EXISTS partmentidindex ON User(BelongDepartmentId)",
    "CREATE INDEX IF NOT EXISTS enterpriseidindex ON Department(EnterpriseId)",
    "CREATE TABLE IF NOT EXISTS DataPoint(EnevtTime INTEGER PRIMARY KEY, StaySeconds INTEGER, EnevtType "
    "TEXT, "
    "Control TEXT, Page TEXT, UserId TEXT)",
    "CREATE TABLE IF NOT EXISTS LocalUser(ID INTEGER PRIMARY KEY, UserJson TEXT)",
    "CREATE TABLE IF NOT EXISTS DownloadFileInfo(FileID TEXT PRIMARY KEY, FilePath TEXT, MeetingID TEXT, "
    "FileName "
    "TEXT, FileType TEXT, FileLocalPath TEXT, RecordStartTime TEXT, RecordEndTime TEXT, FileSize INTEGER, "
    "DownloadSize INTEGER, Status INTEGER, UpdateTime INTEGER, Userid TEXT)",
    "CREATE TABLE IF NOT EXISTS TraceTimeOut(TimeStamp INTEGER PRIMARY KEY, Type INTEGER, RequestId TEXT, "
    "RequestUrl TEXT, Code INTEGER, Message TEXT, UseTime INTEGER)",
    "CREATE TABLE IF NOT EXISTS SubtitleConfig(ID INTEGER PRIMARY KEY, UserJson TEXT)",
};

// Chat lines have their own key: several lines may share a second. A table of the older
// form (keyed by the second) is dropped first; it only ever holds the current meeting.
const char* const kChatStatements[] = {
    "PRAGMA encoding = \"UTF-8\"; PRAGMA foreign_keys = OFF;",
    "CREATE TABLE IF NOT EXISTS ChatMsg(Id INTEGER PRIMARY KEY AUTOINCREMENT, TimeStamp INTEGER, FromName "
    "TEXT, "
    "ToName TEXT, ContentText TEXT)",
    "CREATE INDEX IF NOT EXISTS chattimeindex ON ChatMsg(TimeStamp)",
};

// No path (no data folder) opens nothing rather than a temporary database.
const char* FileNameOrNull(const std::string& path) {
    return path.empty() ? nullptr : path.c_str();
}

int RunLogged(ndb::SQLiteDB& db, const char* sql) {
    int result = db.Exec(sql);
    if (result != SQLITE_OK) {
        LOGI << "query sql fail. sql=" << sql << " ;errCode=" << result;
    }
    return result;
}

// Runs the statements in order, logging each failure and going on; true when all succeeded.
// The first one (the pragmas) runs alone, the others in one transaction: a new file then
// syncs once rather than once per table.
template <size_t N>
bool RunAll(ndb::SQLiteDB& db, const char* const (&statements)[N]) {
    int combined = RunLogged(db, statements[0]);
    bool inTransaction = db.Exec("BEGIN") == SQLITE_OK;
    for (size_t i = 1; i < N; ++i)
        combined |= RunLogged(db, statements[i]);
    if (inTransaction)
        combined |= RunLogged(db, "COMMIT");
    return combined == SQLITE_OK;
}

}  // namespace

dbhelper& dbhelper::GetInstance() {
    // Never destroyed: detached threads may still call it while the process exits.
    static dbhelper* instance = new dbhelper();
    return *instance;
}

dbhelper::dbhelper() {
    const std::wstring folder = GetAppDataSubdir(L"OrsenTest");
    if (!folder.empty()) {
        mainPath_ = WideToUtf8(folder + L"/hlvdata.db");
        chatPath_ = WideToUtf8(folder + L"/chatdata.db");
    }
}

dbhelper::~dbhelper() {
    CloseDB();
}

bool dbhelper::initDB() {
    return CreateDBFile();
}

bool dbhelper::CreateDBFile() {
    LOGI << "temp database log.";
    // The files are found anew at every opening: the per-user folder is the one of this
    // run, also when an earlier run of the same process (a test) used another.
    const std::wstring folder = GetAppDataSubdir(L"OrsenTest");
    if (folder.empty()) {
        LOGE << "no per-user data folder; the local store stays closed";
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(mainUse_);
        if (main_.IsOpen())
            return true;
    }
    // Keying a file derives its cipher key from the password, tens of milliseconds of work
    // for each file: the chat file is opened on a thread of its own meanwhile.
    std::future<bool> chat;
    try {
        chat = std::async(std::launch::async, [this, folder] { return OpenChatFile(folder); });
    } catch (const std::system_error& error) {
        LOGW << "the chat database opens after the main one: " << error.what();
    }
    OpenMainFile(folder);
    ++proxyRevision_;  // another file, another proxy row
    return chat.valid() ? chat.get() : OpenChatFile(folder);
}

void dbhelper::OpenMainFile(const std::wstring& folder) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    if (main_.IsOpen())
        return;
    mainPath_ = WideToUtf8(folder + L"/hlvdata.db");
    if (main_.Open(FileNameOrNull(mainPath_), hidden::DatabaseKey(), kOpenFlags)) {
        LOGI << "initDBSQLs start.";
        bool ok = RunAll(main_, kMainStatements);
        AddNewFiled("DownloadFileInfo", "PellumContentId", 0);
        AddNewFiled("LoginUser", "RememberPwd", 1);
        LOGI << "initDBSQLs end. result=" << ok;
    }
}

bool dbhelper::OpenChatFile(const std::wstring& folder) {
    std::lock_guard<std::recursive_mutex> hold(chatUse_);
    chatPath_ = WideToUtf8(folder + L"/chatdata.db");
    if (!chat_.Open(FileNameOrNull(chatPath_), hidden::DatabaseKey(), kOpenFlags))
        return false;
    LOGI << "initChatDBSQLs start.";
    bool ok = true;
    if (!chat_.HasColumn("ChatMsg", "Id")) {
        int result = chat_.Exec("DROP TABLE IF EXISTS ChatMsg");
        if (result != SQLITE_OK) {
            LOGI << "query sql fail. sql=DROP TABLE IF EXISTS ChatMsg ;errCode=" << result;
            ok = false;
        }
    }
    ok = RunAll(chat_, kChatStatements) && ok;
    LOGI << "initChatDBSQLs end. result=" << ok;
    return ok;
}

void dbhelper::AddNewFiled(const std::string& table, const std::string& column, int type) {
    LOGI << "tableName=" << table << " ; fieldName=" << column;
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    if (main_.HasColumn(table, column)) {
        LOGI << "col exist.";
        return;
    }
    LOGI << "col not exist.";
    const std::string sql =
        "ALTER TABLE " + table + " ADD '" + column + "' " + (type == 1 ? "INTEGER" : "TEXT") + ";";
    ndb::SQLiteStatement statement;
    main_.Prepare(statement, sql.c_str(), -1);
    LOGI << "add new col result : " << statement.Step();
}

bool dbhelper::CloseDB() {
    bool closed = true;
    {
        std::lock_guard<std::recursive_mutex> hold(mainUse_);
        closed = main_.Close() && closed;
    }
    ++proxyRevision_;
    std::lock_guard<std::recursive_mutex> hold(chatUse_);
    return chat_.Close() && closed;
}

bool dbhelper::DeleteAllRows(const char* sql) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement statement;
    main_.Prepare(statement, sql, -1);
    return statement.Step() == SQLITE_DONE;
}
