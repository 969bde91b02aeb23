// Request calls on loopback beside requests of the same shape made with Poco alone (a new
// session each, the same headers and chunked body, the reply read whole), one of each in turn,
// against one test service. The layer runs in two set-ups, taken in turn within each of five
// repetitions so that a change in the machine's load falls on both alike:
//   program: as the program sets itself up: its log (StartLogging), its local store with a
//            stored (switched off) proxy row, and initHttpHelper, whose proxy source, trace
//            hook and configuration request (answered here: the trace is on) every request
//            then goes through;
//   bare:    no proxy source, no trace hook, the log to a rotating file written when spdlog
//            chooses.
// Reports, per scheme, the median over the repetitions of raw/layer (the layer's throughput as
// a share of raw Poco's; goal: at least 0.8 in the program set-up) with the smallest and
// largest, the time per request of both, and the time of MakeRequestId alone.

#include <benchmark/benchmark.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/StreamCopier.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/Language.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "db/dbhelper.h"
#include "net/HttpHelper.h"
#include "net/HttpHooks.h"
#include "net/HttpRequest.h"
#include "net/ProxyAndDeviceInfo.h"
#include "net/TlsClientContext.h"
#include "support/TempHome.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"

namespace {

constexpr int kRepetitions = 5;
constexpr int kHttpRequests = 1000;  // per set-up and repetition, of each kind
constexpr int kHttpsRequests = 200;  // a full handshake each
const std::string kReply = R"({"Code":0,"Message":"","Data":{"EnableTrace":true,"TraceInterval":1000}})";

Json::Value RequestBody() {
    Json::Value body;
    body["MeetingId"] = "1234567890";
    body["Status"] = 3;
    return body;
}

// The headers the layer sends, with a request id of the same form, so that both sides put
// the same request on the wire.
struct Headers {
    std::string userAgent = GetUserAgent();
    std::string language = GetLanguage();
    std::string requestId = "1700000000000_" + GetMachineGuid();
    std::string token;  // only over HTTPS, as the layer sends it
};

// Out of line, so that a profile tells the two sides apart.
__attribute__((noinline)) void RawPocoRequest(const testsupport::TestService& service, bool https,
                                              const Headers& headers, const std::string& body) {
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (https)
        session = std::make_unique<Poco::Net::HTTPSClientSession>("127.0.0.1", service.Port(),
                                                                  net::ClientTlsContext());
    else
        session = std::make_unique<Poco::Net::HTTPClientSession>("127.0.0.1", service.Port());
    Poco::Net::HTTPRequest request("POST", "/v22/message/meetingStatusChange", "HTTP/1.1");
    request.setChunkedTransferEncoding(true);
    request.setContentType("application/json;charset=utf-8");
    request.set("AppId", "52220657");
    request.set("User-Agent", headers.userAgent);
    request.set("Lang", headers.language);
    request.set("RID", headers.requestId);
    if (!headers.token.empty())
        request.set("v-token", headers.token);
    session->sendRequest(request) << body;
    Poco::Net::HTTPResponse response;
    std::string reply;
    Poco::StreamCopier::copyToString(session->receiveResponse(response), reply, 8192);
    benchmark::DoNotOptimize(reply);
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both services, the program's set-up and the bare one; Use() switches between them.
class Bench {
public:
    enum SetUp { Program, Bare };

    Bench() : http_(testsupport::TestService::Http), https_(testsupport::TestService::Https) {
        http_.On("POST", "*", testsupport::Reply::Json(kReply));
        https_.On("POST", "*", testsupport::Reply::Json(kReply));
        bareLog_ = std::make_shared<spdlog::logger>(
            "bench",
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(home_.Path() + "/bench.log", 1000000, 5));
    }

    // The start-up steps of the program that requests depend on, with its API host at the
    // HTTPS service; false when one fails.
    bool StartAsTheProgram() {
        const std::string file = home_.Path() + "/settings.ini";
        std::ofstream(file) << "[Endpoints]\nApiHost = 127.0.0.1:" << https_.Port()
                            << "\n[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
        setenv("HALVO_SETTINGS", file.c_str(), 1);
        settings::Reload();
        if (!hlog::StartLogging() || !dbhelper::GetInstance().initDB())
            return false;
        programLog_ = spdlog::default_logger();
        // A user who once set a proxy up and switched it off: the row is read and not applied.
        if (!dbhelper::GetInstance().SaveHttpProxy(0, "proxy.example", "3128", "alice", "proxy-secret"))
            return false;
        initHttpHelper();
        bool traceOn = false;
        uint64_t interval = 0;
        net::WaitForIdleRequests(std::chrono::seconds(10));
        GetTraceSettings(traceOn, interval);
        return traceOn && net::ClientTlsContext();
    }

    void Use(SetUp setUp) {
        spdlog::set_default_logger(setUp == Program ? programLog_ : bareLog_);
        net::SetProxySource(setUp == Program ? &GetProxySettings : nullptr);
        net::SetRequestTraceSink(setUp == Program ? &ReportRequestQuality : nullptr);
    }

    struct Batch {
        double raw = 0;  // seconds in all
        double layer = 0;
    };

    Batch Run(bool https, int requests) {
        testsupport::TestService& service = https ? https_ : http_;
        const std::wstring base = service.WideBaseUrl();
        const Json::Value body = RequestBody();
        const std::string bodyText = JsonToString(body);
        const std::wstring token = https ? L"token" : L"";  // the layer sends no token over plain HTTP
        Headers headers;
        headers.token = WideToAnsi(token);
        Batch batch;
        for (int i = 0; i < requests; ++i) {
            auto start = std::chrono::steady_clock::now();
            RawPocoRequest(service, https, headers, bodyText);
            auto middle = std::chrono::steady_clock::now();
            Json::Value reply = Request(base, L"v22/message/meetingStatusChange", token, body, NowEpochMs());
            auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(reply);
            batch.raw += Seconds(middle - start);
            batch.layer += Seconds(end - middle);
        }
        service.ClearRequests();
        return batch;
    }

private:
    testsupport::TempHome home_;
    testsupport::TestService http_;
    testsupport::TestService https_;
    std::shared_ptr<spdlog::logger> programLog_;
    std::shared_ptr<spdlog::logger> bareLog_;
};

Bench* g_bench = nullptr;

void SetCounters(benchmark::State& state, const std::string& name, const std::vector<Bench::Batch>& batches,
                 int requests) {
    std::vector<double> ratios, raw, layer;
    for (const Bench::Batch& batch : batches) {
        ratios.push_back(batch.raw / batch.layer);
        raw.push_back(batch.raw / requests * 1e6);
        layer.push_back(batch.layer / requests * 1e6);
    }
    state.counters[name + "_ratio"] = Median(ratios);
    state.counters[name + "_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters[name + "_raw_us"] = Median(raw);
    state.counters[name + "_layer_us"] = Median(layer);
}

// Argument 0: plain HTTP; 1: HTTPS with a full handshake per request.
void RequestBesideRawPoco(benchmark::State& state) {
    const bool https = state.range(0) == 1;
    const int requests = https ? kHttpsRequests : kHttpRequests;
    std::vector<Bench::Batch> program, bare;
    double requestId = 0;
    for (auto _ : state) {
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            // Each set-up goes first in every other repetition.
            for (Bench::SetUp setUp : repetition % 2 ? std::vector{Bench::Bare, Bench::Program}
                                                     : std::vector{Bench::Program, Bench::Bare}) {
                g_bench->Use(setUp);
                (setUp == Bench::Program ? program : bare).push_back(g_bench->Run(https, requests));
            }
        }
        g_bench->Use(Bench::Program);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < requests; ++i) {
            std::wstring id;
            MakeRequestId(id);
            benchmark::DoNotOptimize(id);
        }
        requestId = Seconds(std::chrono::steady_clock::now() - start) / requests;
    }
    SetCounters(state, "program", program, requests);
    SetCounters(state, "bare", bare, requests);
    state.counters["request_id_us"] = requestId * 1e6;
    state.SetLabel(https ? "https" : "http");
}

}  // namespace

BENCHMARK(RequestBesideRawPoco)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    Bench bench;
    if (!bench.StartAsTheProgram()) {
        std::cerr << "the program's set-up failed\n";
        return 1;
    }
    g_bench = &bench;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench = nullptr;
    net::WaitForIdleRequests(std::chrono::seconds(10));
    dbhelper::GetInstance().CloseDB();
    return 0;
}
