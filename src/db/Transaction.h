#pragma once
// ndb::Transaction: "BEGIN IMMEDIATE" on construction, "ROLLBACK" on destruction unless
// Commit succeeded, so every early return undoes the work. The caller keeps other threads off
// the connection while it lives (a transaction belongs to the connection, not to a thread).

namespace ndb {

class SQLiteDB;

class Transaction {
public:
    explicit Transaction(SQLiteDB& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Begun() const { return begun_; }
    // True when the work is committed; a failed commit is rolled back by the destructor.
    bool Commit();

private:
    SQLiteDB& db_;
    bool begun_ = false;
    bool committed_ = false;
};

}  // namespace ndb
