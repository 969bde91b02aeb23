/*
 * Fetches a URL over HTTP or HTTPS and keeps the threads on which such loads run. Load calls
 * LoadOrThrow, which loops over Send: each turn opens a new connection, directly or through the
 * proxy, and a redirect or an answered authentication challenge leads to another turn. The final
 * answer is either gathered in the result's body or, when the request has onData, handed over
 * piece by piece by StreamBody. Inside this path failures travel as exceptions, which Load turns
 * into error codes. LoadControl is shared with the aborting thread: it holds the connection's
 * descriptor, which Abort shuts down to wake blocked I/O, and the pending credentials question.
 * Network keeps each running load's control beside its thread, so that StopAll can abort them all
 * and then join them.
 */
#include "cef/detail/Network.h"

#include <sys/socket.h>

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPAuthenticationParams.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <sstream>

#include "cef/detail/Log.h"

namespace cef::detail {
namespace {

constexpr int kMaxRedirects = 20;
// Counts answers, not requests: the first request goes out without credentials, so a server that
// rejects them all sees four requests.
constexpr int kMaxAuthTries = 3;
// 32 MiB, checked by ReadBody for pages gathered in memory; StreamBody applies no such cap.
constexpr size_t kMaxBody = 32u << 20;
// 64 KiB, for the proxy's answer to CONNECT, which ReadHead collects itself.
constexpr size_t kMaxHead = 64u << 10;
const Poco::Timespan kConnectTimeout(10, 0);
// Bounds each single read or write, not the whole load: a long body may take longer as long as
// bytes keep coming.
const Poco::Timespan kIoTimeout(30, 0);

// A load that ends early, with the error the frame reports.
struct LoadFailure {
    // Not derived from std::exception or Poco::Exception, so the handlers for library errors on
    // the way let it pass and it reaches Load with its code intact.
    cef_errorcode_t error;
};

// Called after blocking steps as well as before them: an abort shows up there as a closed
// connection or a missing answer, and this check gives it its own error before it is taken for
// something else.
void ThrowIfAborted(const LoadControl& control) {
    if (control.Aborted())
        throw LoadFailure{ERR_ABORTED};
}

bool IsHttpScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// The process's verifying TLS context, or null when none is installed: the library's
// own default (made on first use when nobody installed one) does not check host names.
Poco::Net::Context::Ptr VerifyingContext() {
    // A function-local static is initialized once even when several loader threads arrive
    // together, so the TLS library is set up a single time, before the first use of SSLManager.
    static const bool initialized = [] {
        Poco::Net::initializeSSL();
        return true;
    }();
    (void)initialized;
    Poco::Net::Context::Ptr context = Poco::Net::SSLManager::instance().defaultClientContext();
    // Both conditions are needed: strict mode makes the handshake fail on a bad chain, and the
    // extended verification covers the host name. A context lacking either is treated like no
    // context, and Send then refuses the HTTPS load.
    if (!context || context->verificationMode() < Poco::Net::Context::VERIFY_STRICT ||
        !context->extendedCertificateVerificationEnabled())
        return nullptr;
    return context;
}

// Picks the error from the exception's text. The first letter of "unacceptable" is left out of the
// search so that either case matches; a text with none of the known phrases counts as an untrusted
// authority.
cef_errorcode_t CertificateError(const std::string& message) {
    // The host-name check after the handshake names the certificate unacceptable; chain
    // failures come from the handshake itself.
    if (message.find("nacceptable certificate") != std::string::npos)
        return ERR_CERT_COMMON_NAME_INVALID;
    if (message.find("expired") != std::string::npos || message.find("not yet valid") != std::string::npos)
        return ERR_CERT_DATE_INVALID;
    return ERR_CERT_AUTHORITY_INVALID;
}

// Opens a TCP connection the control can break.
Poco::Net::StreamSocket Connect(const std::string& host, uint16_t port, LoadControl& control, bool viaProxy) {
    ThrowIfAborted(control);
    try {
        // Resolves the name, which can block before there is a socket for Abort to shut down; an
        // abort during the lookup is noticed by the check after Attach.
        Poco::Net::SocketAddress address(host, port);
        Poco::Net::StreamSocket socket(address.family());
        // The descriptor is handed over before connecting, so that Abort can also break a
        // connection attempt that is still waiting.
        control.Attach(socket.impl()->sockfd());
        ThrowIfAborted(control);
        socket.connect(address, kConnectTimeout);
        socket.setReceiveTimeout(kIoTimeout);
        socket.setSendTimeout(kIoTimeout);
        return socket;
    } catch (const Poco::Net::ConnectionRefusedException&) {
        throw LoadFailure{viaProxy ? ERR_PROXY_CONNECTION_FAILED : ERR_CONNECTION_REFUSED};
    } catch (const Poco::Net::HostNotFoundException&) {
        throw LoadFailure{viaProxy ? ERR_PROXY_CONNECTION_FAILED : ERR_NAME_NOT_RESOLVED};
    } catch (const Poco::Net::NoAddressFoundException&) {
        throw LoadFailure{viaProxy ? ERR_PROXY_CONNECTION_FAILED : ERR_NAME_NOT_RESOLVED};
    } catch (const Poco::TimeoutException&) {
        throw LoadFailure{ERR_CONNECTION_TIMED_OUT};
    } catch (const Poco::Net::NetException&) {
        // Shutting the socket down makes connect fail with some network error; the control tells
        // an abort from a genuine failure.
        throw LoadFailure{control.Aborted() ? ERR_ABORTED : ERR_CONNECTION_FAILED};
    }
}

// Reads a response head byte by byte, so nothing after it is taken from the socket.
std::string ReadHead(Poco::Net::StreamSocket& socket) {
    // What follows the blank line belongs to the tunnelled connection, and bytes taken here would
    // be missing from the TLS handshake that Send starts on the same socket.
    std::string head;
    char ch = 0;
    while (head.size() < kMaxHead) {
        if (socket.receiveBytes(&ch, 1) != 1)
            throw LoadFailure{ERR_EMPTY_RESPONSE};
        head += ch;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
            return head;
    }
    throw LoadFailure{ERR_RESPONSE_HEADERS_TOO_BIG};
}

void ParseHead(const std::string& head, Poco::Net::HTTPResponse& response) {
    std::istringstream in(head);
    try {
        response.read(in);
    } catch (const Poco::Exception&) {
        throw LoadFailure{ERR_INVALID_RESPONSE};
    }
}

// Describes a 401 or 407 for the client. A header starting "Basic realm=" gives the scheme
// "basic"; without the header the scheme is empty.
Challenge ChallengeOf(const Poco::Net::HTTPResponse& response, bool proxy, const std::string& host,
                      int port) {
    Challenge challenge;
    challenge.proxy = proxy;
    challenge.host = host;
    challenge.port = port;
    const std::string& header = proxy ? Poco::Net::HTTPAuthenticationParams::PROXY_AUTHENTICATE
                                      : Poco::Net::HTTPAuthenticationParams::WWW_AUTHENTICATE;
    std::string value = response.get(header, "");
    challenge.scheme = Poco::toLower(value.substr(0, value.find(' ')));
    try {
        Poco::Net::HTTPAuthenticationParams params(response, header);
        // Parsing throws on a scheme or parameters the library does not handle. The realm then
        // stays empty and the question is still asked, with the scheme, host and port already
        // filled in.
        challenge.realm = params.getRealm();
    } catch (const Poco::Exception&) {
    }
    return challenge;
}

// Opens the tunnel through the proxy to host:port, answering the proxy's challenges.
void OpenTunnel(Poco::Net::StreamSocket& socket, const LoadRequest& request, LoadControl& control,
                const std::string& host, uint16_t port) {
    std::optional<Credentials> credentials;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            socket = Connect(request.proxy.host, request.proxy.port, control, true);
        std::string target = host + ":" + std::to_string(port);
        Poco::Net::HTTPRequest connect("CONNECT", target, Poco::Net::HTTPMessage::HTTP_1_1);
        connect.setHost(host, port);
        if (!request.userAgent.empty())
            connect.set("User-Agent", request.userAgent);
        if (credentials)
            Poco::Net::HTTPBasicCredentials(credentials->user, credentials->password)
                .proxyAuthenticate(connect);
        std::ostringstream out;
        connect.write(out);
        const std::string bytes = out.str();
        if (socket.sendBytes(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
            throw LoadFailure{ERR_TUNNEL_CONNECTION_FAILED};
        Poco::Net::HTTPResponse response;
        ParseHead(ReadHead(socket), response);
        if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK)
            return;
        // Attempts 0, 1 and 2 may each ask for credentials; a 407 on attempt 3 fails the load.
        // Unlike a 401 from a site, a refused tunnel gives no page to show, since the answer is
        // the proxy's and not the requested server's.
        if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_PROXY_AUTHENTICATION_REQUIRED ||
            attempt >= kMaxAuthTries || !request.askCredentials)
            throw LoadFailure{ERR_TUNNEL_CONNECTION_FAILED};
        socket.close();
        control.Detach();
        credentials =
            request.askCredentials(ChallengeOf(response, true, request.proxy.host, request.proxy.port));
        // A missing answer can mean a refusal or an abort, so the abort is checked first and keeps
        // its own error code.
        ThrowIfAborted(control);
        if (!credentials)
            throw LoadFailure{ERR_TUNNEL_CONNECTION_FAILED};
    }
}

// A client session whose buffered reads a streamed body uses directly: the body's framing is
// checked here, because the library's streams end quietly where a chunked body is cut short.
class StreamingSession : public Poco::Net::HTTPClientSession {
public:
    using HTTPClientSession::HTTPClientSession;
    // The library's read and get are protected members; these two open them to StreamBody and
    // ReadFramingLine. Going through the session matters, as its buffer may already hold body
    // bytes that arrived together with the head.
    int ReadSome(char* buffer, std::streamsize length) { return read(buffer, length); }
    int NextByte() { return get(); }
};

// Everything one request brought back. With a streamed load the body is left unread in the
// session, so the exchange must live until StreamBody has finished.
struct Exchange {
    int status = 0;
    std::string location;
    std::string contentType;
    std::string body;
    Poco::Net::HTTPResponse response;
    std::unique_ptr<StreamingSession> session;  // open until the exchange goes
};

// Forgets the load's connection before the connection closes, so that a late Abort never
// shuts down a socket that reuses its number.
class DetachOnExit {
public:
    explicit DetachOnExit(LoadControl& control) : control_(control) {}
    ~DetachOnExit() { control_.Detach(); }
    DetachOnExit(const DetachOnExit&) = delete;
    DetachOnExit& operator=(const DetachOnExit&) = delete;

private:
    LoadControl& control_;
};

void ReadBody(std::istream& in, std::string& body, LoadControl& control) {
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        body.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each piece is appended, so a body of exactly 32 MiB passes and at most one
        // 16 KiB buffer is held beyond the limit before the load fails.
        if (body.size() > kMaxBody)
            throw LoadFailure{ERR_FILE_TOO_BIG};
        // A shutdown connection can look like the normal end of the stream; without this check an
        // aborted load could return a truncated page as a success.
        ThrowIfAborted(control);
    }
}

