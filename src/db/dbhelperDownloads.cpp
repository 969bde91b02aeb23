// dbhelper: the cloud-recording downloads (DownloadFileInfo).

#include <sqlite3.h>
#include <exception>

#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "db/SQLiteStatement.h"
#include "db/dbhelper.h"

namespace {

// Updates one column of a file's row: the value is parameter 1, the file id parameter 2.
template <typename Bind>
bool UpdateRow(ndb::SQLiteDB& db, std::recursive_mutex& use, const char* sql, const std::string& fileId,
               Bind bindValue) {
    LOGI << "start.";
    // The mutex is recursive, so a caller on the same thread that already holds it can come in
    // here without deadlocking.
    std::lock_guard<std::recursive_mutex> hold(use);
    ndb::SQLiteStatement update;
    db.Prepare(update, sql, -1);
    bindValue(update);
    update.BindString(2, fileId);
    int nRes = update.Step();
    LOGI << "nRes = " << nRes;
    // An UPDATE that matches no row also ends with SQLITE_DONE, so true means that the statement
    // ran, not that the file id exists.
    return nRes == SQLITE_DONE;
}

// Columns 0-11 of both readers.
void ReadCommonColumns(ndb::SQLiteStatement& select, DownloadRecord& record) {
    // Result columns count from 0 in the order of the SELECT list. Both readers name these twelve
    // columns first and in this order; a column inserted among them in one query would shift the
    // later fields. PellumContentId is read by the callers because its position differs between
    // them.
    record.FileID = select.GetString(0);
    record.FilePath = select.GetString(1);
    record.MeetingID = select.GetString(2);
    record.FileName = select.GetString(3);
    record.FileType = select.GetString(4);
    record.FileLocalPath = select.GetString(5);
    record.RecordStartTime = select.GetString(6);
    record.RecordEndTime = select.GetString(7);
    record.FileSize = select.GetInt64(8);
    record.DownloadSize = select.GetInt64(9);
    record.Status = select.GetInt(10);
    record.UpdateTime = select.GetInt(11);
}

}  // namespace

// A plain INSERT with no conflict clause: a row that a table constraint refuses ends Step with
// another code, which gives false and leaves the stored rows as they were.
bool dbhelper::saveDownLoadFile(const DownloadRecord& record, const std::string& userId) {
    LOGI << "start.";
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement insert;
    main_.Prepare(
        insert,
        "Insert INTO DownloadFileInfo(FileID,FilePath,MeetingID,FileName,FileType,FileLocalPath,"
        "RecordStartTime,RecordEndTime,FileSize,DownloadSize,Status,UpdateTime,Userid, PellumContentId) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        -1);
    // Bind positions count from 1, while the readers' columns count from 0: FileSize is bound as 9
    // here and read back as 8.
    insert.BindString(1, record.FileID);
    insert.BindString(2, record.FilePath);
    insert.BindString(3, record.MeetingID);
    insert.BindString(4, record.FileName);
    insert.BindString(5, record.FileType);
    insert.BindString(6, record.FileLocalPath);
    insert.BindString(7, record.RecordStartTime);
    insert.BindString(8, record.RecordEndTime);
    insert.BindInt64(9, record.FileSize);
    insert.BindInt64(10, record.DownloadSize);
    insert.BindInt(11, record.Status);
    insert.BindInt(12, record.UpdateTime);
    // The owner comes from the argument, not from the record; getDownLoadFileByUserid and
    // deleteUnfinishedDownloads select rows by it.
    insert.BindString(13, userId);
    insert.BindString(14, record.PellumContentId);
    int nRes = insert.Step();
    LOGI << "nRes = " << nRes;
    return nRes == SQLITE_DONE;
}

// True also when no row has this id, since such a DELETE still ends with SQLITE_DONE.
bool dbhelper::deleteDownLoadFile(const std::string& fileId) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement remove;
    main_.Prepare(remove, "DELETE FROM DownloadFileInfo WHERE FileID=?;", -1);
    remove.BindString(1, fileId);
    return remove.Step() == SQLITE_DONE;
}

bool dbhelper::deleteUnfinishedDownloads(const std::string& userId) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement remove;
    // The parentheses matter because AND binds tighter than OR: without them, rows with status 1
    // or 0 would be deleted for every user. Rows with status 2 or 3 stay.
    main_.Prepare(remove,
                  "DELETE FROM DownloadFileInfo WHERE (Status=1 OR Status=0 OR Status=4) AND Userid=?;", -1);
    remove.BindString(1, userId);
    return remove.Step() == SQLITE_DONE;
}

