#pragma once
// The runtime's network: one HTTP(S) GET per load, on a loader thread of its own, through
// the proxy the command line names ("proxy-server"; direct with "no-proxy-server" or without
// either). HTTPS verifies the server's chain and host name with the process's TLS client
// context (the one the client installs as the TLS library's default); without a verifying
// context every HTTPS load fails. Redirects are followed (at most 20, only to http and
// https); authentication challenges are put to the client and the load waits for the answer.
// A load can be aborted at any moment from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cef/CommandLine.h"
#include "cef/Types.h"

namespace cef::detail {

struct ProxyServer {
    std::string host;
    uint16_t port = 0;
    bool Enabled() const { return !host.empty(); }
};

struct Credentials {
    std::string user;
    std::string password;
};

struct Challenge {
    bool proxy = false;
    std::string host;
    int port = 0;
    std::string realm;
    std::string scheme;  // lower case: "basic", "digest"
};

// What a load and the thread that aborts it share.
class LoadControl {
public:
    void Abort();
    bool Aborted() const;
    // Called (once, on the aborting thread, without the control's lock) when the load is
    // aborted, so that a wait of the load's own can end too; at once when it already was.
    void OnAbort(std::function<void()> listener);
    // The connection in use; Abort shuts it down, which wakes a blocked read or write.
    void Attach(int socket);
    void Detach();

    // One authentication question at a time: Ask returns its serial, Answer (any thread)
    // settles it once, Await blocks until it is settled or the load aborted (no answer).
    uint64_t Ask();
    void Answer(uint64_t serial, std::optional<Credentials> credentials);
    std::optional<Credentials> Await(uint64_t serial);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool aborted_ = false;
    int socket_ = -1;
    uint64_t serial_ = 0;
    bool answered_ = true;
    std::optional<Credentials> answer_;
    std::function<void()> abortListener_;
};

// The head of the final answer (after redirects and challenges) of a streamed load.
struct ResponseHead {
    std::string finalUrl;
    int status = 0;
    std::string contentType;
    std::string contentDisposition;
    int64_t contentLength = -1;  // -1: not announced
};

struct LoadRequest {
    std::string url;
    std::string userAgent;
    std::string acceptLanguage;
    ProxyServer proxy;
    // Called on the loader thread; blocks until the client answered (nullopt: cancelled).
    std::function<std::optional<Credentials>(const Challenge&)> askCredentials;
    // A streamed load (onData set): onHead hears the final answer's head and says whether
    // its body is wanted (false ends the load as ERR_ABORTED); onData takes the body piece by
    // piece, with no size cap (false ends it as ERR_ABORTED). The body's framing is checked:
    // one that ends before its announced length or its last chunk fails
    // (ERR_CONTENT_LENGTH_MISMATCH, ERR_INCOMPLETE_CHUNKED_ENCODING). Loader thread.
    std::function<bool(const ResponseHead&)> onHead;
    std::function<bool(const char* data, size_t size)> onData;
};

struct LoadResult {
    cef_errorcode_t error = ERR_NONE;
    std::string finalUrl;
    int status = 0;
    std::string contentType;
    std::string body;  // empty for a streamed load
};

// The loader thread's work. Never throws.
LoadResult Load(const LoadRequest& request, LoadControl& control);

// "net::ERR_CONNECTION_REFUSED" and so on.
std::string ErrorText(cef_errorcode_t error);

// The runtime's part: the proxy of the command line and the loader threads.
class Network {
public:
    ~Network();
    void Configure(const CefCommandLine& commandLine);
    ProxyServer Proxy() const;

    // Runs `work` on a thread of its own; `control` is aborted by StopAll.
    void Start(std::shared_ptr<LoadControl> control, std::function<void()> work);
    // Aborts every load and waits for the loader threads. Later Starts run nothing.
    void StopAll();

private:
    struct Loader {
        std::shared_ptr<LoadControl> control;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };
    void ReapLocked();

    mutable std::mutex mutex_;
    ProxyServer proxy_;
    std::vector<Loader> loaders_;
    bool stopped_ = false;
};

}  // namespace cef::detail
