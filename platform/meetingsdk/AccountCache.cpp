// The engine's files in the roaming application-data folder: "hlvSDK/data/hlvus.db", the
// account cache (an SQLite file of the engine's own, without a key), and "hlvSDK/logs", one log
// file per engine start. Neither holds a password, a key or a token.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include <spdlog/spdlog.h>

#include "meetingsdk/EngineState.h"
#include "win32/CodePage.h"
#include "win32/Folders.h"

namespace HLVSDK::detail {
namespace {

// The table the client empties to forget the remembered accounts.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS hlv_user_account_enc ("
    " user_name TEXT PRIMARY KEY, login_kind INTEGER NOT NULL, last_login INTEGER NOT NULL);";
constexpr const char* kRemember =
    "INSERT OR REPLACE INTO hlv_user_account_enc (user_name, login_kind, last_login) VALUES (?1, ?2, ?3);";

std::string Utf8(const std::wstring& text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(length, 0)), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), length,
                            nullptr, nullptr);
    return out;
}

std::wstring EngineFolder(const wchar_t* leaf) {
    return win32::folders::UserData() + L"/hlvSDK/" + leaf;
}

std::mutex logMutex;
std::string logPath;  // this start's log file; empty until the engine starts

// Runs `work` on the open cache; false when it cannot be opened.
template <class Work>
bool WithCache(Work work) {
    sqlite3* db = nullptr;
    std::string path = Utf8(AccountCachePath());
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    bool ok = rc == SQLITE_OK && sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok)
        ok = work(db);
    else
        spdlog::warn("meeting engine: account cache {} unavailable: {}", path,
                     db ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return ok;
}

}  // namespace

std::wstring AccountCachePath() {
    return EngineFolder(L"data") + L"/hlvus.db";
}

void OpenAccountCache() {
    win32::folders::CreateTree(EngineFolder(L"data"));
    win32::folders::CreateTree(EngineFolder(L"logs"));
    WithCache([](sqlite3*) { return true; });
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", std::localtime(&now));
    std::lock_guard<std::mutex> lock(logMutex);
    logPath = Utf8(EngineFolder(L"logs")) + "/hlvsdk_" + stamp + "_" + std::to_string(getpid()) + ".log";
}

void RememberAccount(const std::wstring& userName, int loginKind) {
    std::string name = Utf8(userName);
    WithCache([&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, kRemember, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, loginKind);
        sqlite3_bind_int64(statement, 3, static_cast<sqlite3_int64>(std::time(nullptr)));
        bool done = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return done;
    });
}

void WriteEngineLog(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (logPath.empty())
        return;
    std::ofstream out(logPath, std::ios::app);
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    out << stamp << ' ' << line << '\n';
}

}  // namespace HLVSDK::detail
