// The slow-request trace: stores the requests that took at least the configured threshold
// and sends them to the log server in batches. One batch is in flight at a time, and an
// accepted batch deletes exactly its own rows, so rows stored meanwhile wait for the next.

#include <atomic>
#include <stdexcept>
#include <vector>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "db/QualityTraceRecord.h"
#include "db/dbhelper.h"
#include "net/HttpHelper.h"
#include "net/HttpRequest.h"

namespace {

constexpr int kBatchSize = 10;

std::atomic<bool> g_uploadInFlight{false};

Json::Value BatchBody(const std::vector<QualityTraceRecord>& rows) {
    Json::Value list(Json::arrayValue);
    for (const QualityTraceRecord& row : rows) {
        Json::Value item(Json::objectValue);
        item["Type"] = row.Type;
        item["TimeStamp"] = Json::Int64(row.TimeStamp);
        item["RequestId"] = WideToUtf8(row.RequestId);
        item["RequestUrl"] = WideToUtf8(row.RequestUrl);
        item["Code"] = row.Code;
        item["Message"] = WideToUtf8(row.Message);
        item["UseTime"] = Json::Int64(row.UseTime);
        list.append(item);
    }
    Json::Value body(Json::objectValue);
    body["List"] = list;
    return body;
}

void OnQualityFeedbackReply(int status, const Json::Value& reply,
                            const std::vector<QualityTraceRecord>& uploaded) {
    struct EndOfUpload {
        ~EndOfUpload() { g_uploadInFlight.store(false); }
    } endOfUpload;
    bool accepted = false;
    try {
        accepted = status == 200 && reply.isObject() && reply["Code"].asInt() == 0;
    } catch (const Json::Exception& error) {
        LOGE << "QualityFeedback reply Code of the wrong type: " << error.what();
    }
    if (accepted)
        dbhelper::GetInstance().deleteTraceTimeOuts(uploaded);
    else
        LOGI << "QualityFeedback not accepted, statusCode=" << status << ", the traces are kept";
}

void UploadStoredTraces() {
    if (g_uploadInFlight.exchange(true))
        return;  // the batch in flight is answered first
    std::vector<QualityTraceRecord> rows;
    Json::Value body;
    try {
        dbhelper::GetInstance().getTraceTimeOuts(rows);
        body = BatchBody(rows);
    } catch (const std::exception& error) {
        LOGE << "QualityFeedback batch not built: " << error.what();
        g_uploadInFlight.store(false);
        return;
    }
    std::wstring token;
    if (auto user = gdata::GlobalData::getInstance().getLoginInfo())
        token = user->Token;
    // The default base ends in "/", so the target begins with two: the server expects it so.
    PostAsynJson(
        GetDefaultEndpoints().LogServerBaseUrl, L"/CollectLog/QualityFeedback", token, body,
        [rows](int status, const Json::Value& reply, const std::wstring&) {
            OnQualityFeedbackReply(status, reply, rows);
        },
        0);
}

}  // namespace

void ReportRequestQuality(int64_t startTime, int type, const std::wstring& requestId, const std::wstring& url,
                          int code, const std::wstring& message) {
    ReportRequestQualityAt(NowEpochMs(), startTime, type, requestId, url, code, message);
}

void ReportRequestQualityAt(int64_t endTime, int64_t startTime, int type, const std::wstring& requestId,
                            const std::wstring& url, int code, const std::wstring& message) {
    bool enableTrace = false;
    uint64_t traceInterval = 0;
    GetTraceSettings(enableTrace, traceInterval);
    if (!enableTrace || startTime == 0)
        return;
    const int64_t elapsed = endTime - startTime;
    if (elapsed < 0 || static_cast<uint64_t>(elapsed) < traceInterval)
        return;  // a clock that stepped back measures nothing

    dbhelper& store = dbhelper::GetInstance();
    store.saveTraceTimeOut(startTime, type, requestId, hlog::RedactUrl(url), code, message, elapsed);
    if (store.getTraceTimeOutCount() >= kBatchSize)
        UploadStoredTraces();
}
