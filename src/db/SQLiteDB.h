#pragma once
// ndb::SQLiteDB owns one SQLite connection, keyed for the encryption codec at open time.
// Every call without an open connection does nothing and returns SQLite's misuse code 21;
// everything else is SQLite's own result. No locks of its own: a connection opened with the
// full-mutex flag may be used from several threads, and callers order multi-statement work.

#include <string>

struct sqlite3;

namespace ndb {

class SQLiteStatement;

// Called once per result row of Exec: (argument, column count, values, names) -> 0 to go on.
using ExecCallback = int (*)(void*, int, char**, char**);

class SQLiteDB {
public:
    SQLiteDB() = default;
    virtual ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Opens `fileName` (UTF-8, may be null) with SQLite open `flags`; a non-empty `key` keys
    // the connection (re-keying when keying is refused). The key is never logged. A connection
    // whose keying failed stays open although Open returns false.
    bool Open(const char* fileName, const std::string& key, int flags);
    // True when no connection is held afterwards; unfinalized statements keep it open.
    bool Close();
    // Asks SQLite to abort the statements running on the connection.
    void Interrupt();
    bool IsOpen() const { return handle_ != nullptr; }

    // Prepares `sql` into `statement` (finalizing what it held). `length` in bytes; a negative
    // length means the text's length including its terminating zero.
    int Prepare(SQLiteStatement& statement, const char* sql, int length);
    // Runs every statement of `sql`; `callback` may be null.
    int Exec(const char* sql, ExecCallback callback = nullptr, void* argument = nullptr);
    // True when `table` has a column named exactly `column` (case-sensitive).
    bool HasColumn(const std::string& table, const std::string& column);

private:
    sqlite3* handle_ = nullptr;
};

}  // namespace ndb
