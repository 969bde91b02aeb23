// dbhelper: the usage data points (DataPoint) and the slow-request traces (TraceTimeOut), the
// two tables whose rows are uploaded in batches and then deleted by their keys.

#include <sqlite3.h>
#include <algorithm>
#include <exception>

#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "db/SQLiteStatement.h"
#include "db/Transaction.h"
#include "db/dbhelper.h"

namespace {

// With 250 stored points, getDataPoints gives batches of 100, 100 and 50.
constexpr size_t kDataPointBatch = 100;
constexpr int64_t kTraceLifetimeMs = 172800LL * 1000;  // two days
// Keys bound into one delete statement (well below SQLite's limit of parameters).
constexpr size_t kKeysPerDelete = 500;

}  // namespace

// A point saved with staySeconds 0 for one of the three page controls counts as still open, and
// updateStayTime fills in its duration later. The spelling of the Enevt columns is part of the
// table and has to be kept in every statement.
void dbhelper::updateDataPoint(const std::string& page, const std::string& control,
                               const std::string& eventType, int64_t eventTimeSeconds,
                               const std::string& userId, int64_t staySeconds) {
    LOGI << "start. param=(" << page << "," << control << "," << eventType << ")";
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement insert;
    int nRes = main_.Prepare(insert,
                             "Insert INTO DataPoint(EnevtTime ,StaySeconds ,EnevtType ,Control ,Page "
                             ",UserId) VALUES (?,?,?,?,?,?);",
                             -1);
    LOGI << "nRes = " << nRes;
    // The binding follows the column list, which starts with the times, not the order of the
    // arguments.
    insert.BindInt64(1, eventTimeSeconds);
    insert.BindInt64(2, staySeconds);
    insert.BindString(3, eventType);
    insert.BindString(4, control);
    insert.BindString(5, page);
    insert.BindString(6, userId);
    nRes = insert.Step();
    LOGI << "nRes = " << nRes;
}

void dbhelper::updateStayTime() {
    // The clock gives milliseconds while DataPoint holds whole seconds; the division drops the
    // fraction.
    updateStayTime(NowEpochMs() / 1000);
}

// Closes one page visit per call: the oldest page point whose StaySeconds is still 0. A visit that
// began at 1000, with nowSeconds 1045, gets a stay of 45.
void dbhelper::updateStayTime(int64_t nowSeconds) {
    LOGI << "start.";
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement select;
    main_.Prepare(
        select,
        "SELECT EnevtTime FROM DataPoint WHERE Control IN ('MeetingPage', 'ContactPage', 'SchedulePage') "
        "AND StaySeconds=0 ORDER BY EnevtTime LIMIT 1;",
        -1);
    if (select.Step() == SQLITE_ROW) {
        const int64_t began = select.GetInt64(0);
        // Ends the read before the same table is written; the start time has already been copied.
        select.Finalize();
        ndb::SQLiteStatement update;
        main_.Prepare(update, "UPDATE DataPoint SET StaySeconds=? WHERE EnevtTime=?", -1);
        update.BindInt64(1, nowSeconds - began);
        update.BindInt64(2, began);
        LOGI << "nRes = " << update.Step();
    }
    LOGI << "end.";
}

// Reads all points without deleting them. The caller passes each uploaded batch to
// deleteDataPoints, so a point whose upload failed is still there next time.
std::vector<Json::Value> dbhelper::getDataPoints() {
    std::vector<Json::Value> batches;
    Json::Value batch(Json::arrayValue);
    try {
        std::lock_guard<std::recursive_mutex> hold(mainUse_);
        ndb::SQLiteStatement select;
        main_.Prepare(select,
                      "SELECT EnevtTime, StaySeconds, EnevtType, Control, Page, UserId FROM DataPoint;", -1);
        while (select.Step() == SQLITE_ROW) {
            Json::Value point(Json::objectValue);
            // The indexes follow the SELECT list, not the order of these lines. deleteDataPoints
            // finds its rows by the EnevtTime member, so that key must stay in each point.
            point["Page"] = select.GetString(4);
            point["Control"] = select.GetString(3);
            point["EnevtType"] = select.GetString(2);
            point["EnevtTime"] = static_cast<Json::Int64>(select.GetInt64(0));
            point["StaySeconds"] = static_cast<Json::Int64>(select.GetInt64(1));
            point["UserId"] = select.GetString(5);
            batch.append(std::move(point));
            if (batch.size() == kDataPointBatch) {
                batches.push_back(std::move(batch));
                // The moved-from value can no longer be relied on as an array, so the next batch
                // starts from a new one.
                batch = Json::Value(Json::arrayValue);
            }
        }
        // Passes on the last, partly filled batch; with no rows at all the result has no batches,
        // not one empty batch.
        if (!batch.empty())
            batches.push_back(std::move(batch));
    } catch (const std::exception& e) {
        // Batches completed before the error are still returned. The points of the unfinished one
        // are left out, but their rows remain in the table.
        LOGI << "getDataPoints error : " << e.what();
    }
    return batches;
}

