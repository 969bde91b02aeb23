#include "db/SQLiteStatement.h"

#include <sqlite3.h>

namespace ndb {

SQLiteStatement::~SQLiteStatement() {
    Finalize();
}

int SQLiteStatement::BindInt64(int index, int64_t value) {
    return handle_ ? sqlite3_bind_int64(handle_, index, value) : SQLITE_MISUSE;
}

int SQLiteStatement::BindInt(int index, int32_t value) {
    return handle_ ? sqlite3_bind_int(handle_, index, value) : SQLITE_MISUSE;
}

int SQLiteStatement::BindText(int index, const char* text, int length) {
    return handle_ ? sqlite3_bind_text(handle_, index, text, length, SQLITE_TRANSIENT) : SQLITE_MISUSE;
}

int SQLiteStatement::BindString(int index, const std::string& text) {
    return BindText(index, text.data(), static_cast<int>(text.size()));
}

int SQLiteStatement::Step() {
    return handle_ ? sqlite3_step(handle_) : SQLITE_MISUSE;
}

int SQLiteStatement::Finalize() {
    if (!handle_)
        return SQLITE_OK;
    // SQLite frees the statement whatever it returns (a non-zero result only repeats the error
    // of the last step), so the handle is forgotten in every case; keeping it would free it twice.
    int result = sqlite3_finalize(handle_);
    handle_ = nullptr;
    return result;
}

int64_t SQLiteStatement::GetInt64(int column) {
    return handle_ ? sqlite3_column_int64(handle_, column) : 0;
}

int32_t SQLiteStatement::GetInt(int column) {
    return handle_ ? sqlite3_column_int(handle_, column) : 0;
}

const char* SQLiteStatement::GetText(int column) {
    return handle_ ? reinterpret_cast<const char*>(sqlite3_column_text(handle_, column)) : nullptr;
}

std::string SQLiteStatement::GetString(int column) {
    const char* text = GetText(column);
    return text ? std::string(text) : std::string();
}

}  // namespace ndb
