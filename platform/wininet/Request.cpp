/*
 * Drives one HTTP exchange through the phases Opened, Uploading and Responded. Send goes from
 * Opened to Responded in one operation, while SendHead, Write and End do it in steps; Query and
 * Read need Responded. Blocking work goes through StartLocked, which sets busy_ and queues a job
 * for Run on a worker; Run clears busy_, stores the next phase and delivers the completion. mutex_
 * guards this state, and while busy_ is set the worker alone uses exchange_ and uploaded_, without
 * the lock.
 */
#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>

#include "winbase/Utf8.h"
#include "winbase/WinBase.h"
#include "wininet/InternetObjects.h"

namespace wininet {

namespace {

// The result is FALSE in every case, so a caller can set the error and leave in one statement.
// StartLocked uses it for ERROR_IO_PENDING too, which means started rather than failed.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Control characters, spaces, non-ASCII bytes and separators are refused. The range test comes
// first because strchr would also match a zero byte, at the terminator of its list.
bool IsToken(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return c > 32 && c < 127 && !std::strchr("()<>@,;:\\\"/[]?={}", c);
    });
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What WinINet reports for a failed network step.
DWORD ErrorOf(const Poco::Exception& error, bool responded) {
    // The order matters: the DNS, connection, SSL and message exceptions derive from IOException
    // through NetException, so the general IOException test has to come after them.
    if (dynamic_cast<const Poco::TimeoutException*>(&error))
        return ERROR_INTERNET_TIMEOUT;
    if (dynamic_cast<const Poco::Net::DNSException*>(&error))
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    if (dynamic_cast<const Poco::Net::ConnectionRefusedException*>(&error))
        return ERROR_INTERNET_CANNOT_CONNECT;
    if (dynamic_cast<const Poco::Net::ConnectionAbortedException*>(&error))
        return ERROR_INTERNET_CONNECTION_ABORTED;
    // If a response had already arrived when the operation began, the handshake is long past, so a
    // TLS failure is reported as a broken connection and not as a bad certificate.
    if (dynamic_cast<const Poco::Net::SSLException*>(&error))
        return responded ? ERROR_INTERNET_CONNECTION_RESET : ERROR_INTERNET_SEC_CERT_ERRORS;
    if (dynamic_cast<const Poco::Net::MessageException*>(&error) ||
        dynamic_cast<const Poco::Net::NoMessageException*>(&error))
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    if (dynamic_cast<const Poco::IOException*>(&error))
        return ERROR_INTERNET_CONNECTION_RESET;
    return ERROR_INTERNET_INTERNAL_ERROR;
}

}  // namespace

// Callback, options and TLS context are taken from the session here, so later changes to the
// session reach only requests opened after them.
Request::Request(std::shared_ptr<Connection> connection, std::string verb, std::string target, bool secure,
                 DWORD_PTR context)
    : InternetObject(Kind::Request),
      connection_(std::move(connection)),
      verb_(std::move(verb)),
      target_(std::move(target)),
      context_(context),
      callback_(connection_->session()->callback()),
      workers_(connection_->session()->workers()) {
    const Session& session = *connection_->session();
    SessionOptions options = session.options();
    settings_.host = connection_->host();
    settings_.port = connection_->port() != 0
                         ? connection_->port()
                         : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    settings_.secure = secure;
    settings_.tls = session.tls();
    settings_.useEnvironmentProxy = session.useEnvironmentProxy();
    // The option is in milliseconds and Timespan counts microseconds, so 30000 becomes 30000000.
    // The cast widens to 64 bits before the multiplication, which would overflow a DWORD from
    // 4294968 on.
    settings_.connectTimeout =
        Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(options.connectTimeout) * 1000);
    settings_.sendTimeout = Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(options.sendTimeout) * 1000);
    settings_.receiveTimeout =
        Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(options.receiveTimeout) * 1000);
    settings_.connectRetries = options.connectRetries;
    settings_.connectBackoff =
        Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(options.connectBackoff) * 1000);
    headers_.emplace_back("User-Agent", session.agent());
}

BOOL Request::AddHeaders(const std::string& text, DWORD modifiers) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (phase_ != Phase::Opened || busy_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // Lines are parsed into a separate list first, so one malformed line refuses the whole call
    // and leaves headers_ as it was.
    std::vector<std::pair<std::string, std::string>> parsed;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (Trimmed(line).empty())
            continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos || !IsToken(line.substr(0, colon)))
            return Fail(ERROR_HTTP_INVALID_HEADER);
        parsed.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
    }
    bool replace = (modifiers & HTTP_ADDREQ_FLAG_REPLACE) != 0;
    // With neither flag a header is added, and ADD alone appends a second entry beside an equal
    // name. REPLACE without ADD changes only a header that exists, and REPLACE with an empty value
    // removes it.
    bool add = (modifiers & HTTP_ADDREQ_FLAG_ADD) != 0 || !replace;
    for (auto& header : parsed) {
        const std::string& name = header.first;
        std::string& value = header.second;
        auto existing = std::find_if(headers_.begin(), headers_.end(),
                                     [&](const auto& kept) { return SameName(kept.first, name); });
        if (existing != headers_.end() && replace) {
            if (value.empty())
                headers_.erase(existing);
            else
                existing->second = value;
        } else if (add && !value.empty()) {
            headers_.emplace_back(name, value);
        }
    }
    return TRUE;
}