// One request to `uri`, with the credentials known so far.
Exchange Send(const Poco::URI& uri, const LoadRequest& request, LoadControl& control,
              const std::optional<Credentials>& serverCredentials,
              const Poco::Net::HTTPResponse* serverChallenge,
              const std::optional<Credentials>& proxyCredentials) {
    const bool secure = uri.getScheme() == "https";
    const bool viaProxy = request.proxy.Enabled();
    const std::string host = uri.getHost();
    const uint16_t port = uri.getPort();
    // The first hop is the proxy when one is set. For HTTPS the tunnel then makes that socket
    // reach the site itself, and the rest goes as on a direct connection; for plain HTTP the proxy
    // receives the request.
    Poco::Net::StreamSocket socket = viaProxy ? Connect(request.proxy.host, request.proxy.port, control, true)
                                              : Connect(host, port, control, false);
    if (viaProxy && secure)
        OpenTunnel(socket, request, control, host, port);
    if (secure) {
        Poco::Net::Context::Ptr context = VerifyingContext();
        if (!context) {
            Log(LOGSEVERITY_ERROR, "no verifying TLS context is installed: HTTPS loads fail");
            throw LoadFailure{ERR_SSL_PROTOCOL_ERROR};
        }
        try {
            // Runs the handshake over the connected socket, with the site's host name even behind
            // a proxy. The TLS socket uses the same descriptor, so the one the control holds still
            // lets Abort break the connection.
            socket = Poco::Net::SecureStreamSocket::attach(socket, host, context);
        } catch (const Poco::Net::CertificateValidationException& error) {
            throw LoadFailure{CertificateError(error.displayText())};
        } catch (const Poco::Net::SSLException& error) {
            const std::string text = error.displayText();
            if (control.Aborted())
                throw LoadFailure{ERR_ABORTED};
            // Chain failures come out of the handshake as general SSL exceptions and can be told
            // from protocol errors by their text alone.
            throw LoadFailure{text.find("certificate") != std::string::npos ? CertificateError(text)
                                                                            : ERR_SSL_PROTOCOL_ERROR};
        }
    }

    // Through a proxy without a tunnel, the request names the whole URL.
    std::string target = viaProxy && !secure ? uri.toString() : uri.getPathEtc();
    if (target.empty())
        target = "/";
    Poco::Net::HTTPRequest http(Poco::Net::HTTPRequest::HTTP_GET, target, Poco::Net::HTTPMessage::HTTP_1_1);
    http.setHost(host, port);
    // Each Send opens its own connection, so nothing would reuse this one. Asking the server to
    // close it also gives an end to a body that has neither chunks nor a length.
    http.setKeepAlive(false);
    http.set("Accept", "text/html,application/xhtml+xml,*/*");
    if (!request.userAgent.empty())
        http.set("User-Agent", request.userAgent);
    if (!request.acceptLanguage.empty())
        http.set("Accept-Language", request.acceptLanguage);
    // The stored challenge lets the library choose the scheme, basic or digest, and take the
    // values a digest is computed from. Credentials without a challenge add no header.
    if (serverCredentials) {
        Poco::Net::HTTPCredentials credentials(serverCredentials->user, serverCredentials->password);
        if (serverChallenge)
            credentials.authenticate(http, *serverChallenge);
    }
    // For HTTPS the proxy's credentials go into the CONNECT request instead; inside the tunnel
    // this header would reach the site.
    if (viaProxy && !secure && proxyCredentials)
        Poco::Net::HTTPBasicCredentials(proxyCredentials->user, proxyCredentials->password)
            .proxyAuthenticate(http);

    Exchange exchange;
    exchange.session = std::make_unique<StreamingSession>(socket);
    exchange.session->setTimeout(kIoTimeout);
    exchange.session->sendRequest(http);
    std::istream& in = exchange.session->receiveResponse(exchange.response);
    exchange.status = static_cast<int>(exchange.response.getStatus());
    exchange.location = exchange.response.get("Location", "");
    exchange.contentType = exchange.response.getContentType();
    // A streamed load leaves the body alone here, because the answer may still turn out to be a
    // redirect or a challenge that onData must not receive.
    if (!request.onData)
        ReadBody(in, exchange.body, control);
    return exchange;
}

