// The SQLite wrapper on real files: keying, the 21-for-no-handle rule, column checks, binds.

#include <gtest/gtest.h>

#include <string>

#include "db/SQLiteDB.h"
#include "db/SQLiteStatement.h"
#include "support/ScratchHome.h"

namespace {

// Drives the wrapper's two classes against real database files, so each result comes from SQLite
// itself and not from a mock. A fixture gives every test its own scratch folder and one database
// path, with helpers that write a row under one key and read it back under another. A connection
// must be open before it can prepare a statement, and a statement must be finalized or destroyed
// before its connection can close. The remaining tests pin down return codes, the handling of null
// and the exactness of stored values.
constexpr int kOk = 0;
constexpr int kConstraint = 19;
constexpr int kMisuse = 21;
constexpr int kRow = 100;
constexpr int kDone = 101;
// SQLite open flags added together: 0x10000 full mutex + 0x4 create + 0x2 read and write =
// 0x10006. Without the create bit, opening a file that does not exist yet would fail.
constexpr int kReadWriteCreateFullMutex = 0x10006;
const std::string kKey = "0123456789abcdef0123456789abcdef";

class SQLiteWrapperTest : public ::testing::Test {
protected:
    testsupport::ScratchHome home;
    std::string file = home.File("wrapper.db");

    // Writes one row holding `text` into a new file keyed with `key`.
    void WriteRow(const std::string& key, const std::string& text) {
        // The connection is declared before the statement, so the statement is destroyed first and
        // the connection can then close. An ASSERT here leaves this helper but not the calling
        // test, which goes on to its own checks.
        ndb::SQLiteDB db;
        ASSERT_TRUE(db.Open(file.c_str(), key, kReadWriteCreateFullMutex));
        ASSERT_EQ(kOk, db.Exec("CREATE TABLE Note(Id INTEGER PRIMARY KEY, Body TEXT)"));
        ndb::SQLiteStatement insert;
        ASSERT_EQ(kOk, db.Prepare(insert, "INSERT INTO Note(Id, Body) VALUES (1, ?)", -1));
        insert.BindText(1, text.c_str(), -1);
        ASSERT_EQ(kDone, insert.Step());
    }

