// The rows that hold secrets or the user's data: the remembered login, the proxy, the cached
// login data and the subtitle settings. Stored protected, read back whole, replaced atomically.

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "core/GlobalData.h"
#include "core/SessionRecords.h"
#include "db/StoreFixture.h"

namespace {

using dbtest::QueryTexts;

// Adds a direct look at the stored columns to the store fixture. The tests compare what the store
// returns with what the table really holds, which the store's own getters cannot show because they
// restore the protected text.
class ProtectedRowsTest : public dbtest::StoreTest {
protected:
    std::string Column(const std::string& sql) {
        auto texts = QueryTexts(*RawMain(), sql);
        // The marker keeps a missing row apart from a row whose column is empty, a difference the
        // check for an empty password relies on.
        return texts.empty() ? "(no row)" : texts[0];
    }
};

TEST_F(ProtectedRowsTest, RememberedUserWithAndWithoutPassword) {
    ASSERT_TRUE(store->SaveLoginUser("13800138000", "s3cret-密码", 1));
    const std::string crypt = Column("SELECT CryptText FROM LoginUser");
    // An empty column would pass the search below without proving anything, so it is ruled out
    // first.
    EXPECT_FALSE(crypt.empty());
    EXPECT_EQ(std::string::npos, crypt.find("s3cret"));

    std::string id, password;
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ("13800138000", id);
    EXPECT_EQ("s3cret-密码", password);
    int remember = -1;
    ASSERT_TRUE(store->GetRememberPwd(remember));
    EXPECT_EQ(1, remember);

    // The password is bound to its user: under another id the same text does not restore.
    ASSERT_EQ(0, RawMain()->Exec("UPDATE LoginUser SET Id='13900139000'"));
    // The read still succeeds because the user row exists; only the password comes back empty.
    // Callers therefore cannot take true to mean that a password was restored.
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ("", password);

    // Forgetting only the password keeps the user and the flag.
    ASSERT_TRUE(store->SaveLoginUser("13800138000", "s3cret", 1));
    // With false only the stored password goes; with true, as at the end of this test, the whole
    // row is removed and the getters report false.
    ASSERT_TRUE(store->DeleteLoginUser(false));
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ("13800138000", id);
    EXPECT_EQ("", password);
    ASSERT_TRUE(store->GetRememberPwd(remember));
    EXPECT_EQ(1, remember);

    ASSERT_TRUE(store->SaveLoginUser("13700137000", "", 0));
    // An empty password is stored as empty text and not in protected form, so the column itself
    // shows that there is none.
    EXPECT_EQ("", Column("SELECT CryptText FROM LoginUser"));
    ASSERT_TRUE(store->GetRememberUserId(id));
    EXPECT_EQ("13700137000", id);
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ("", password);
    ASSERT_TRUE(store->GetRememberPwd(remember));
    EXPECT_EQ(0, remember);

    ASSERT_TRUE(store->DeleteLoginUser(true));
    EXPECT_FALSE(store->GetRememberUser(id, password));
    EXPECT_FALSE(store->GetRememberPwd(remember));
    EXPECT_EQ(0, remember);
}

TEST_F(ProtectedRowsTest, ProxyPasswordIsProtectedAndALegacyPlainOneStillReads) {
    // The outputs start with unusual values to show that a read without a row returns false and
    // leaves them as they were.
    int enabled = 7;
    std::string host = "keep", port, user, password;
    EXPECT_FALSE(store->GetHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ(7, enabled);
    EXPECT_EQ("keep", host);

    ASSERT_TRUE(store->SaveHttpProxy(1, "proxy.example", "3128", "alice", "pr0xy-pass"));
    EXPECT_EQ(std::string::npos, Column("SELECT Password FROM HttpProxy").find("pr0xy"));
    ASSERT_TRUE(store->GetHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ(1, enabled);
    EXPECT_EQ("proxy.example", host);
    EXPECT_EQ("3128", port);
    EXPECT_EQ("alice", user);
    EXPECT_EQ("pr0xy-pass", password);

    // A row of an older version holds the password in the clear.
    ASSERT_EQ(0, RawMain()->Exec("UPDATE HttpProxy SET Password='legacy-plain', Enable=0"));
    // A password that is not in protected form is returned as it stands, so that settings saved in
    // the clear keep working.
    ASSERT_TRUE(store->GetHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ(0, enabled);
    EXPECT_EQ("legacy-plain", password);
    // Saving the values just read is what brings the old row into protected form; after that the
    // clear text is gone from the column and the password still reads back.
    ASSERT_TRUE(store->SaveHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ(std::string::npos, Column("SELECT Password FROM HttpProxy").find("legacy"));
    ASSERT_TRUE(store->GetHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ("legacy-plain", password);

    ASSERT_TRUE(store->SaveHttpProxy(0, "", "", "", ""));
    // A row whose texts are all empty is still a row, so the read succeeds; only deleting it makes
    // the read return false.
    ASSERT_TRUE(store->GetHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ("", password);
    ASSERT_TRUE(store->DeleteHttpProxy());
    EXPECT_FALSE(store->GetHttpProxy(enabled, host, port, user, password));
}

TEST_F(ProtectedRowsTest, CachedLoginDataRoundTripsProtected) {
    const std::string json = R"({"UserId":"u-1","UserName":"张三","Token":"tok-123"})";
    ASSERT_TRUE(store->saveLocalUser(json));
    EXPECT_EQ(std::string::npos, Column("SELECT UserJson FROM LocalUser").find("tok-123"));
    std::string read;
    ASSERT_TRUE(store->getLocalUser(read));
    EXPECT_EQ(json, read);

    ASSERT_EQ(0, RawMain()->Exec("UPDATE LocalUser SET UserJson='bm90IGEgYmxvYg=='"));
    // A stored text that cannot be restored makes the read fail. The output is emptied too, so the
    // JSON from the earlier successful read does not linger in it.
    EXPECT_FALSE(store->getLocalUser(read));
    EXPECT_EQ("", read);

    ASSERT_TRUE(store->deleteLocalUser());
    EXPECT_FALSE(store->getLocalUser(read));
}

TEST_F(ProtectedRowsTest, SubtitleStyleIsStoredAndLoadedIntoTheSession) {
    // The session object is shared by the whole process, so the test resets the style itself
    // before it looks at what a load brings in.
    auto& session = gdata::GlobalData::getInstance();
    SubtitleStyle saved;
    saved.isOpenSubtitles = true;
    saved.isShowSubtitles = true;
    saved.isShowPopSubtitles = true;
    saved.isOpenSummary = true;
    saved.fontSize = 22;
    saved.textColor = "0x00FF00";
    saved.position = 2;
    ASSERT_TRUE(store->SaveSubtitleStyle(saved));
    EXPECT_EQ(std::string::npos, Column("SELECT UserJson FROM SubtitleConfig").find("fontSize"));
    std::string json;
    ASSERT_TRUE(store->GetSubtitleConfig(json));
    // This flag is written to the row like the others, although the load below does not take it
    // over into the session.
    EXPECT_NE(std::string::npos, json.find("\"isShowSubtitles\":true"));

    // With the defaults in place, the values checked after the load can only come from the stored
    // row.
    session.setSubtitleStyle(SubtitleStyle{});
    store->UpdateSubtitleConfig();
    SubtitleStyle loaded = session.getSubtitleStyle();
    EXPECT_TRUE(loaded.isOpenSubtitles);
    EXPECT_FALSE(loaded.isShowSubtitles);  // not loaded: keeps the session's value
    EXPECT_TRUE(loaded.isShowPopSubtitles);
    EXPECT_TRUE(loaded.isOpenSummary);
    EXPECT_EQ(22, loaded.fontSize);
    EXPECT_EQ("0x00FF00", loaded.textColor);
    EXPECT_EQ(2, loaded.position);

    // Missing keys load as false, 0 or empty; a text that does not parse changes nothing.
    ASSERT_TRUE(store->SaveSubtitleConfig(R"({"isOpenSubtitles":true,"fontSize":18})"));
    store->UpdateSubtitleConfig();
    // The local variable is a copy, so it has to be fetched again after each load.
    loaded = session.getSubtitleStyle();
    // The position was 2 before this load: a key missing from the JSON resets its setting and does
    // not keep the earlier one.
    EXPECT_EQ(0, loaded.position);
    EXPECT_EQ("", loaded.textColor);
    EXPECT_EQ(18, loaded.fontSize);
    ASSERT_TRUE(store->SaveSubtitleConfig("{not json"));
    store->UpdateSubtitleConfig();
    EXPECT_EQ(18, session.getSubtitleStyle().fontSize);

    ASSERT_TRUE(store->DeleteSubtitleConfig());
    EXPECT_FALSE(store->GetSubtitleConfig(json));
}

// Each save replaces its row by a delete and an insert that must take effect together. The test
// makes the inserts fail and expects the old rows back, then checks that the store can still
// write.
TEST_F(ProtectedRowsTest, AFailedSaveKeepsThePreviousRow) {
    ASSERT_TRUE(store->SaveLoginUser("13800138000", "old-pass", 1));
    ASSERT_TRUE(store->SaveHttpProxy(1, "old.example", "80", "bob", "old-proxy"));
    ASSERT_TRUE(store->saveLocalUser(R"({"old":1})"));
    ASSERT_TRUE(store->SaveSubtitleConfig(R"({"fontSize":30})"));

    // Nothing to protect: the save stops before touching the row.
    EXPECT_FALSE(store->saveLocalUser(""));
    // Empty text is refused outright, so it cannot be used to clear a row; the delete methods do
    // that.
    EXPECT_FALSE(store->SaveSubtitleConfig(""));

    // Every insert now fails after its delete ran.
    for (const char* table : {"LoginUser", "HttpProxy", "LocalUser", "SubtitleConfig"})
        ASSERT_EQ(0, RawMain()->Exec((std::string("CREATE TRIGGER refuse") + table + " BEFORE INSERT ON " +
                                      table + " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                         .c_str()));
    // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the transaction open
    // with its delete done. The store must therefore roll back itself, or the old row would be
    // lost.
    EXPECT_FALSE(store->SaveLoginUser("13900139000", "new-pass", 0));
    EXPECT_FALSE(store->SaveHttpProxy(0, "new.example", "81", "carol", "new-proxy"));
    EXPECT_FALSE(store->saveLocalUser(R"({"new":1})"));
    EXPECT_FALSE(store->SaveSubtitleConfig(R"({"fontSize":12})"));

    std::string id, password;
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ("13800138000", id);
    EXPECT_EQ("old-pass", password);
    int enabled = 0;
    std::string host, port, user;
    ASSERT_TRUE(store->GetHttpProxy(enabled, host, port, user, password));
    EXPECT_EQ("old.example", host);
    EXPECT_EQ("old-proxy", password);
    std::string json;
    ASSERT_TRUE(store->getLocalUser(json));
    EXPECT_EQ(R"({"old":1})", json);
    ASSERT_TRUE(store->GetSubtitleConfig(json));
    EXPECT_EQ(R"({"fontSize":30})", json);

    // The connection is left usable: no transaction stays open.
    ASSERT_EQ(0, RawMain()->Exec("DROP TRIGGER refuseLoginUser"));
    // SQLite refuses to begin a transaction inside another, so this save would fail if one of the
    // refused saves had left its own open. Only the trigger on this table was dropped.
    EXPECT_TRUE(store->SaveLoginUser("13900139000", "new-pass", 0));
    ASSERT_TRUE(store->GetRememberUser(id, password));
    EXPECT_EQ("new-pass", password);
}

// Runs the store's open, save and read paths with the log redirected into memory, then searches
// the captured text for each secret.
TEST_F(ProtectedRowsTest, NoSecretReachesTheLog) {
    std::ostringstream captured;
    // The logger in use is kept and put back before the capture stream is destroyed, because the
    // sink holds only a reference to that stream.
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>(
        "capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(captured)));

    // The store is closed and opened again under the capture, so that messages logged while
    // opening the databases are searched as well.
    ASSERT_TRUE(store->CloseDB());
    ASSERT_TRUE(store->initDB());
    store->SaveLoginUser("13800138000", "login-secret", 1);
    std::string id, password;
    store->GetRememberUser(id, password);
    store->SaveHttpProxy(1, "proxy.example", "3128", "alice", "proxy-secret");
    int enabled = 0;
    std::string host, port, user;
    store->GetHttpProxy(enabled, host, port, user, password);
    store->saveLocalUser(R"({"Token":"token-secret"})");
    // The password variable merely receives the JSON here; its value is not looked at.
    store->getLocalUser(password);

    spdlog::set_default_logger(previous);
    const std::string log = captured.str();
    EXPECT_NE(std::string::npos, log.find("13800138000"));  // the capture works
    // The database key is searched for along with the user's secrets, since opening the store is
    // part of the captured run.
    for (const std::string& secret : {std::string("login-secret"), std::string("proxy-secret"),
                                      std::string("token-secret"), hidden::DatabaseKey()})
        EXPECT_EQ(std::string::npos, log.find(secret));
}

}  // namespace