Poco::Net::HTTPRequest Request::Head(std::optional<DWORD> contentLength) const {
    Poco::Net::HTTPRequest head(verb_, target_, Poco::Net::HTTPMessage::HTTP_1_1);
    for (const auto& [name, value] : headers_)
        head.add(name, value);
    if (contentLength)
        head.setContentLength(*contentLength);
    return head;
}

BOOL Request::Send(std::string body) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (phase_ != Phase::Opened || busy_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    std::optional<DWORD> length;
    // An empty GET carries no Content-Length, but an empty POST or PUT states a length of 0, so
    // that the server knows no body follows.
    if (!body.empty() || verb_ == "POST" || verb_ == "PUT")
        length = static_cast<DWORD>(body.size());
    auto head = std::make_shared<Poco::Net::HTTPRequest>(Head(length));
    exchange_ = std::make_unique<HttpExchange>(settings_, cancellation_);
    // Capturing this is enough because the job that StartLocked queues holds a shared_ptr to the
    // request. The body is moved into the operation and lives as long as it does.
    return StartLocked(lock, [this, head, body = std::move(body)] {
        exchange_->SendHead(*head);
        if (!body.empty())
            exchange_->WriteBody(body.data(), body.size());
        Inform(INTERNET_STATUS_REQUEST_SENT);
        exchange_->ReceiveResponse();
        Inform(INTERNET_STATUS_RESPONSE_RECEIVED);
        return Phase::Responded;
    });
}

BOOL Request::SendHead(DWORD bodyLength) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (phase_ != Phase::Opened || busy_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    auto head = std::make_shared<Poco::Net::HTTPRequest>(Head(bodyLength));
    exchange_ = std::make_unique<HttpExchange>(settings_, cancellation_);
    announced_ = bodyLength;
    uploaded_ = 0;
    return StartLocked(lock, [this, head] {
        exchange_->SendHead(*head);
        return Phase::Uploading;
    });
}

