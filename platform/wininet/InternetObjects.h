#pragma once
// The objects behind WinINet handles: a session (options, status callback, verifying TLS
// context, worker threads), connections (a host and port) and HTTP requests, which run
// their network operations asynchronously on the session's workers. Handles map to
// objects through a process-wide table; a closed handle is invalid at once and its value
// is never used again.

#include <Poco/Net/Context.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wininet/Cancellation.h"
#include "wininet/HttpExchange.h"
#include "wininet/IoWorkers.h"
#include "wininet/WinINet.h"

namespace wininet {

struct SessionOptions {
    DWORD connectTimeout = 60000;
    DWORD connectRetries = 5;
    DWORD connectBackoff = 0;
    DWORD sendTimeout = 60000;
    DWORD receiveTimeout = 60000;
};

class InternetObject {
public:
    enum class Kind { Session, Connection, Request };
    explicit InternetObject(Kind kind) : kind_(kind) {}
    virtual ~InternetObject() = default;
    Kind kind() const { return kind_; }
    HINTERNET handle() const { return handle_; }
    void set_handle(HINTERNET handle) { handle_ = handle; }

private:
    const Kind kind_;
    HINTERNET handle_ = nullptr;
};

class Request;

class Session : public InternetObject {
public:
    Session(std::string agent, bool useEnvironmentProxy, Poco::Net::Context::Ptr tls);

    const std::string& agent() const { return agent_; }
    bool useEnvironmentProxy() const { return useEnvironmentProxy_; }
    const std::shared_ptr<IoWorkers>& workers() const { return workers_; }

    INTERNET_STATUS_CALLBACK SetCallback(INTERNET_STATUS_CALLBACK callback);
    INTERNET_STATUS_CALLBACK callback() const;
    BOOL SetOption(DWORD option, LPVOID buffer, DWORD length);
    SessionOptions options() const;
    Poco::Net::Context::Ptr tls() const;

    void Track(const std::shared_ptr<Request>& request);
    // Cancels every request still running and joins the workers.
    void Close();

private:
    const std::string agent_;
    const bool useEnvironmentProxy_;
    const std::shared_ptr<IoWorkers> workers_ = std::make_shared<IoWorkers>();
    mutable std::mutex mutex_;
    INTERNET_STATUS_CALLBACK callback_ = nullptr;
    SessionOptions options_;
    Poco::Net::Context::Ptr tls_;
    std::vector<std::weak_ptr<Request>> requests_;
};

class Connection : public InternetObject {
public:
    Connection(std::shared_ptr<Session> session, std::string host, INTERNET_PORT port)
        : InternetObject(Kind::Connection),
          session_(std::move(session)),
          host_(std::move(host)),
          port_(port) {}

    const std::shared_ptr<Session>& session() const { return session_; }
    const std::string& host() const { return host_; }
    INTERNET_PORT port() const { return port_; }

private:
    const std::shared_ptr<Session> session_;
    const std::string host_;
    const INTERNET_PORT port_;
};

class Request : public InternetObject, public std::enable_shared_from_this<Request> {
public:
    Request(std::shared_ptr<Connection> connection, std::string verb, std::string target, bool secure,
            DWORD_PTR context);

    BOOL AddHeaders(const std::string& text, DWORD modifiers);
    BOOL Send(std::string body);
    BOOL SendHead(DWORD bodyLength);
    BOOL Write(const void* data, DWORD length, DWORD* written);
    BOOL End();
    BOOL Query(DWORD infoLevel, LPVOID buffer, DWORD* length, DWORD* index);
    BOOL Read(INTERNET_BUFFERSA* buffers);

    // InternetCloseHandle: cancels a pending operation; its completion follows on the worker.
    void Close();
    // The session's close: cancels as Close does, and refuses further operations.
    void Abort();

private:
    enum class Phase { Opened, Uploading, Responded };
    using Operation = std::function<Phase()>;

    BOOL StartLocked(std::unique_lock<std::mutex>& lock, Operation operation);
    void Run(const Operation& operation);
    void Deliver(DWORD status, LPVOID information, DWORD length);
    void Inform(DWORD status);
    Poco::Net::HTTPRequest Head(std::optional<DWORD> contentLength) const;

    const std::shared_ptr<Connection> connection_;
    const std::string verb_;
    const std::string target_;
    const DWORD_PTR context_;
    const INTERNET_STATUS_CALLBACK callback_;
    const std::shared_ptr<IoWorkers> workers_;
    const std::shared_ptr<Cancellation> cancellation_ = std::make_shared<Cancellation>();
    ExchangeSettings settings_;

    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> headers_;
    Phase phase_ = Phase::Opened;
    bool busy_ = false;
    bool closed_ = false;
    bool aborted_ = false;
    // Touched only by the operation in flight while busy_, else under mutex_.
    std::unique_ptr<HttpExchange> exchange_;
    DWORD announced_ = 0;
    DWORD uploaded_ = 0;
};

// The handle table.
HINTERNET Register(const std::shared_ptr<InternetObject>& object);
std::shared_ptr<InternetObject> Lookup(HINTERNET handle);
std::shared_ptr<InternetObject> Unregister(HINTERNET handle);

template <typename Object>
std::shared_ptr<Object> LookupAs(HINTERNET handle, InternetObject::Kind kind) {
    std::shared_ptr<InternetObject> object = Lookup(handle);
    if (!object || object->kind() != kind)
        return nullptr;
    return std::static_pointer_cast<Object>(object);
}

}  // namespace wininet
