#pragma once
// ndb::SQLiteStatement owns one prepared statement (made by SQLiteDB::Prepare) and finalizes
// it when destroyed. Without a prepared statement the binds and Step return 21, Finalize
// returns 0 and the getters return 0 or null, so a failed prepare touches nothing. A statement
// belongs to the one operation, and thread, that created it. Indexes: parameters from 1,
// columns from 0.

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace ndb {

class SQLiteStatement {
public:
    SQLiteStatement() = default;
    virtual ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    int BindInt64(int index, int64_t value);
    int BindInt(int index, int32_t value);
    // SQLite copies the bytes, so the text may be a temporary. `length` in bytes; negative
    // means up to the first zero byte.
    int BindText(int index, const char* text, int length);
    // BindText with the string's bytes.
    int BindString(int index, const std::string& text);

    int Step();
    // SQLite's result (the error of the last step, if any); the statement is gone afterwards.
    int Finalize();

    int64_t GetInt64(int column);
    int32_t GetInt(int column);
    // UTF-8 bytes owned by SQLite, null for NULL; valid until the next Step or Finalize.
    const char* GetText(int column);
    // GetText as a string; NULL (or no statement) gives "".
    std::string GetString(int column);

    bool IsValid() const { return handle_ != nullptr; }

private:
    friend class SQLiteDB;
    sqlite3_stmt* handle_ = nullptr;
};

}  // namespace ndb