// One line of a chunked body's framing, without its CR LF.
std::string ReadFramingLine(StreamingSession& session, LoadControl& control) {
    std::string line;
    while (true) {
        const int ch = session.NextByte();
        if (ch == std::char_traits<char>::eof()) {
            ThrowIfAborted(control);
            throw LoadFailure{ERR_INCOMPLETE_CHUNKED_ENCODING};
        }
        if (ch == '\n')
            break;
        line += static_cast<char>(ch);
        if (line.size() > 4096)
            throw LoadFailure{ERR_INVALID_RESPONSE};
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// A chunk's size line: hexadecimal digits, then perhaps extensions after ";".
uint64_t ChunkSize(const std::string& line) {
    uint64_t size = 0;
    size_t digits = 0;
    for (char ch : line) {
        const int value = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                          : (ch >= 'a' && ch <= 'f')                   ? ch - 'a' + 10
                          : (ch >= 'A' && ch <= 'F')                   ? ch - 'A' + 10
                                                                       : -1;
        if (value < 0)
            break;
        // Fifteen digits make at most 2^60 - 1, so the 64-bit size cannot overflow. Leading zeros
        // count as digits too.
        if (++digits > 15)
            throw LoadFailure{ERR_INVALID_RESPONSE};
        size = size * 16 + static_cast<uint64_t>(value);
    }
    if (digits == 0)
        throw LoadFailure{ERR_INVALID_RESPONSE};
    return size;
}

// Hands the final answer's body to the request's onData by the body's own framing: its chunks,
// its announced length, or (neither) the connection's end.
void StreamBody(StreamingSession& session, const Poco::Net::HTTPResponse& response,
                const LoadRequest& request, LoadControl& control) {
    constexpr size_t kPiece = 64u << 10;
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    // Reads at most `wanted` bytes and delivers them; 0 at the connection's end.
    auto pass = [&](uint64_t wanted) -> size_t {
        // The request is capped at what is left of the current chunk or length. Reading further
        // would take the next chunk's size line for body data.
        const int read =
            session.ReadSome(buffer.get(), static_cast<std::streamsize>(std::min<uint64_t>(wanted, kPiece)));
        // Comes before the test for the end of the connection, so that an abort is not reported as
        // a body cut short.
        ThrowIfAborted(control);
        if (read <= 0)
            return 0;
        if (!request.onData(buffer.get(), static_cast<size_t>(read)))
            throw LoadFailure{ERR_ABORTED};
        return static_cast<size_t>(read);
    };
    // Chunked encoding is looked at first and so wins over a Content-Length sent along with it, as
    // HTTP requires.
    if (response.getChunkedTransferEncoding()) {
        while (true) {
            uint64_t size = ChunkSize(ReadFramingLine(session, control));
            // The chunk of size 0 is the last one. The body counts as complete once the empty line
            // after it has been read, so a connection lost among the trailers still fails.
            if (size == 0) {
                while (!ReadFramingLine(session, control).empty()) {
                }  // trailers, up to the empty line
                return;
            }
            while (size > 0) {
                const size_t passed = pass(size);
                if (passed == 0)
                    throw LoadFailure{ERR_INCOMPLETE_CHUNKED_ENCODING};
                size -= passed;
            }
            // Each chunk's data is followed by a line end of its own, read here as an empty line.
            // Anything else means that the size and the data disagree.
            if (!ReadFramingLine(session, control).empty())
                throw LoadFailure{ERR_INVALID_RESPONSE};
        }
    }
    if (response.hasContentLength()) {
        const int64_t length = response.getContentLength64();
        if (length < 0)
            throw LoadFailure{ERR_INVALID_RESPONSE};
        uint64_t remaining = static_cast<uint64_t>(length);
        // A length of 100000 is asked for as 65536 bytes and then 34464 if the reads come back
        // full; shorter reads just take more turns. A length of 0 delivers nothing and succeeds.
        while (remaining > 0) {
            const size_t passed = pass(remaining);
            if (passed == 0)
                throw LoadFailure{ERR_CONTENT_LENGTH_MISMATCH};
            remaining -= passed;
        }
        return;
    }
    // Without chunks or a length the end of the connection is the end of the body, so there is no
    // size to compare with.
    while (pass(kPiece) > 0) {
    }
}

// Other 3xx statuses, such as 300 and 304, are not followed; LoadOrThrow treats their answer as
// the page.
bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Each turn of the loop is one exchange with three ways out: a redirect changes the URI, an
// answered challenge adds credentials, and anything else is the final answer. The redirect and try
// counters live outside the loop and cover the whole load.
LoadResult LoadOrThrow(const LoadRequest& request, LoadControl& control) {
    Poco::URI uri;
    try {
        uri = Poco::URI(request.url);
    } catch (const Poco::Exception&) {
        throw LoadFailure{ERR_INVALID_URL};
    }
    if (!IsHttpScheme(uri.getScheme()) || uri.getHost().empty())
        throw LoadFailure{ERR_INVALID_URL};

    std::optional<Credentials> serverCredentials;
    // A copy, because the exchange that brought the challenge is gone by the time the next Send
    // needs it.
    Poco::Net::HTTPResponse serverChallenge;
    bool haveChallenge = false;
    std::optional<Credentials> proxyCredentials;
    int redirects = 0;
    int serverTries = 0;
    int proxyTries = 0;
    while (true) {
        Exchange exchange = Send(uri, request, control, serverCredentials,
                                 haveChallenge ? &serverChallenge : nullptr, proxyCredentials);
        // Declared after the exchange and therefore destroyed before it: the control forgets the
        // descriptor first, and then the session closes the connection. Swapping the two
        // declarations would break that order.
        DetachOnExit detach(control);
        if (!request.onData)
            control.Detach();  // the page's body is read: only a download's stays open
        if (IsRedirect(exchange.status) && !exchange.location.empty()) {
            // Twenty redirects are followed; the twenty-first ends the load. A redirect status
            // without a Location does not get here and is shown as a page.
            if (++redirects > kMaxRedirects)
                throw LoadFailure{ERR_TOO_MANY_REDIRECTS};
            Poco::URI next;
            try {
                // Resolves a relative Location against the current URI; an absolute one replaces
                // it.
                next = Poco::URI(uri, exchange.location);
            } catch (const Poco::Exception&) {
                throw LoadFailure{ERR_INVALID_RESPONSE};
            }
            if (!IsHttpScheme(next.getScheme()) || next.getHost().empty())
                throw LoadFailure{ERR_UNSAFE_REDIRECT};
            // Credentials belong to the server that asked for them.
            if (next.getHost() != uri.getHost() || next.getPort() != uri.getPort()) {
                serverCredentials.reset();
                haveChallenge = false;
            }
            uri = next;
            control.Detach();
            continue;
        }
        // For HTTPS the proxy's challenges are settled in OpenTunnel, so a 407 arriving through
        // the tunnel comes from the site and is treated as its page.
        const bool proxyAsks = exchange.status == 407 && request.proxy.Enabled() && uri.getScheme() == "http";
        const bool serverAsks = exchange.status == 401;
        // With three answers already given, a further 401 or 407 falls through, and the server's
        // own error page becomes the result.
        if ((proxyAsks && proxyTries < kMaxAuthTries) || (serverAsks && serverTries < kMaxAuthTries)) {
            if (request.askCredentials) {
                // The client may take long to answer, and this connection is not used again if it
                // does; an abort meanwhile has to end the wait, not the socket.
                control.Detach();
                Challenge challenge =
                    proxyAsks ? ChallengeOf(exchange.response, true, request.proxy.host, request.proxy.port)
                              : ChallengeOf(exchange.response, false, uri.getHost(), uri.getPort());
                std::optional<Credentials> answer = request.askCredentials(challenge);
                ThrowIfAborted(control);
                if (answer) {
                    if (proxyAsks) {
                        ++proxyTries;
                        proxyCredentials = answer;
                    } else {
                        ++serverTries;
                        serverCredentials = answer;
                        serverChallenge = exchange.response;
                        haveChallenge = true;
                    }
                    continue;
                }
            }
        }
        // Any other answer (a refused challenge included) is the page.
        if (request.onData) {
            ResponseHead head;
            head.finalUrl = uri.toString();
            head.status = exchange.status;
            head.contentType = exchange.contentType;
            head.contentDisposition = exchange.response.get("Content-Disposition", "");
            if (exchange.response.hasContentLength())
                head.contentLength = exchange.response.getContentLength64();
            // Called once per load at most, before the first onData. A streamed request without
            // onHead ends as aborted, just as if the head had been declined.
            if (!request.onHead || !request.onHead(head))
                throw LoadFailure{ERR_ABORTED};
            StreamBody(*exchange.session, exchange.response, request, control);
        }
        LoadResult result;
        result.finalUrl = uri.toString();
        result.status = exchange.status;
        result.contentType = exchange.contentType;
        result.body = std::move(exchange.body);
        return result;
    }
}

}  // namespace

void LoadControl::Abort() {
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        aborted_ = true;
        // Shutdown wakes the blocked thread but leaves the descriptor open, since the loader's
        // socket object owns and closes it. Holding the lock keeps Detach from running between the
        // test and the call.
        if (socket_ >= 0)
            ::shutdown(socket_, SHUT_RDWR);
        changed_.notify_all();
        // Taking the listener out makes a second Abort find none. It is called after the lock is
        // released, so it may use this control itself.
        listener.swap(abortListener_);
    }
    if (listener)
        listener();
}