BOOL Request::Write(const void* data, DWORD length, DWORD* written) {
    std::unique_lock<std::mutex> lock(mutex_);
    // uploaded_ never exceeds announced_, so the subtraction cannot wrap: with 100 announced and
    // 60 written, 40 is accepted and 41 refused. busy_ is tested first because a running write
    // changes uploaded_ on the worker without the lock.
    if (phase_ != Phase::Uploading || busy_ || length > announced_ - uploaded_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (!data && length != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    // The bytes are not copied: data and written must stay valid until REQUEST_COMPLETE.
    return StartLocked(lock, [this, data, length, written] {
        exchange_->WriteBody(static_cast<const char*>(data), length);
        uploaded_ += length;
        if (written)
            *written = length;
        return Phase::Uploading;
    });
}

BOOL Request::End() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (phase_ != Phase::Uploading || busy_ || uploaded_ != announced_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return StartLocked(lock, [this] {
        Inform(INTERNET_STATUS_REQUEST_SENT);
        exchange_->ReceiveResponse();
        Inform(INTERNET_STATUS_RESPONSE_RECEIVED);
        return Phase::Responded;
    });
}

BOOL Request::Query(DWORD infoLevel, LPVOID buffer, DWORD* length, DWORD* index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (phase_ != Phase::Responded || busy_ || !exchange_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (!length)
        return Fail(ERROR_INVALID_PARAMETER);
    const Poco::Net::HTTPResponse& response = exchange_->Response();
    std::optional<std::string> text;
    switch (infoLevel & 0xFFFF) {
        case HTTP_QUERY_STATUS_CODE:
            text = std::to_string(static_cast<int>(response.getStatus()));
            break;
        case HTTP_QUERY_CONTENT_LENGTH:
            if (response.has(Poco::Net::HTTPMessage::CONTENT_LENGTH) &&
                !response.getChunkedTransferEncoding())
                text = Trimmed(response.get(Poco::Net::HTTPMessage::CONTENT_LENGTH));
            break;
        case HTTP_QUERY_CONTENT_TYPE:
            if (response.has(Poco::Net::HTTPMessage::CONTENT_TYPE))
                text = response.get(Poco::Net::HTTPMessage::CONTENT_TYPE);
            break;
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!text)
        return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    if (index)
        *index = 0;
    if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
        // At most ten digits reach stoull, so it cannot overflow; the last test then refuses
        // ten-digit values above 4294967295, such as 4294967296.
        if (text->empty() || text->size() > 10 ||
            text->find_first_not_of("0123456789") != std::string::npos || std::stoull(*text) > 0xFFFFFFFFull)
            return Fail(ERROR_HTTP_INVALID_HEADER);
        if (!buffer || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        *static_cast<DWORD*>(buffer) = static_cast<DWORD>(std::stoull(*text));
        *length = sizeof(DWORD);
        return TRUE;
    }
    std::wstring wide = winbase::Utf8ToWide(*text);
    // The buffer must hold the text and its terminator, counted in bytes, while success reports
    // the bytes without the terminator: for text/html with a 4-byte wchar_t, 40 and 36.
    DWORD needed = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
    if (!buffer || *length < needed) {
        *length = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::wmemcpy(static_cast<wchar_t*>(buffer), wide.c_str(), wide.size() + 1);
    *length = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    return TRUE;
}

BOOL Request::Read(INTERNET_BUFFERSA* buffers) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!buffers || (!buffers->lpvBuffer && buffers->dwBufferLength != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (phase_ != Phase::Responded || busy_ || !exchange_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    char* out = static_cast<char*>(buffers->lpvBuffer);
    size_t capacity = buffers->dwBufferLength;
    // What the transfer has already buffered (or the end) completes at once.
    if (exchange_->AtEnd() || capacity == 0) {
        buffers->dwBufferLength = 0;
        return TRUE;
    }
    // This path and the one above return TRUE and deliver no REQUEST_COMPLETE, so a caller must
    // not wait for one after TRUE.
    if (size_t taken = exchange_->ReadBuffered(out, capacity)) {
        buffers->dwBufferLength = static_cast<DWORD>(taken);
        return TRUE;
    }
    // The worker fills the caller's buffer and writes the count into the caller's structure, so
    // both must stay valid until the completion.
    return StartLocked(lock, [this, buffers, out, capacity] {
        buffers->dwBufferLength = static_cast<DWORD>(exchange_->ReadSome(out, capacity));
        return Phase::Responded;
    });
}

void Request::Close() {
    std::unique_ptr<HttpExchange> idle;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        // A running operation still uses exchange_, so Run destroys it when that operation ends.
        // Close does not wait for this, and the completion may come after it has returned.
        if (!busy_)
            idle = std::move(exchange_);
    }
    cancellation_->Cancel();
    idle.reset();  // closes an idle connection outside the lock
}

// Used when the session closes: it cancels the work and bars new operations but leaves exchange_
// in place for Close or the destructor.
void Request::Abort() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        aborted_ = true;
    }
    cancellation_->Cancel();
}

// The unnamed lock parameter makes the caller show that it holds mutex_. Run needs the same mutex
// first, so no completion can arrive before ERROR_IO_PENDING is set, though one may arrive before
// the API call has returned.
BOOL Request::StartLocked(std::unique_lock<std::mutex>&, Operation operation) {
    if (aborted_ || closed_)
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    busy_ = true;
    // self keeps the request alive until the job is done, even if its handle is closed meanwhile.
    bool queued = workers_->Run(
        [self = shared_from_this(), operation = std::move(operation)] { self->Run(operation); });
    if (!queued) {
        busy_ = false;
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    }
    return Fail(ERROR_IO_PENDING);
}

// On a worker: the operation, then exactly one REQUEST_COMPLETE. A request closed while the
// operation ran completes as cancelled, whatever the operation's own outcome.
void Request::Run(const Operation& operation) {
    DWORD error = ERROR_SUCCESS;
    Phase next = Phase::Opened;
    bool responded = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        responded = phase_ == Phase::Responded;
    }
    try {
        next = operation();
    } catch (const CancelledException&) {
        error = ERROR_INTERNET_OPERATION_CANCELLED;
    } catch (const Poco::Exception& failure) {
        error = ErrorOf(failure, responded);
    } catch (const std::exception&) {
        error = ERROR_INTERNET_INTERNAL_ERROR;
    }
    std::unique_ptr<HttpExchange> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the completion is delivered, so that the callback can start the next
        // operation from inside.
        busy_ = false;
        if (closed_ || aborted_)
            error = ERROR_INTERNET_OPERATION_CANCELLED;
        if (closed_)
            finished = std::move(exchange_);
        else if (error == ERROR_SUCCESS)
            phase_ = next;
    }
    finished.reset();
    INTERNET_ASYNC_RESULT result{error == ERROR_SUCCESS ? static_cast<DWORD_PTR>(TRUE) : 0, error};
    Deliver(INTERNET_STATUS_REQUEST_COMPLETE, &result, sizeof(result));
}

// Progress reports stop once the request is closed or aborted; only REQUEST_COMPLETE still comes.
// The lock is released before Deliver because the callback may call back into this request, and
// mutex_ is not recursive.
void Request::Inform(DWORD status) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_ || aborted_)
            return;
    }
    Deliver(status, nullptr, 0);
}

void Request::Deliver(DWORD status, LPVOID information, DWORD length) {
    if (!callback_)
        return;
    // An exception that left a worker thread would end the process.
    try {
        callback_(handle(), context_, status, information, length);
    } catch (...) {
        OutputDebugStringA("wininet: a status callback threw; the exception was dropped\n");
    }
}

}  // namespace wininet
