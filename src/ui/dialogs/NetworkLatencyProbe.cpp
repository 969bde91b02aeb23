// The network tool's latency measurements, on the probe threads.
#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/NullStream.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <atomic>
#include <exception>
#include <memory>

#include "core/Log.h"
#include "core/Redact.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "net/ClientSession.h"
#include "net/RequestLines.h"
#include "net/TlsClientContext.h"
#include "ui/dialogs/NetworkDetectioTool.h"
#include "ui/dialogs/NetworkDetectionPass.h"
#include "ui/dialogs/NetworkProbeTargets.h"

namespace {

// CalcAverageLatency divides by a literal 5 and the fallback for an unstarted thread writes five
// samples, so a change here must be made there too.
constexpr int kMeasurements = 5;
constexpr std::chrono::milliseconds kPauseBetween{100};

// Shared by the probe threads of every pass, hence atomic. A new value takes effect with the next
// request that reads it.
std::atomic<int64_t>& ProbeTimeoutMs() {
    static std::atomic<int64_t> timeout{3000};
    return timeout;
}

// A plain session is made for "http" alone; any other scheme, an empty one included, takes the TLS
// branch and may return null.
std::unique_ptr<Poco::Net::HTTPClientSession> MakeSession(const Poco::URI& uri) {
    if (uri.getScheme() == "http")
        return std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
    Poco::Net::Context::Ptr context = net::ClientTlsContext();
    if (!context)
        return nullptr;  // without a verifying context no HTTPS request is made
    return std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort(), context);
}

}  // namespace

void CNetworkDetectioTool::SetProbeTimeout(std::chrono::milliseconds timeout) {
    ProbeTimeoutMs() = timeout.count();
}

int64_t CNetworkDetectioTool::SendingtestRequest(const std::wstring& baseUrl, const std::wstring& path) {
    const std::string url = WideToAnsi(baseUrl + path);
    const std::string prefix = "[CNetworkDetectioTool::SendingtestRequest] url = " + hlog::RedactUrl(url);
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    Poco::URI uri;
    // Parsing a malformed URL throws, as can building the session. Both end like a missing TLS
    // context: a null session, one log line and -1.
    try {
        uri = Poco::URI(url);
        session = MakeSession(uri);
    } catch (...) {
        session.reset();
    }
    if (!session) {
        LOGE << prefix << ", create http session error";
        return -1;
    }
    try {
        // Poco's Timespan counts microseconds, so 3000 ms becomes 3,000,000. The limit applies
        // separately to connecting, sending and receiving, not to their sum.
        const Poco::Timespan timeout(ProbeTimeoutMs().load() * 1000);
        session->setTimeout(timeout, timeout, timeout);
        net::ApplyCurrentProxy(*session);
        // A base URL without a path, joined with an empty probe path as for the IM target, leaves
        // nothing here, while an HTTP request line needs at least "/".
        std::string target = uri.getPathAndQuery();
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target.empty() ? "/" : target,
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        net::CheckRequestLines(url, request);
        Poco::Net::HTTPResponse response;
        // The connection is opened inside sendRequest, and every measurement has its own session,
        // so connecting, and the TLS handshake for HTTPS, is part of each latency.
        const auto start = std::chrono::steady_clock::now();
        session->sendRequest(request);
        net::RethrowNetworkFailure(*session);
        std::istream& body = session->receiveResponse(response);
        // Taken before the body is read, so the size of the answer does not lengthen the latency.
        const auto end = std::chrono::steady_clock::now();
        Poco::NullOutputStream discard;
        Poco::StreamCopier::copyStream(body, discard, 8192);
        net::RethrowNetworkFailure(*session);
        const int status = response.getStatus();
        LOGI << prefix << ", statusCode=" << status;
        // Other statuses count as an answer: a 404 or 500 still yields its measured time, since
        // the server was reached.
        if (status == Poco::Net::HTTPResponse::HTTP_BAD_GATEWAY ||
            status == Poco::Net::HTTPResponse::HTTP_GATEWAY_TIMEOUT)
            return -1;
        return std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
    } catch (const Poco::Net::NetException& error) {
        LOGE << prefix << ", NetException=" << error.displayText();
    } catch (const Poco::Exception& error) {
        LOGE << prefix << ", error=" << error.displayText();
    } catch (const std::exception& error) {
        LOGE << prefix << ", error=" << error.what();
    } catch (...) {
        LOGE << prefix << ", post unkuown error";
    }
    return -1;
}

// Five measurements 100 ms apart, then the row's result; a cancelled pass stops early and
// posts nothing.
void CNetworkDetectioTool::ProbeTarget(const std::shared_ptr<NetworkDetectionPass>& pass, int target) {
    // An exception that left a detached thread's function would terminate the whole process, so
    // whatever is thrown stops here and is logged.
    try {
        const NetworkProbeTarget& probe = kNetworkProbeTargets[target - 1];
        const std::wstring base = settings::GetWide(probe.baseSetting);
        const std::string logUrl = hlog::RedactUrl(WideToAnsi(base + probe.path));
        std::vector<int64_t>& samples = pass->Samples(target);
        for (int k = 0; k < kMeasurements; ++k) {
            if (pass->IsCancelled())
                return;
            const int64_t latency = SendingtestRequest(base, probe.path);
            samples.push_back(latency);
            LOGD << "[GetNetworkLatency] " << logUrl << ", network delay:" << latency << "ms";
            // The pause also follows the fifth sample, so the result is posted about 100 ms after
            // the last measurement unless the pass is cancelled meanwhile.
            if (!pass->Pause(kPauseBetween))
                return;
        }
        // Must stay after the last push_back: once this message is out, the main thread reads the
        // vector without a lock.
        pass->Post(WM_NETDETECT_RESULT, static_cast<WPARAM>(target), pass->Serial());
    } catch (const std::exception& error) {
        LOGE << "[GetNetworkLatency] probe " << target << " ended by an error: " << error.what();
    } catch (...) {
        LOGE << "[GetNetworkLatency] probe " << target << " ended by an unknown error";
    }
}