void LoadControl::OnAbort(std::function<void()> listener) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!aborted_) {
            abortListener_ = std::move(listener);
            return;
        }
    }
    // The abort came first, so the caller's own thread runs the listener. Deciding under the lock
    // ensures that either Abort finds the stored listener or this call runs it, with no gap
    // between.
    listener();
}

bool LoadControl::Aborted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_;
}

void LoadControl::Attach(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    socket_ = socket;
    // Covers an Abort that ran while no connection was attached and so had nothing to shut down.
    if (aborted_)
        ::shutdown(socket_, SHUT_RDWR);
}

void LoadControl::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    socket_ = -1;
}

// Raising the serial makes answers to earlier questions stale, so a client that replies late
// cannot settle the new one.
uint64_t LoadControl::Ask() {
    std::lock_guard<std::mutex> lock(mutex_);
    answered_ = false;
    answer_.reset();
    return ++serial_;
}

void LoadControl::Answer(uint64_t serial, std::optional<Credentials> credentials) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first answer wins: repeated ones and those for an old serial are dropped. An empty
    // answer still settles the question, as a refusal.
    if (serial != serial_ || answered_)
        return;
    answered_ = true;
    answer_ = std::move(credentials);
    changed_.notify_all();
}

std::optional<Credentials> LoadControl::Await(uint64_t serial) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping, so an answer or abort that came before this call is
    // not missed. An abort wins even when an answer is there.
    changed_.wait(lock, [&] { return aborted_ || (serial == serial_ && answered_); });
    if (aborted_)
        return std::nullopt;
    return answer_;
}

