/*
 * Runs one JSON request from its URL to its callback. PostAsyn hands a copy to a detached thread
 * and Request stays on the caller's own; both go through doHttpPost, which builds the URL and the
 * id, lets Exchange talk to the server, passes the outcome to Deliver and then reports it for the
 * trace. An exception inside Exchange becomes an outcome through OutcomeOfCurrentException. The
 * worker count is shared state: PostAsyn enters before it starts a thread, the thread leaves at
 * its end, and WaitForIdleRequests waits on that count.
 */
#include "net/HttpRequest.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SSLException.h>
#include <Poco/URI.h>

#include <cstddef>
#include <cwctype>
#include <istream>
#include <memory>
#include <thread>

#include "core/Language.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "core/Settings.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/ThreadCount.h"
#include "core/TimeHelpers.h"
#include "net/ClientSession.h"
#include "net/HttpHooks.h"
#include "net/HttpOutcome.h"
#include "net/RequestLines.h"
#include "net/TlsClientContext.h"

namespace {

constexpr char kAppId[] = "52220657";
constexpr std::size_t kDefaultMaxReplyBytes = 16u << 20;
constexpr std::size_t kReadBlockBytes = 8192;

ThreadCount& Workers() {
    static auto* workers = new ThreadCount;  // outlives detached threads at exit
    return *workers;
}

// A reply is read only up to this size, so a broken or hostile server cannot make the client
// hold an unbounded body; a longer one fails the request.
std::size_t MaxReplyBytes() {
    const int setting = settings::GetInt(settings::key::kHttpMaxReplyBytes, 0);
    return setting > 0 ? static_cast<std::size_t>(setting) : kDefaultMaxReplyBytes;
}

// The whole body, read block by block; false, having read no further, as soon as it is
// longer than `limit`.
bool ReadReplyBody(std::istream& in, std::size_t limit, std::string& body) {
    char block[kReadBlockBytes];
    while (in) {
        in.read(block, sizeof block);
        // A short last block puts the stream in its fail state, but gcount still tells how many
        // bytes arrived: the tail is kept and the loop condition then ends the loop.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        // The body never grows past the limit, so the subtraction cannot wrap below zero. With a
        // limit of 10000, a first block of 8192 leaves 1808: a second block of 1808 bytes is kept,
        // one of 1809 ends the read.
        if (got > limit - body.size())
            return false;
        body.append(block, got);
    }
    return true;
}

// Steps from the URL to the outcome; never throws.
net::HttpOutcome Exchange(const HttpRunnable& runnable, const std::wstring& wideUrl,
                          const std::string& requestId, const std::string& logPath) {
    try {
        const std::string url = WideToAnsi(wideUrl);
        const std::string logUrl = hlog::RedactUrl(url);
        Poco::URI uri(url);
        const bool plain = uri.getScheme() == "http";

        std::unique_ptr<Poco::Net::HTTPClientSession> session;
        if (plain) {
            session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
        } else {
            Poco::Net::Context::Ptr context = net::ClientTlsContext();
            // The exception is a Poco NetException, so the handler at the end turns it into the
            // 500 network failure.
            if (!context)
                throw Poco::Net::SSLContextException("no verifying TLS client context is installed");
            session = std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort(), context);
        }
        // Poco::Timespan counts microseconds: the default of 60000 ms becomes 60,000,000.
        const Poco::Timespan timeout(
            std::chrono::duration_cast<std::chrono::microseconds>(net::RequestTimeout()).count());
        session->setTimeout(timeout, timeout, timeout);
        net::ApplyCurrentProxy(*session);

        Poco::Net::HTTPRequest request(
            runnable.isPost ? Poco::Net::HTTPRequest::HTTP_POST : Poco::Net::HTTPRequest::HTTP_GET,
            uri.getPathAndQuery(), Poco::Net::HTTPMessage::HTTP_1_1);
        // The body is streamed after the headers without a Content-Length; chunking tells the
        // server where it ends.
        request.setChunkedTransferEncoding(true);
        request.setContentType("application/json;charset=utf-8");
        const std::string body = JsonToString(runnable.body);
        LOGI << "Http Asyn Request url=" << logUrl;
        request.set("AppId", kAppId);
        request.set("User-Agent", GetUserAgent());
        request.set("Lang", GetLanguage());
        request.set("RID", requestId);
        if (!runnable.token.empty()) {
            if (plain)
                LOGW << "v-token not sent over plain http: url=" << logUrl;
            else
                request.set("v-token", WideToAnsi(runnable.token));
        }

        // Stands after the last header is set, so that the check gets the request as it will be
        // sent, and before anything has gone out.
        net::CheckRequestLines(url, request);
        session->sendRequest(request) << body;
        // A failed write to the request stream need not throw, as the session keeps the failure to
        // itself. Raising it here lets the real cause be classified instead of whatever
        // receiveResponse would run into next.
        net::RethrowNetworkFailure(*session);
        Poco::Net::HTTPResponse response;
        std::istream& replyStream = session->receiveResponse(response);
        const std::size_t limit = MaxReplyBytes();
        // The sign is tested before the cast, since a negative length would become a huge unsigned
        // number. A length above the limit skips the reading altogether; a reply that announces
        // none is left to ReadReplyBody.
        const bool announcedTooLong = response.hasContentLength() && response.getContentLength64() >= 0 &&
                                      static_cast<std::uint64_t>(response.getContentLength64()) > limit;
        std::string replyBody;
        const bool whole = !announcedTooLong && ReadReplyBody(replyStream, limit, replyBody);
        // Comes before the size test and the parsing: a connection lost halfway can look like the
        // normal end of the stream, and the cut-off body of a 200 reply would then be judged as
        // bad JSON.
        net::RethrowNetworkFailure(*session);
        const int status = response.getStatus();
        LOGI << "Http Asyn Response url = " << logPath << " statusCode=" << status;
        if (!whole) {
            LOGE << "HttpRequest Asyn PostAsyn url=" << logPath << ", reply body longer than " << limit
                 << " bytes, not read";
            return net::NetworkFailure();
        }
        return net::OutcomeOfReply(status, response.getReason(), replyBody, logPath);
    } catch (...) {
        return net::OutcomeOfCurrentException(logPath);
    }
}

