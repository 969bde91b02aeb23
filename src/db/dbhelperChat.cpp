// dbhelper: the chat lines of the current meeting (ChatMsg, chat database).

#include <sqlite3.h>

#include "core/Log.h"
#include "db/SQLiteStatement.h"
#include "db/dbhelper.h"

bool dbhelper::updateChatMsg(int64_t timeStamp, const std::string& fromName, const std::string& toName,
                             const std::string& content) {
    LOGI << "start.";
    std::lock_guard<std::recursive_mutex> hold(chatUse_);
    // Declared after the lock, so it is finalized before the lock is released.
    ndb::SQLiteStatement insert;
    // Id is left out, so SQLite numbers the lines in the order they are stored.
    chat_.Prepare(insert, "Insert INTO ChatMsg(TimeStamp,FromName,ToName,ContentText) VALUES (?, ?, ?, ?);",
                  -1);
    insert.BindInt64(1, timeStamp);
    insert.BindString(2, fromName);
    insert.BindString(3, toName);
    insert.BindString(4, content);
    int nRes = insert.Step();
    LOGI << "nRes = " << nRes;
    // A failed prepare needs no check of its own: the binds do nothing and Step returns 21, which
    // gives false.
    return nRes == SQLITE_DONE;
}

// Appends to `messages` without clearing it.
void dbhelper::getChatMsgs(std::vector<ChatMsg>& messages) {
    std::lock_guard<std::recursive_mutex> hold(chatUse_);
    ndb::SQLiteStatement select;
    // Id breaks ties: lines with Ids 7 and 8, both at second 100, come out as 7, then 8.
    chat_.Prepare(select, "SELECT TimeStamp,FromName,ToName,ContentText FROM ChatMsg ORDER BY TimeStamp, Id;",
                  -1);
    // An error ends the loop just as the last row does, keeping the lines read so far.
    while (select.Step() == SQLITE_ROW) {
        ChatMsg message;
        message.TimeStamp = select.GetInt64(0);
        message.FromName = select.GetString(1);
        message.ToName = select.GetString(2);
        message.ContentText = select.GetString(3);
        messages.push_back(std::move(message));
    }
}

bool dbhelper::deleteChatMsgs() {
    std::lock_guard<std::recursive_mutex> hold(chatUse_);
    ndb::SQLiteStatement remove;
    chat_.Prepare(remove, "Delete FROM ChatMsg", -1);
    // An already empty table also gives true.
    return remove.Step() == SQLITE_DONE;
}
