#pragma once
// The test service: an HTTP or HTTPS server on 127.0.0.1 at an ephemeral port, started in the
// test's own process. Tests program its routes, then assert on the requests it recorded.
// Thread-safe: routes may be changed and records read while requests run; each connection
// runs on its own thread. The destructor stops it (releases held replies, closes connections).
//
//   testsupport::TestService service;                        // plain HTTP
//   testsupport::TestService secure(TestService::Https);    // certificate of the test CA
//   service.On("POST", "/v22/config/getConfig", Reply::Json(R"({"Code":0})"));
//   service.On("POST", "/slow", [](const RecordedRequest& r) { return Reply::Text("<html>"); });
//   ... client calls service.BaseUrl() + "v22/config/getConfig" ...
//   ASSERT_TRUE(service.WaitForRequests(1));
//   EXPECT_EQ(service.Requests()[0].Header("AppId"), "52220657");
//
// A reply can wait (`delay`), wait until the test calls `hold->Release()`, or cut the
// connection (see Cut). The client trusts an HTTPS service only through
// TestCertificates::Get().caFile; `Certificate` picks a wrong-host or untrusted certificate.
//
// Endpoint families (pages, log upload, telemetry) are modules: a class in its own file in this
// folder that takes a TestService& and registers its routes in its constructor with On() (or
// OnRaw() to take the connection over), keeping its own state. A test's own On() after that
// overrides a module's route. The speech websocket (SpeechEndpoint.h) runs a server of its
// own, because Poco's websocket takes its connection over from Poco's own HTTP server.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Poco/Net/Context.h>

#include "support/RecordedRequest.h"
#include "support/TcpListener.h"

namespace testsupport {

// A reply that waits until the test releases it. Release() is final and may be called from
// any thread; stopping the service releases every gate.
class Gate {
public:
    void Release();
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

enum class Cut {
    None,
    CloseMidBody,      // announce the whole body, send half of it, then end the connection (FIN)
    ResetMidBody,      // the same, but reset the connection (RST)
    ResetBeforeReply,  // reset the connection without sending a byte
};

struct Reply {
    int status = 200;
    std::string reason;                                        // empty: the standard phrase of the status
    std::vector<std::pair<std::string, std::string>> headers;  // "Content-Length" is added
    std::string body;
    std::chrono::milliseconds delay{0};  // before the status line
    std::shared_ptr<Gate> hold;          // before the status line, until released
    Cut cut = Cut::None;

    static Reply Json(std::string json, int status = 200);
    static Reply Text(std::string text, int status = 200, std::string contentType = "text/html");
    static Reply Status(int status, std::string reason = {});
};

// The connection handed to a raw route: what is left of the stream after the request, and the
// socket to answer on. The connection closes when the handler returns.
class RawExchange {
public:
    virtual ~RawExchange() = default;
    virtual std::istream& In() = 0;
    virtual void Send(std::string_view bytes) = 0;
};

class TestService {
public:
    enum Transport { Http, Https };
    enum class Certificate { Trusted, WrongHost, Untrusted };
    using Handler = std::function<Reply(const RecordedRequest&)>;
    using RawHandler = std::function<void(const RecordedRequest&, RawExchange&)>;

    // `port` 0 takes an ephemeral port; another is taken as it is (a service that comes back
    // where it was before).
    explicit TestService(Transport transport = Http, Certificate certificate = Certificate::Trusted,
                         std::uint16_t port = 0);
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    // "http://127.0.0.1:<port>/" ("https://..." for TLS), ready for a path to be appended.
    std::string BaseUrl(const std::string& host = "127.0.0.1") const;
    std::wstring WideBaseUrl(const std::string& host = "127.0.0.1") const;
    // The whole URL of `path` ("/files/a.bin") on 127.0.0.1.
    std::string Url(const std::string& path) const;
    std::wstring WideUrl(const std::string& path) const;

    // `method` "*" matches any method; `path` ending in "*" matches by prefix. The query is
    // not part of the match. The route registered last wins. Unmatched requests get a 404.
    void On(const std::string& method, const std::string& path, Reply reply);
    void On(const std::string& method, const std::string& path, Handler handler);
    void OnRaw(const std::string& method, const std::string& path, RawHandler handler);

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // True once at least `count` requests have arrived (complete with body).
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void ClearRequests();

    void Stop();

private:
    struct Route {
        std::string method;
        std::string path;
        Handler handler;
        RawHandler raw;
    };

    void Serve(Poco::Net::StreamSocket& socket);
    bool FindRoute(const RecordedRequest& request, Route& route) const;
    bool WaitBeforeReply(const Reply& reply);

    const Transport transport_;
    Poco::Net::Context::Ptr serverContext_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Route> routes_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::shared_ptr<Gate>> gatesInUse_;
    bool stopping_ = false;
    TcpListener listener_;
};

}  // namespace testsupport
