#pragma once
// A store on fresh encrypted files in the test's own HALVO_HOME, opened as at start-up, and
// raw connections to the same files for looking at what was stored.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/HiddenValues.h"
#include "db/SQLiteDB.h"
#include "db/SQLiteStatement.h"
#include "db/dbhelper.h"
#include "support/ScratchHome.h"

namespace dbtest {

constexpr int kReadWriteCreateFullMutex = 0x10006;

// A connection of its own to `file`, keyed with `key`.
inline std::unique_ptr<ndb::SQLiteDB> RawOpen(const std::string& file, const std::string& key) {
    auto db = std::make_unique<ndb::SQLiteDB>();
    db->Open(file.c_str(), key, kReadWriteCreateFullMutex);
    return db;
}

// The texts of column `column` of every row of `sql`; empty when the statement fails.
inline std::vector<std::string> QueryTexts(ndb::SQLiteDB& db, const std::string& sql, int column = 0) {
    std::vector<std::string> texts;
    ndb::SQLiteStatement select;
    db.Prepare(select, sql.c_str(), -1);
    while (select.Step() == 100)
        texts.push_back(select.GetText(column) ? select.GetText(column) : "(null)");
    return texts;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store->initDB()); }

    std::unique_ptr<ndb::SQLiteDB> RawMain() {
        return RawOpen(store->mainDatabasePath(), hidden::DatabaseKey());
    }
    std::unique_ptr<ndb::SQLiteDB> RawChat() {
        return RawOpen(store->chatDatabasePath(), hidden::DatabaseKey());
    }

    testsupport::ScratchHome home;
    std::unique_ptr<dbhelper> store = std::make_unique<dbhelper>();
};

}  // namespace dbtest
