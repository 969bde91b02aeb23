/*
 * Sends the stored points batch by batch and removes a batch from the store only when SendBatch
 * returned 0 for it. SendBatch turns its own failures into -1, so after a failed batch the loop in
 * sendDataPoint goes on with the next.
 */
#include "net/DataPointUpload.h"

#include <json/value.h>

#include <exception>
#include <vector>

#include "core/Endpoints.h"
#include "core/Log.h"
#include "core/TimeHelpers.h"
#include "db/dbhelper.h"
#include "net/HttpRequest.h"

namespace {

// The service's Code for the batch, -1 when no reply could be read.
int SendBatch(const std::wstring& baseUrl, const Json::Value& batch) {
    try {
        const Json::Value reply = Request(baseUrl, L"CollectLog/UserOpLog", L"", batch, NowEpochMs());
        // Request gives null unless the status was 200, which ends here as -1.
        if (!reply.isObject())
            return -1;
        // A Code that cannot be converted makes asInt throw; the handler below logs it and the
        // batch counts as failed.
        return reply["Code"].asInt();
    } catch (const std::exception& error) {
        LOGI << "UserOpLog post error : " << error.what();
    } catch (...) {
        LOGI << "UserOpLog post error!";
    }
    return -1;
}

}  // namespace

void sendDataPoint() {
    try {
        dbhelper& store = dbhelper::GetInstance();
        const std::vector<Json::Value> batches = store.getDataPoints();
        const std::wstring baseUrl = GetDefaultEndpoints().LogServiceBaseUrl;
        for (const Json::Value& batch : batches) {
            if (!batch.isArray() || batch.empty())
                continue;
            const int result = SendBatch(baseUrl, batch);
            if (result == 0) {
                LOGI << "UserOpLog success clear local data";
                store.deleteDataPoints(batch);
            } else {
                LOGI << "UserOpLog error : " << result;
            }
        }
    } catch (...) {
        LOGE << "UserOpLog upload ended by an unexpected error";
    }
}
