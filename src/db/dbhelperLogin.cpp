// dbhelper: the remembered login (LoginUser) and the proxy settings (HttpProxy).

#include <sqlite3.h>

#include "core/Log.h"
#include "core/Text.h"
#include "db/ProtectedText.h"
#include "db/SQLiteStatement.h"
#include "db/Transaction.h"
#include "db/dbhelper.h"

namespace {

// The proxy password's entropy: its own, so a remembered-password blob never passes for it.
const wchar_t kProxyEntropy[] = L"HttpProxy";

}  // namespace

// Replaces the remembered login as a whole. Protection comes before the lock and the delete, so a
// failure there leaves the earlier login in place. An empty password skips protection and is
// stored as an empty text.
bool dbhelper::SaveLoginUser(const std::string& id, const std::string& password, int rememberPwd) {
    std::string crypt;
    if (!password.empty() && !dbstore::ProtectText(password, AnsiToWide(id), crypt)) {
        LOGI << "protect password failed. id=" << id;
        return false;
    }

    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    // Declared after the lock, so it is destroyed first: a rollback on an early return still runs
    // under the mutex.
    ndb::Transaction transaction(main_);
    // Clearing the table first keeps it at one row at most, which is what the readers' "limit 1"
    // relies on.
    if (!transaction.Begun() || !DeleteLoginUser(true))
        return false;
    ndb::SQLiteStatement insert;
    main_.Prepare(insert, "Insert INTO LoginUser(Id,CryptText,RememberPwd) VALUES (?, ?, ?);", -1);
    insert.BindString(1, id);
    insert.BindString(2, crypt);
    insert.BindInt(3, rememberPwd);
    int nRes = insert.Step();
    LOGI << "id=" << id << ",chkRemember=" << rememberPwd;
    LOGI << "nRes = " << nRes;
    // Commit is tried only after a successful insert; otherwise the delete is undone too and the
    // old row survives.
    return nRes == SQLITE_DONE && transaction.Commit();
}

// True means that a remembered row exists, not that its password could be restored. The id is also
// the entropy, so it must be read back exactly as it was saved.
bool dbhelper::GetRememberUser(std::string& id, std::string& password) {
    std::string crypt;
    {
        // The lock covers only the query; both texts are copied out, so the restoring below does
        // not hold up other database work.
        std::lock_guard<std::recursive_mutex> hold(mainUse_);
        ndb::SQLiteStatement select;
        main_.Prepare(select, "SELECT Id,CryptText FROM LoginUser limit 1;", -1);
        if (select.Step() != SQLITE_ROW)
            return false;
        id = select.GetString(0);
        crypt = select.GetString(1);
    }
    LOGI << " Id=" << id;
    // An empty or damaged text gives an empty password.
    dbstore::RestoreText(crypt, AnsiToWide(id), password);
    return true;
}

bool dbhelper::GetRememberUserId(std::string& id) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement select;
    main_.Prepare(select, "SELECT Id FROM LoginUser limit 1;", -1);
    if (select.Step() != SQLITE_ROW)
        return false;
    id = select.GetString(0);
    return true;
}

bool dbhelper::GetRememberPwd(int& rememberPwd) {
    // Set before the query, so the caller gets 0 rather than an old value when there is no row.
    rememberPwd = 0;
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement select;
    main_.Prepare(select, "SELECT RememberPwd FROM LoginUser limit 1;", -1);
    int nRes = select.Step();
    LOGI << "nRes = " << nRes;
    if (nRes != SQLITE_ROW)
        return false;
    rememberPwd = select.GetInt(0);
    return true;
}

// With false the row keeps its Id and RememberPwd and loses only the protected text, so
// GetRememberUserId still finds the user.
bool dbhelper::DeleteLoginUser(bool wholeRow) {
    return DeleteAllRows(wholeRow ? "Delete FROM LoginUser" : "Update LoginUser Set CryptText=''");
}

bool dbhelper::SaveHttpProxy(int enabled, const std::string& host, const std::string& port,
                             const std::string& userName, const std::string& password) {
    LOGI << "save http proxy, enable: " << enabled << ", url: " << host << ", port: " << port
         << ", username: " << userName;
    std::string stored;
    // Protected before anything is deleted, so a failure here leaves the stored settings and the
    // revision unchanged.
    if (!password.empty() && !dbstore::ProtectText(password, kProxyEntropy, stored))
        return false;

    bool saved = false;
    {
        std::lock_guard<std::recursive_mutex> hold(mainUse_);
        ndb::Transaction transaction(main_);
        // DeleteHttpProxy already raises the revision, but at that moment the new row is not
        // committed. The second increment below makes anyone who read in between notice the final
        // state: a completed save takes the revision from 5 to 7.
        if (!transaction.Begun() || !DeleteHttpProxy())
            return false;
        ndb::SQLiteStatement insert;
        main_.Prepare(
            insert, "Insert INTO HttpProxy(Id,Enable,Url,Port,Username,Password) VALUES (1,?,?,?,?,?);", -1);
        // Id is the literal 1 in the SQL, so parameter 1 is Enable. GetHttpProxy also reads Enable
        // at index 1, there because Id takes column 0.
        insert.BindInt(1, enabled);
        insert.BindString(2, host);
        insert.BindString(3, port);
        insert.BindString(4, userName);
        insert.BindString(5, stored);
        saved = insert.Step() == SQLITE_DONE && transaction.Commit();
    }
    ++proxyRevision_;  // committed or rolled back by now
    return saved;
}

// The output arguments are written only when a row is found; on false they keep the caller's
// values.
bool dbhelper::GetHttpProxy(int& enabled, std::string& host, std::string& port, std::string& userName,
                            std::string& password) {
    std::string stored;
    {
        std::lock_guard<std::recursive_mutex> hold(mainUse_);
        ndb::SQLiteStatement select;
        main_.Prepare(select, "SELECT Id,Enable,Url,Port,Username,Password FROM HttpProxy limit 1;", -1);
        if (select.Step() != SQLITE_ROW)
            return false;
        enabled = select.GetInt(1);
        host = select.GetString(2);
        port = select.GetString(3);
        userName = select.GetString(4);
        stored = select.GetString(5);
    }
    // Older versions stored the password in the clear; it is protected at the next save.
    if (!dbstore::RestoreText(stored, kProxyEntropy, password))
        password = stored;
    return true;
}

bool dbhelper::DeleteHttpProxy() {
    const bool deleted = DeleteAllRows("Delete FROM HttpProxy");
    // Raised whether or not the delete succeeded, so a change of revision means "read again", not
    // "the settings differ".
    ++proxyRevision_;
    return deleted;
}