    // The stored text read back through a connection keyed with `key`; the step result on failure.
    std::string ReadRow(const std::string& key, int* stepResult = nullptr) {
        ndb::SQLiteDB db;
        // The result is ignored on purpose: if opening fails, Prepare and Step answer 21 without a
        // handle and GetText gives null, so the failure still reaches the caller through the step
        // result.
        db.Open(file.c_str(), key, kReadWriteCreateFullMutex);
        ndb::SQLiteStatement select;
        db.Prepare(select, "SELECT Body FROM Note", -1);
        int result = select.Step();
        if (stepResult)
            *stepResult = result;
        const char* text = select.GetText(0);
        // The text belongs to the statement, so it is copied into the returned string before the
        // locals are destroyed. The null check comes first because a std::string must not be built
        // from null.
        return result == kRow && text ? text : "";
    }
};

TEST_F(SQLiteWrapperTest, KeyedFileHoldsNoPlainTextAndOpensOnlyWithItsKey) {
    const std::string secret = "remembered row 13800138000";
    WriteRow(kKey, secret);

    // WriteRow has returned, so its connection is closed before the bytes are read.
    const std::string bytes = testsupport::ReadFileBytes(file);
    EXPECT_EQ(std::string::npos, bytes.find(secret));
    EXPECT_EQ(std::string::npos, bytes.find("CREATE TABLE"));
    // An unencrypted SQLite file begins with this text, so its absence shows that the header is
    // encrypted along with the rows.
    EXPECT_EQ(std::string::npos, bytes.find("SQLite format 3"));

    EXPECT_EQ(secret, ReadRow(kKey));
    int result = kOk;
    // This key also has 32 characters, so the refusal comes from its value and not from its
    // length.
    EXPECT_EQ("", ReadRow("another key of the same length!!", &result));
    EXPECT_NE(kRow, result);
    EXPECT_EQ("", ReadRow("", &result));
    EXPECT_NE(kRow, result);
}

TEST_F(SQLiteWrapperTest, EmptyKeyWritesAPlainFile) {
    WriteRow("", "plain row");
    // The same kind of byte search must succeed here, which shows that the searches in the keyed
    // test can find text where it is readable.
    EXPECT_NE(std::string::npos, testsupport::ReadFileBytes(file).find("plain row"));
    EXPECT_EQ("plain row", ReadRow(""));
}

TEST_F(SQLiteWrapperTest, CallsWithoutHandleDoNothingAndReturnMisuse) {
    ndb::SQLiteDB db;
    ndb::SQLiteStatement statement;
    EXPECT_FALSE(db.IsOpen());
    // Closing with nothing open counts as success, so callers need no IsOpen check first.
    EXPECT_TRUE(db.Close());
    db.Interrupt();
    EXPECT_EQ(kMisuse, db.Prepare(statement, "SELECT 1", -1));
    EXPECT_EQ(kMisuse, db.Exec("SELECT 1"));
    EXPECT_FALSE(db.HasColumn("Note", "Id"));

    EXPECT_FALSE(statement.IsValid());
    EXPECT_EQ(kMisuse, statement.BindInt(1, 1));
    EXPECT_EQ(kMisuse, statement.BindInt64(1, 1));
    EXPECT_EQ(kMisuse, statement.BindText(1, "x", -1));
    EXPECT_EQ(kMisuse, statement.Step());
    EXPECT_EQ(0, statement.GetInt(0));
    EXPECT_EQ(0, statement.GetInt64(0));
    EXPECT_EQ(nullptr, statement.GetText(0));
    EXPECT_EQ(kOk, statement.Finalize());

    // A failed open leaves no connection behind.
    EXPECT_FALSE(db.Open(nullptr, kKey, kReadWriteCreateFullMutex));
    // The create flag makes a missing file but not a missing folder, so this open fails in SQLite,
    // while the null path above has no file to try.
    EXPECT_FALSE(db.Open(home.File("missing/folder.db").c_str(), kKey, kReadWriteCreateFullMutex));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_TRUE(db.Open(file.c_str(), kKey, kReadWriteCreateFullMutex));
    // An open connection does not make null SQL valid: it gives the same 21 as a missing handle.
    EXPECT_EQ(kMisuse, db.Exec(nullptr));
    EXPECT_EQ(kMisuse, db.Prepare(statement, nullptr, -1));
}

TEST_F(SQLiteWrapperTest, OpeningAgainClosesTheOldConnectionUnlessAStatementHoldsIt) {
    ndb::SQLiteDB db;
    ASSERT_TRUE(db.Open(home.File("first.db").c_str(), kKey, kReadWriteCreateFullMutex));
    ASSERT_EQ(kOk, db.Exec("CREATE TABLE First(x)"));
    ASSERT_TRUE(db.Open(file.c_str(), kKey, kReadWriteCreateFullMutex));
    // The table exists in first.db alone, so not finding it proves that the object now talks to
    // the second file.
    EXPECT_FALSE(db.HasColumn("First", "x"));

    {
        ndb::SQLiteStatement open;
        ASSERT_EQ(kOk, db.Prepare(open, "SELECT 1", -1));
        // SQLite refuses to close a connection that still has an unfinalized statement. Open has
        // to close the old connection first, so it fails too, and the old one must stay usable, as
        // the Step below shows.
        EXPECT_FALSE(db.Close());
        EXPECT_FALSE(db.Open(home.File("first.db").c_str(), kKey, kReadWriteCreateFullMutex));
        EXPECT_TRUE(db.IsOpen());
        EXPECT_EQ(kRow, open.Step());
    }
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SQLiteWrapperTest, HasColumnMatchesNamesExactly) {
    ndb::SQLiteDB db;
    ASSERT_TRUE(db.Open(file.c_str(), kKey, kReadWriteCreateFullMutex));
    // Exec must run every statement in the string and accept one that returns a row.
    ASSERT_EQ(kOk, db.Exec("CREATE TABLE LoginUser(Id TEXT PRIMARY KEY, CryptText TEXT); SELECT 1;"));
    // The cases cover a difference in letter case, which SQLite itself would ignore in a column
    // name, a mere prefix, an absent column and an absent table. The stray parenthesis must also
    // end in false and not match LoginUser.
    struct Case {
        const char* table;
        const char* column;
        bool found;
    } cases[] = {
        {"LoginUser", "CryptText", true},    {"LoginUser", "crypttext", false}, {"LoginUser", "Crypt", false},
        {"LoginUser", "RememberPwd", false}, {"Missing", "Id", false},          {"LoginUser)", "Id", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, db.HasColumn(c.table, c.column)) << c.table << "." << c.column;
}

TEST_F(SQLiteWrapperTest, BindsAndGettersKeepValuesExact) {
    ndb::SQLiteDB db;
    ASSERT_TRUE(db.Open(file.c_str(), kKey, kReadWriteCreateFullMutex));
    ASSERT_EQ(kOk, db.Exec("CREATE TABLE T(Big INTEGER, Small INTEGER, Body TEXT, Empty TEXT)"));
    // 2147483648 + 12345 = 2147495993, just past the 32-bit maximum of 2147483647. Cut to 32 bits
    // it would read back as -2147471303.
    const int64_t big = (int64_t{1} << 31) + 12345;
    {
        ndb::SQLiteStatement insert;
        ASSERT_EQ(kOk,
                  db.Prepare(insert, "INSERT INTO T(Big, Small, Body, Empty) VALUES (?, ?, ?, NULL)", -1));
        // Parameters are counted from 1, while the getters below count columns from 0.
        EXPECT_EQ(kOk, insert.BindInt64(1, big));
        EXPECT_EQ(kOk, insert.BindInt(2, -7));
        // The text is copied at bind time: the buffer is overwritten before the step.
        std::string body = "first text";
        EXPECT_EQ(kOk, insert.BindText(3, body.c_str(), static_cast<int>(body.size())));
        // The new content has the same length, so it goes into the same buffer. A wrapper that had
        // kept the pointer would store ten X characters.
        body.assign(body.size(), 'X');
        EXPECT_EQ(kDone, insert.Step());
    }
    ndb::SQLiteStatement select;
    ASSERT_EQ(kOk, db.Prepare(select, "SELECT Big, Small, Body, Empty FROM T", -1));
    ASSERT_EQ(kRow, select.Step());
    EXPECT_EQ(big, select.GetInt64(0));
    EXPECT_EQ(-7, select.GetInt(1));
    EXPECT_STREQ("first text", select.GetText(2));
    // SQL NULL comes back as a null pointer and not as an empty string, while the integer getter
    // turns it into 0.
    EXPECT_EQ(nullptr, select.GetText(3));
    EXPECT_EQ(0, select.GetInt64(3));
    EXPECT_EQ(kDone, select.Step());
}

TEST_F(SQLiteWrapperTest, FailedStepIsReportedByFinalizeOnce) {
    ndb::SQLiteDB db;
    ASSERT_TRUE(db.Open(file.c_str(), kKey, kReadWriteCreateFullMutex));
    ASSERT_EQ(kOk, db.Exec("CREATE TABLE T(Id INTEGER PRIMARY KEY); INSERT INTO T VALUES (1);"));
    ndb::SQLiteStatement insert;
    ASSERT_EQ(kOk, db.Prepare(insert, "INSERT INTO T VALUES (1)", -1));
    EXPECT_EQ(kConstraint, insert.Step());
    // Finalize repeats the error of the last step, so 19 does not mean that the statement was
    // kept. The handle is gone afterwards, and a second call has nothing left to report.
    EXPECT_EQ(kConstraint, insert.Finalize());
    EXPECT_FALSE(insert.IsValid());
    EXPECT_EQ(kOk, insert.Finalize());
    // The statement is gone, so the connection closes.
    EXPECT_TRUE(db.Close());
}

}  // namespace