// The handlers go from specific to general: the reset, message and SSL exceptions all derive from
// Poco::Exception, and certificate validation from SSLException. Moving a general one up would
// hide the precise codes.
LoadResult Load(const LoadRequest& request, LoadControl& control) {
    LoadResult result;
    try {
        return LoadOrThrow(request, control);
    } catch (const LoadFailure& failure) {
        result.error = failure.error;
    } catch (const Poco::TimeoutException&) {
        result.error = ERR_TIMED_OUT;
    } catch (const Poco::Net::ConnectionResetException&) {
        result.error = ERR_CONNECTION_RESET;
    } catch (const Poco::Net::NoMessageException&) {
        result.error = ERR_EMPTY_RESPONSE;
    } catch (const Poco::Net::MessageException&) {
        result.error = ERR_INVALID_RESPONSE;
    } catch (const Poco::Net::CertificateValidationException& error) {
        result.error = CertificateError(error.displayText());
    } catch (const Poco::Net::SSLException&) {
        result.error = ERR_SSL_PROTOCOL_ERROR;
    } catch (const Poco::Exception& error) {
        Log(LOGSEVERITY_WARNING, "load failed: " + error.displayText());
        result.error = ERR_FAILED;
    } catch (const std::exception& error) {
        Log(LOGSEVERITY_WARNING, std::string("load failed: ") + error.what());
        result.error = ERR_FAILED;
    }
    // A broken connection can surface as nearly any of the errors above, so for a failed load the
    // control has the last word. A load that succeeded has already returned and keeps its result.
    if (control.Aborted())
        result.error = ERR_ABORTED;
    control.Detach();
    return result;
}

