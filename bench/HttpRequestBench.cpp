// 1000 sequential Request calls on loopback beside 1000 requests of the same shape made with
// Poco alone (a new session each, the same headers and chunked body, the reply read whole),
// one of each in turn, against one test service, in one run. The layer logs as it does in the
// program (to a rotating file). Reports the time per request of both and the ratio raw/layer,
// that is the layer's throughput as a share of raw Poco's (goal: at least 0.8). It also times
// MakeRequestId alone, which every request without a given id calls, and gives the ratio
// without that share.

#include <benchmark/benchmark.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/StreamCopier.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "net/HttpRequest.h"
#include "net/TlsClientContext.h"
#include "support/TempHome.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"

namespace {

constexpr int kRequests = 1000;
const std::string kReply = R"({"Code":0,"Message":"","Data":{"EnableTrace":true,"TraceInterval":1000}})";

Json::Value RequestBody() {
    Json::Value body;
    body["MeetingId"] = "1234567890";
    body["Status"] = 3;
    return body;
}

void RawPocoRequest(const testsupport::TestService& service, bool https, const std::string& body) {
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
    request.set("RID", "1700000000000_ABCDEF");
    session->sendRequest(request) << body;
    Poco::Net::HTTPResponse response;
    std::string reply;
    Poco::StreamCopier::copyToString(session->receiveResponse(response), reply, 8192);
    benchmark::DoNotOptimize(reply);
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Argument 0: plain HTTP; 1: HTTPS with a full handshake per request.
void RequestBesideRawPoco(benchmark::State& state) {
    const bool https = state.range(0) == 1;
    testsupport::TestService service(https ? testsupport::TestService::Https
                                           : testsupport::TestService::Http);
    service.On("POST", "*", testsupport::Reply::Json(kReply));
    const std::wstring base = service.WideBaseUrl();
    const Json::Value body = RequestBody();
    const std::string bodyText = JsonToString(body);
    const std::wstring token = https ? L"token" : L"";  // the layer sends no token over plain HTTP
    double raw = 0;
    double layer = 0;
    double requestId = 0;
    for (auto _ : state) {
        // The two kinds alternate, so that a change in the machine's load falls on both alike.
        for (int i = 0; i < kRequests; ++i) {
            auto start = std::chrono::steady_clock::now();
            RawPocoRequest(service, https, bodyText);
            auto middle = std::chrono::steady_clock::now();
            Json::Value reply = Request(base, L"v22/message/meetingStatusChange", token, body, 0);
            auto end = std::chrono::steady_clock::now();
            std::wstring id;
            MakeRequestId(id);
            auto afterId = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(reply);
            benchmark::DoNotOptimize(id);
            raw += Seconds(middle - start);
            layer += Seconds(end - middle);
            requestId += Seconds(afterId - end);
        }
        service.ClearRequests();
    }
    const double runs = static_cast<double>(state.iterations()) * kRequests;
    state.counters["raw_us_per_request"] = raw / runs * 1e6;
    state.counters["layer_us_per_request"] = layer / runs * 1e6;
    state.counters["ratio_raw_over_layer"] = raw / layer;
    state.counters["request_id_us"] = requestId / runs * 1e6;
    state.counters["ratio_without_request_id"] = raw / (layer - requestId);
    state.SetLabel(https ? "https" : "http");
}

}  // namespace

BENCHMARK(RequestBesideRawPoco)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    testsupport::TempHome home;
    auto sink =
        std::make_shared<spdlog::sinks::rotating_file_sink_mt>(home.Path() + "/bench.log", 1000000, 5);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("bench", sink));
    if (!net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile))
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    spdlog::shutdown();
    return 0;
}