// An exception from the callback ends here, so doHttpPost still gets to its trace report and
// Request still returns its result.
void Deliver(const HttpCallback& callback, const net::HttpOutcome& outcome, const std::string& logPath) {
    if (!callback)
        return;
    try {
        callback(outcome.status, outcome.reply, outcome.message);
    } catch (const Poco::Exception& error) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << logPath << ", callback error: " << error.displayText();
    } catch (const std::exception& error) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << logPath << ", callback error: " << error.what();
    } catch (...) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << logPath << ", callback unknown error";
    }
}

void RunWorker(HttpRunnable runnable) {
    try {
        doHttpPost(std::move(runnable));
    } catch (...) {
        LOGE << "http request thread ended by an unknown error";
    }
    // Outside the try, so the count falls however doHttpPost ended; without it WaitForIdleRequests
    // would wait until its time-out.
    Workers().Leave();
}

}  // namespace

void doHttpPost(HttpRunnable runnable) {
    std::string logPath;
    std::wstring url;
    std::wstring requestId = std::move(runnable.requestId);
    net::HttpOutcome outcome;
    try {
        url = runnable.baseUrl + runnable.path;
        logPath = hlog::RedactUrl(WideToAnsi(runnable.path));
        if (requestId.empty())
            MakeRequestId(requestId);
        outcome = Exchange(runnable, url, WideToAnsi(requestId), logPath);
    } catch (...) {
        outcome = net::OutcomeOfCurrentException(logPath);
    }
    Deliver(runnable.callback, outcome, logPath);
    try {
        net::ReportFinishedRequest(runnable.startTime, requestId, url, outcome.status);
    } catch (...) {
        LOGE << "request trace error";
    }
}

void PostAsyn(const HttpRunnable& runnable) {
    // Counted before the thread exists: if the worker counted itself, WaitForIdleRequests could
    // see zero while a request was about to start. When the thread cannot be created, RunWorker
    // never runs, and the Leave further down balances this call.
    Workers().Enter();
    try {
        std::thread(RunWorker, runnable).detach();
        return;
    } catch (const Poco::Exception& error) {
        LOGE << "http request async error : " << error.displayText();
    } catch (...) {
        LOGE << "http request async unknown error";
    }
    Workers().Leave();
    Deliver(runnable.callback, net::NetworkFailure(), std::string());
}

namespace {

HttpRunnable JsonPost(const std::wstring& baseUrl, const std::wstring& path, const std::wstring& token,
                      const Json::Value& body, HttpCallback callback, std::int64_t startTime) {
    HttpRunnable runnable;
    runnable.startTime = startTime;
    runnable.baseUrl = baseUrl;
    runnable.path = path;
    runnable.token = token;
    runnable.body = body;
    runnable.callback = std::move(callback);
    return runnable;
}

}  // namespace

void PostAsynJson(const std::wstring& baseUrl, const std::wstring& path, const std::wstring& token,
                  const Json::Value& body, const HttpCallback& callback, std::int64_t startTime) {
    PostAsyn(JsonPost(baseUrl, path, token, body, callback, startTime));
}

Json::Value Request(const std::wstring& baseUrl, const std::wstring& path, const std::wstring& token,
                    const Json::Value& body, std::int64_t startTime) {
    Json::Value result;
    try {
        // Holding `result` by reference works because doHttpPost makes the callback on this thread
        // and before it returns.
        auto keepReply = [&result](int status, const Json::Value& reply, const std::wstring&) {
            if (status == 200)
                result = reply;
        };
        HttpRunnable runnable = JsonPost(baseUrl, path, token, body, keepReply, startTime);
        // On this thread rather than on a worker that it would only wait for: the caller is
        // blocked either way, and starting a thread per call costs about as much as a whole
        // request on loopback.
        doHttpPost(std::move(runnable));
    } catch (const Poco::Exception& error) {
        LOGE << "http request error : " << error.displayText();
        result = Json::Value();
    } catch (...) {
        LOGE << "http request unknown error";
        result = Json::Value();
    }
    return result;
}

namespace net {

bool WaitForIdleRequests(std::chrono::milliseconds timeout) {
    return Workers().WaitForNone(timeout);
}

}  // namespace net