std::string ErrorText(cef_errorcode_t error) {
    static const std::pair<cef_errorcode_t, const char*> kNames[] = {
        {ERR_FAILED, "FAILED"},
        {ERR_ABORTED, "ABORTED"},
        {ERR_INVALID_ARGUMENT, "INVALID_ARGUMENT"},
        {ERR_TIMED_OUT, "TIMED_OUT"},
        {ERR_FILE_TOO_BIG, "FILE_TOO_BIG"},
        {ERR_BLOCKED_BY_CLIENT, "BLOCKED_BY_CLIENT"},
        {ERR_CONNECTION_CLOSED, "CONNECTION_CLOSED"},
        {ERR_CONNECTION_RESET, "CONNECTION_RESET"},
        {ERR_CONNECTION_REFUSED, "CONNECTION_REFUSED"},
        {ERR_CONNECTION_ABORTED, "CONNECTION_ABORTED"},
        {ERR_CONNECTION_FAILED, "CONNECTION_FAILED"},
        {ERR_NAME_NOT_RESOLVED, "NAME_NOT_RESOLVED"},
        {ERR_SSL_PROTOCOL_ERROR, "SSL_PROTOCOL_ERROR"},
        {ERR_ADDRESS_UNREACHABLE, "ADDRESS_UNREACHABLE"},
        {ERR_TUNNEL_CONNECTION_FAILED, "TUNNEL_CONNECTION_FAILED"},
        {ERR_CONNECTION_TIMED_OUT, "CONNECTION_TIMED_OUT"},
        {ERR_PROXY_CONNECTION_FAILED, "PROXY_CONNECTION_FAILED"},
        {ERR_CERT_COMMON_NAME_INVALID, "CERT_COMMON_NAME_INVALID"},
        {ERR_CERT_DATE_INVALID, "CERT_DATE_INVALID"},
        {ERR_CERT_AUTHORITY_INVALID, "CERT_AUTHORITY_INVALID"},
        {ERR_CERT_INVALID, "CERT_INVALID"},
        {ERR_INVALID_URL, "INVALID_URL"},
        {ERR_DISALLOWED_URL_SCHEME, "DISALLOWED_URL_SCHEME"},
        {ERR_UNKNOWN_URL_SCHEME, "UNKNOWN_URL_SCHEME"},
        {ERR_TOO_MANY_REDIRECTS, "TOO_MANY_REDIRECTS"},
        {ERR_UNSAFE_REDIRECT, "UNSAFE_REDIRECT"},
        {ERR_INVALID_RESPONSE, "INVALID_RESPONSE"},
        {ERR_EMPTY_RESPONSE, "EMPTY_RESPONSE"},
        {ERR_RESPONSE_HEADERS_TOO_BIG, "RESPONSE_HEADERS_TOO_BIG"},
        {ERR_CONTENT_LENGTH_MISMATCH, "CONTENT_LENGTH_MISMATCH"},
        {ERR_INCOMPLETE_CHUNKED_ENCODING, "INCOMPLETE_CHUNKED_ENCODING"},
    };
    // A code without a row, ERR_NONE included, gets the text of ERR_FAILED, so an error code newly
    // used in this file needs a row here.
    for (const auto& [code, name] : kNames)
        if (code == error)
            return std::string("net::ERR_") + name;
    return "net::ERR_FAILED";
}

