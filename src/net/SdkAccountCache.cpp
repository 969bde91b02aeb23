#include "net/SdkAccountCache.h"

#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "db/SQLiteDB.h"

namespace {

// SQLite's read-write, create and full-mutex open flags.
constexpr int kOpenFlags = 0x10006;

}  // namespace

void ClearSdkCachedAccounts() {
    // The data folder is made only when the engine's own folder exists.
    const std::wstring folder = GetAppDataSubdir(L"hlvSDK\\data");
    if (folder.empty())
        return;
    // SQLite takes file names in UTF-8.
    std::string path;
    try {
        path = WideToUtf8(folder + L"/hlvus.db");
    } catch (const std::exception& error) {
        LOGE << "meeting engine account cache path not convertible: " << error.what();
        return;
    }
    ndb::SQLiteDB cache;
    if (cache.Open(path.c_str(), std::string(), kOpenFlags))
        cache.Exec("DELETE FROM hlv_user_account_enc;");
    cache.Close();
}
