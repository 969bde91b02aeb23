// Start-up of the HTTP side and the service configuration that switches the trace.

#include "net/HttpHelper.h"

#include <atomic>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TimeHelpers.h"
#include "db/dbhelper.h"
#include "net/HttpHooks.h"
#include "net/HttpRequest.h"
#include "net/ProxyAndDeviceInfo.h"
#include "net/TlsClientContext.h"

namespace {

// Written by the configuration reply on its worker thread, read by every request thread.
std::atomic<bool> g_enableTrace{false};
std::atomic<uint64_t> g_traceIntervalMs{1000};

}  // namespace

void GetTraceSettings(bool& enableTrace, uint64_t& traceInterval) {
    enableTrace = g_enableTrace.load();
    traceInterval = g_traceIntervalMs.load();
}

void OnGetConfigReply(int status, const Json::Value& reply, const std::wstring& /*message*/) {
    try {
        if (status != 200 || !reply.isObject() || reply["Code"].asInt() != 0) {
            LOGI << "getConfig failed, statusCode=" << status;
            return;
        }
        const Json::Value& data = reply["Data"];
        g_enableTrace.store(data["EnableTrace"].asBool());
        g_traceIntervalMs.store(data["TraceInterval"].asUInt64());
        gdata::GlobalData::getInstance().setFraudDetect(data["FraudDetect"].asInt());
    } catch (const Json::Exception& error) {
        // What was read before the wrong member stays.
        LOGE << "getConfig reply member of the wrong type: " << error.what();
    }
}

void initHttpHelper() {
    net::SetProxySource(&GetProxySettings);
    net::SetRequestTraceSink(&ReportRequestQuality);
    net::StartInstallingClientTlsContext(settings::Get(settings::key::kTlsCaFile));
    dbhelper::GetInstance().purgeTraceTimeOuts(NowEpochMs());
    // Always the default API base: the configuration is the service's, not a user's domain's.
    PostAsynJson(GetDefaultEndpoints().CapiBaseUrl, L"v22/config/getConfig", L"", Json::Value(),
                 &OnGetConfigReply, 0);
}
