#pragma once
// One HTTP exchange over its own connection, on Poco: connect (with the session's retries
// and back-off), send the head and body, receive the response, read the body. Every call
// blocks, may throw Poco::Exception, and is interrupted by the request's Cancellation.
// Used by one thread at a time.

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Timespan.h>

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "wininet/Cancellation.h"

namespace wininet {

struct ExchangeSettings {
    std::string host;
    Poco::UInt16 port = 0;
    bool secure = false;
    bool useEnvironmentProxy = true;
    Poco::Net::Context::Ptr tls;  // required when secure
    Poco::Timespan connectTimeout;
    Poco::Timespan sendTimeout;
    Poco::Timespan receiveTimeout;
    unsigned connectRetries = 0;
    Poco::Timespan connectBackoff;
};

// Thrown when the cancellation was tripped.
class CancelledException : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

class HttpExchange {
public:
    HttpExchange(const ExchangeSettings& settings, std::shared_ptr<Cancellation> cancellation);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // Connects and sends the head; a body announced by the request follows through WriteBody.
    void SendHead(Poco::Net::HTTPRequest& request);
    void WriteBody(const char* data, size_t length);
    void ReceiveResponse();

    bool Responded() const { return content_ != nullptr; }
    const Poco::Net::HTTPResponse& Response() const { return response_; }

    // Body bytes already buffered, without waiting; 0 when none.
    size_t ReadBuffered(char* out, size_t capacity);
    // Waits for at least one byte; 0 at the end of the body.
    size_t ReadSome(char* out, size_t capacity);
    bool AtEnd() const { return atEnd_; }

    // The network exception behind a failed stream operation, if Poco kept one.
    const Poco::Exception* NetworkException() const;

private:
    const ExchangeSettings settings_;  // the session keeps a reference
    std::shared_ptr<Cancellation> cancellation_;
    std::unique_ptr<Poco::Net::HTTPClientSession> session_;
    std::ostream* body_ = nullptr;
    std::istream* content_ = nullptr;
    Poco::Net::HTTPResponse response_;
    bool atEnd_ = false;
};

}  // namespace wininet