Network::~Network() {
    StopAll();
}

// After the prefix and trailing slashes are removed, "gate:3128" gives host "gate" and port 3128,
// while "gate" and "gate:" give port 80. "gate:0", "gate:70000" and "gate:x" are logged and mean a
// direct connection, as does an empty value.
void Network::Configure(const CefCommandLine& commandLine) {
    ProxyServer proxy;
    if (!commandLine.HasSwitch("no-proxy-server") && commandLine.HasSwitch("proxy-server")) {
        std::string value = commandLine.GetSwitchValue("proxy-server").ToString();
        if (value.rfind("http://", 0) == 0)
            value.erase(0, 7);
        while (!value.empty() && value.back() == '/')
            value.pop_back();
        const size_t colon = value.rfind(':');
        proxy.host = value.substr(0, colon);
        proxy.port = 80;
        if (colon != std::string::npos && colon + 1 < value.size()) {
            const std::string port = value.substr(colon + 1);
            // At most five digits reach stol, so it can neither throw on text nor overflow; 0
            // stands for an unusable port.
            const bool digits = port.size() <= 5 && std::all_of(port.begin(), port.end(), ::isdigit);
            const long number = digits ? std::stol(port) : 0;
            if (number <= 0 || number > 65535) {
                Log(LOGSEVERITY_ERROR, "proxy-server has no usable port; connecting directly");
                proxy = ProxyServer();
            } else {
                proxy.port = static_cast<uint16_t>(number);
            }
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    proxy_ = proxy;
    // Lets Start run loads again after an earlier StopAll.
    stopped_ = false;
}

ProxyServer Network::Proxy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return proxy_;
}

void Network::Start(std::shared_ptr<LoadControl> control, std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Finished threads are collected whenever a new load starts, so the list does not grow with
    // every load made.
    ReapLocked();
    if (stopped_) {
        // The work will not run, so the abort is how a listener of this control learns of it. That
        // listener runs while this lock is held and must not call back into Network.
        control->Abort();
        return;
    }
    // Shared by the thread and its list entry, because the entry moves about in the vector while
    // the thread runs.
    auto done = std::make_shared<std::atomic<bool>>(false);
    Loader loader;
    loader.control = control;
    loader.done = done;
    loader.thread = std::thread([work = std::move(work), done] {
        try {
            // An exception that left the thread's function would terminate the process.
            work();
        } catch (...) {
            Log(LOGSEVERITY_ERROR, "a load failed unexpectedly");
        }
        // Set as the last step, so a join by ReapLocked has next to nothing to wait for.
        done->store(true);
    });
    loaders_.push_back(std::move(loader));
}

void Network::StopAll() {
    std::vector<Loader> loaders;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        // The entries are taken out so that the joins happen without the lock; a load that calls
        // Proxy or Start while it winds down would otherwise block against this thread forever.
        loaders.swap(loaders_);
    }
    // All loads are aborted before the first join, so they wind down side by side. This must not
    // run on a loader thread, which cannot join itself. A second call, such as the destructor's,
    // finds an empty list.
    for (Loader& loader : loaders)
        loader.control->Abort();
    for (Loader& loader : loaders)
        loader.thread.join();
}

// The caller holds mutex_. Entries still running are moved to the front and kept; a load that
// calls Start from its own thread is among them, since its flag is not set yet, so it does not
// join itself.
void Network::ReapLocked() {
    auto finished =
        std::partition(loaders_.begin(), loaders_.end(), [](const Loader& l) { return !l.done->load(); });
    // Joining has to come before the erase, as destroying a joinable std::thread terminates the
    // process.
    for (auto it = finished; it != loaders_.end(); ++it)
        it->thread.join();
    loaders_.erase(finished, loaders_.end());
}

}  // namespace cef::detail