bool dbhelper::deleteDataPoints(const Json::Value& batch) {
    std::vector<int64_t> keys;
    if (batch.isArray()) {
        for (const Json::Value& point : batch) {
            // Points without a whole-number EnevtTime are skipped, as they give no key to delete
            // by.
            if (point.isObject() && point["EnevtTime"].isIntegral())
                keys.push_back(point["EnevtTime"].asInt64());
        }
    }
    return DeleteByKeys("DataPoint", "EnevtTime", keys);
}

void dbhelper::saveTraceTimeOut(int64_t timeStamp, int32_t type, const std::wstring& requestId,
                                const std::wstring& requestUrl, int32_t code, const std::wstring& message,
                                int64_t useTime) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement insert;
    main_.Prepare(
        insert,
        "INSERT INTO TraceTimeOut (TimeStamp, Type, RequestId, RequestUrl, Code, Message, UseTime) VALUES "
        "(?, ?, ?, ?, ?, ?, ?);",
        -1);
    insert.BindInt64(1, timeStamp);
    insert.BindInt(2, type);
    // The texts are stored in their narrow form and getTraceTimeOuts widens them again; the two
    // conversions must stay a pair.
    insert.BindString(3, WideToAnsi(requestId));
    insert.BindString(4, WideToAnsi(requestUrl));
    insert.BindInt(5, code);
    insert.BindString(6, WideToAnsi(message));
    insert.BindInt64(7, useTime);
    insert.Step();
}

// Appends to the vector and leaves the rows in place; deleteTraceTimeOuts later removes them by
// TimeStamp.
void dbhelper::getTraceTimeOuts(std::vector<QualityTraceRecord>& records) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement select;
    main_.Prepare(select,
                  "SELECT TimeStamp, Type, RequestId, RequestUrl, Code, Message, UseTime FROM TraceTimeOut;",
                  -1);
    while (select.Step() == SQLITE_ROW) {
        QualityTraceRecord record;
        record.TimeStamp = select.GetInt64(0);
        record.Type = select.GetInt(1);
        record.RequestId = AnsiToWide(select.GetString(2));
        record.RequestUrl = AnsiToWide(select.GetString(3));
        record.Code = select.GetInt(4);
        record.Message = AnsiToWide(select.GetString(5));
        record.UseTime = select.GetInt64(6);
        records.push_back(std::move(record));
    }
}

int dbhelper::getTraceTimeOutCount() {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement select;
    main_.Prepare(select, "SELECT count(TimeStamp) FROM TraceTimeOut;", -1);
    // A count query gives one row even for an empty table, so the fallback 0 stands for a query
    // that failed.
    return select.Step() == SQLITE_ROW ? select.GetInt(0) : 0;
}

// Removes just the rows whose TimeStamp is in the list, so traces saved during the upload under
// other times wait for the next one.
bool dbhelper::deleteTraceTimeOuts(const std::vector<QualityTraceRecord>& uploaded) {
    std::vector<int64_t> keys;
    keys.reserve(uploaded.size());
    for (const QualityTraceRecord& record : uploaded)
        keys.push_back(record.TimeStamp);
    return DeleteByKeys("TraceTimeOut", "TimeStamp", keys);
}

void dbhelper::purgeTraceTimeOuts() {
    purgeTraceTimeOuts(NowEpochMs());
}

void dbhelper::purgeTraceTimeOuts(int64_t nowEpochMs) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::SQLiteStatement remove;
    main_.Prepare(remove, "DELETE FROM TraceTimeOut WHERE TimeStamp <= ?;", -1);
    // The limit is inclusive and in milliseconds. With nowEpochMs 200000000 it is 27200000: a
    // trace stamped 27200000 goes, one stamped 27200001 stays.
    remove.BindInt64(1, nowEpochMs - kTraceLifetimeMs);
    int nRes = remove.Step();
    LOGI << "nRes = " << nRes;
}

// Deletes all the keys or none: the chunks share one transaction. Table and column names become
// part of the SQL text, so they must be constants from the code.
bool dbhelper::DeleteByKeys(const char* table, const char* keyColumn, const std::vector<int64_t>& keys) {
    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::Transaction transaction(main_);
    if (!transaction.Begun())
        return false;
    for (size_t first = 0; first < keys.size(); first += kKeysPerDelete) {
        // 1200 keys run as 500, 500 and 200. The count is at least 1 inside the loop, which is why
        // the SQL can start with one placeholder; an empty list skips the loop and only commits.
        const size_t count = std::min(kKeysPerDelete, keys.size() - first);
        std::string sql = std::string("DELETE FROM ") + table + " WHERE " + keyColumn + " IN (?";
        for (size_t i = 1; i < count; ++i)
            sql += ",?";
        sql += ");";
        ndb::SQLiteStatement remove;
        main_.Prepare(remove, sql.c_str(), -1);
        for (size_t i = 0; i < count; ++i)
            remove.BindInt64(static_cast<int>(i + 1), keys[first + i]);
        int nRes = remove.Step();
        if (nRes != SQLITE_DONE) {
            LOGI << "delete " << table << " rows failed. nRes = " << nRes;
            // Leaving without a commit also takes back the chunks deleted before this one.
            return false;
        }
    }
    return transaction.Commit();
}
