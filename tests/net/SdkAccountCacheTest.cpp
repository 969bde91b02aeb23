// The start-up clean-up of the meeting engine's account cache: the remembered accounts go,
// everything else in the engine's file stays, and a machine without the engine sees nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "meetingsdk/testing/FakeEngine.h"
#include "net/SdkAccountCache.h"
#include "support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

int Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    int result = sqlite3_open(file.c_str(), &db);
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

int CountRows(const fs::path& file, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

TEST(SdkAccountCacheTest, EmptiesOnlyTheAccountTableOfTheEnginesFile) {
    testsupport::ScratchHome home;
    // The engine remembers two accounts in its own file, which holds another table too.
    HLVSDK::detail::OpenAccountCache();
    HLVSDK::detail::RememberAccount(L"ann@example.test", 1);
    HLVSDK::detail::RememberAccount(L"bo@example.test", 1);
    const fs::path cache(HLVSDK::testing::AccountCachePath());
    ASSERT_EQ(Exec(cache,
                   "CREATE TABLE engine_settings (name TEXT, value TEXT);"
                   "INSERT INTO engine_settings VALUES ('video', 'hd');"),
              SQLITE_OK);
    ASSERT_EQ(CountRows(cache, "hlv_user_account_enc"), 2);

    ClearSdkCachedAccounts();
    EXPECT_EQ(CountRows(cache, "hlv_user_account_enc"), 0);
    EXPECT_EQ(CountRows(cache, "engine_settings"), 1);

    ClearSdkCachedAccounts();  // an empty table stays empty
    EXPECT_EQ(CountRows(cache, "hlv_user_account_enc"), 0);
}

TEST(SdkAccountCacheTest, WithoutTheEnginesFolderNothingAppears) {
    testsupport::ScratchHome home;
    const fs::path engineFolder = fs::path(HLVSDK::testing::AccountCachePath()).parent_path().parent_path();
    ClearSdkCachedAccounts();
    EXPECT_FALSE(fs::exists(engineFolder));

    // An engine folder without its cache yet: its data folder is made, nothing fails.
    fs::create_directories(engineFolder);
    ClearSdkCachedAccounts();
    EXPECT_TRUE(fs::is_directory(engineFolder / "data"));
}

}  // namespace