// The lambda may capture by reference because UpdateRow calls it before returning. It must bind
// parameter 1 only, as UpdateRow binds the id as parameter 2.
bool dbhelper::updateDownloadStatus(const std::string& fileId, int32_t status) {
    return UpdateRow(main_, mainUse_, "Update DownloadFileInfo SET Status=? WHERE FileID=?;", fileId,
                     [&](ndb::SQLiteStatement& s) { s.BindInt(1, status); });
}

bool dbhelper::updateDownloadTime(const std::string& fileId, int32_t seconds) {
    return UpdateRow(main_, mainUse_, "Update DownloadFileInfo SET UpdateTime=? WHERE FileID=?;", fileId,
                     [&](ndb::SQLiteStatement& s) { s.BindInt(1, seconds); });
}

bool dbhelper::updateLocalPath(const std::string& fileId, const std::string& localPathUtf8) {
    return UpdateRow(main_, mainUse_, "Update DownloadFileInfo SET FileLocalPath=? WHERE FileID=?;", fileId,
                     [&](ndb::SQLiteStatement& s) { s.BindString(1, localPathUtf8); });
}

// Replaces the stored size rather than adding to it, so the caller passes a running total, not an
// increment.
bool dbhelper::updateReceiveSize(const std::string& fileId, int64_t bytes) {
    return UpdateRow(main_, mainUse_, "Update DownloadFileInfo SET DownloadSize=? WHERE FileID=?;", fileId,
                     [&](ndb::SQLiteStatement& s) { s.BindInt64(1, bytes); });
}

bool dbhelper::getDownLoadFileById(DownloadRecord& record, const std::string& fileId) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    // This has to come before Prepare: the SELECT names PellumContentId, and SQLite refuses to
    // prepare a statement that names an unknown column.
    AddNewFiled("DownloadFileInfo", "PellumContentId", 0);
    ndb::SQLiteStatement select;
    main_.Prepare(
        select,
        "SELECT FileID,FilePath,MeetingID,FileName,FileType,FileLocalPath,RecordStartTime,RecordEndTime,"
        "FileSize,DownloadSize,Status,UpdateTime,Userid,PellumContentId FROM DownloadFileInfo WHERE "
        "FileID=?;",
        -1);
    select.BindString(1, fileId);
    // A missing row and a failed step both give false, and the record is still untouched then.
    if (select.Step() != SQLITE_ROW)
        return false;
    ReadCommonColumns(select, record);
    // Index 13, because this query also selects Userid at 12.
    record.PellumContentId = select.GetString(13);
    return true;
}

// Appends to the vector without clearing it, newest UpdateTime first. The result is true even when
// the user has no rows, so the caller has to look at the vector.
bool dbhelper::getDownLoadFileByUserid(std::vector<DownloadRecord>& records, const std::string& userId) {
    LOGI << "start.";
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    AddNewFiled("DownloadFileInfo", "PellumContentId", 0);
    ndb::SQLiteStatement select;
    main_.Prepare(
        select,
        "SELECT FileID,FilePath,MeetingID,FileName,FileType,FileLocalPath,RecordStartTime,RecordEndTime,"
        "FileSize,DownloadSize,Status,UpdateTime,PellumContentId FROM DownloadFileInfo WHERE Userid=? "
        "order by UpdateTime DESC;",
        -1);
    select.BindString(1, userId);
    while (select.Step() == SQLITE_ROW) {
        // A fresh record for each row keeps one row's values from showing up in the next.
        DownloadRecord record;
        try {
            ReadCommonColumns(select, record);
            record.PellumContentId = select.GetString(12);
        } catch (const std::exception& e) {
            LOGI << " : read db exception. err=" << e.what();
        } catch (...) {
            LOGI << " : read db unknown error.";
        }
        records.push_back(std::move(record));
    }
    LOGI << "end.";
    return true;
}

// Brings stored statuses in line with what is on disk: 0 and 1 become 4, and 2 becomes 3 when its
// local file is gone. A row moved from 1 to 4 still falls under deleteUnfinishedDownloads.
void dbhelper::initDownloadDB(const std::wstring& userId) {
    LOGI << "start. param(userId=" << userId << ").";
    std::vector<DownloadRecord> records;
    // The rows are copied out and the query has ended before the loop starts, so the updates never
    // change the table under an open cursor.
    getDownLoadFileByUserid(records, WideToAnsi(userId));
    for (const DownloadRecord& record : records) {
        if (record.Status == 0 || record.Status == 1) {
            LOGI << "update download file 1:" << record.FileID << " status:" << 4;
            updateDownloadStatus(record.FileID, 4);
        } else if (record.Status == 2 && !FileExists(Utf8ToWide(record.FileLocalPath))) {
            LOGI << "update download file 2:" << record.FileID << " status:" << 3;
            updateDownloadStatus(record.FileID, 3);
        }
    }
    LOGI << "end.";
}
