/*
 * Ties one SQLite transaction to an object's lifetime: whatever was begun and not committed is
 * rolled back on destruction.
 */
#include "db/Transaction.h"

#include <sqlite3.h>

#include "core/Log.h"
#include "db/SQLiteDB.h"

namespace ndb {

Transaction::Transaction(SQLiteDB& db) : db_(db) {
    // IMMEDIATE takes the write lock now, so a competing writer shows up here, not at the first
    // write.
    int result = db_.Exec("BEGIN IMMEDIATE");
    begun_ = result == SQLITE_OK;
    if (!begun_) {
        LOGI << "begin transaction failed. errCode=" << result;
    }
}

Transaction::~Transaction() {
    if (begun_ && !committed_) {
        int result = db_.Exec("ROLLBACK");
        if (result != SQLITE_OK) {
            LOGI << "rollback failed. errCode=" << result;
        }
    }
}

bool Transaction::Commit() {
    // Never begun gives false; already committed gives true without a second COMMIT.
    if (!begun_ || committed_)
        return committed_;
    int result = db_.Exec("COMMIT");
    committed_ = result == SQLITE_OK;
    if (!committed_) {
        LOGI << "commit failed. errCode=" << result;
    }
    return committed_;
}

}  // namespace ndb
