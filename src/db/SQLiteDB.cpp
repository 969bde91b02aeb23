#include "db/SQLiteDB.h"

#include <cstring>
#include <mutex>

#include <sqlite3.h>

#include "core/Log.h"
#include "db/SQLiteStatement.h"

namespace ndb {

namespace {

// Keying a connection runs the cipher library's parameter parsing, which writes a buffer of
// its own shared by every connection: two stores opened at once on two threads (as the start-up
// opens its two files) would write it together. Opening and keying take this lock.
std::mutex& KeyingMutex() {
    static auto* mutex = new std::mutex;  // never destroyed: detached threads may open late
    return *mutex;
}

}  // namespace

SQLiteDB::~SQLiteDB() {
    Interrupt();
    Close();
}

bool SQLiteDB::Open(const char* fileName, const std::string& key, int flags) {
    LOGI << "open sqlite3 db. filename=" << (fileName ? fileName : "(null)");
    Interrupt();
    if (!Close()) {
        // Statements of the old connection are still alive; opening over it would lose it.
        LOGI << "open sqlite3 failed. the previous connection is still in use";
        return false;
    }
    if (!fileName)
        return false;

    std::lock_guard<std::mutex> keying(KeyingMutex());
    int result = sqlite3_open_v2(fileName, &handle_, flags, nullptr);
    if (result != SQLITE_OK) {
        LOGI << "open sqlite3 failed. errcode=" << result;
        // SQLite hands back a connection object even when the open fails.
        Close();
        return false;
    }
    if (!key.empty()) {
        result = sqlite3_key(handle_, key.data(), static_cast<int>(key.size()));
        if (result != SQLITE_OK)
            result = sqlite3_rekey(handle_, key.data(), static_cast<int>(key.size()));
    }
    return result == SQLITE_OK;
}

bool SQLiteDB::Close() {
    if (!handle_)
        return true;
    if (sqlite3_close(handle_) != SQLITE_OK)
        return false;
    handle_ = nullptr;
    return true;
}

void SQLiteDB::Interrupt() {
    if (handle_)
        sqlite3_interrupt(handle_);
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length) {
    statement.Finalize();
    if (!handle_ || !sql)
        return SQLITE_MISUSE;
    if (length < 0)
        length = static_cast<int>(std::strlen(sql)) + 1;
    return sqlite3_prepare_v2(handle_, sql, length, &statement.handle_, nullptr);
}

int SQLiteDB::Exec(const char* sql, ExecCallback callback, void* argument) {
    if (!handle_ || !sql)
        return SQLITE_MISUSE;
    return sqlite3_exec(handle_, sql, callback, argument, nullptr);
}

bool SQLiteDB::HasColumn(const std::string& table, const std::string& column) {
    const std::string sql = "PRAGMA TABLE_INFO(" + table + ")";
    SQLiteStatement statement;
    Prepare(statement, sql.c_str(), static_cast<int>(sql.size()));
    if (!statement.IsValid())
        return false;
    while (statement.Step() == SQLITE_ROW) {
        const char* name = statement.GetText(1);
        if (name && column == name)
            return true;
    }
    return false;
}

}  // namespace ndb
