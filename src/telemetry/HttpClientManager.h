#pragma once
// The telemetry library's asynchronous HTTP client: one process-wide instance over an
// asynchronous WinINet session and a thread-pool work item. Requests wait in a FIFO queue;
// at most four run at once, each driven by WinINet's completions without a thread of its
// own. Every accepted request completes exactly once, with no lock held: on a WinINet
// callback thread, on the thread-pool thread, or (queued at shut-down) on the thread that
// shuts the client down.
//
// Locks: `mutex_` guards the client's state; each running request has its own mutex. The
// client's mutex is taken first; only Shutdown holds both.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "telemetry/HttpClient.h"
#include "telemetry/HttpRequest.h"
#include "threadpool/Threadpool.h"
#include "wininet/WinINet.h"

namespace HL {

// A manual-reset event.
class IdleEvent {
public:
    void Set();
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};

class CHttpClientManager {
public:
    static CHttpClientManager& Instance();
    ~CHttpClientManager();

    // Start-up: opens the session with the connect settings, trusting `caFile` (may be
    // empty) besides the system's CAs. A second call succeeds only while still running.
    bool Startup(const std::wstring& caFile);
    // Cancels the running requests, waits for their completions, fails the queued ones.
    void Shutdown();

    // The request's id, or 0 when refused (empty URL, client not running); a refused
    // request never completes.
    uint32_t Post(const std::wstring& url, const std::wstring& headers, HttpCompletion completion,
                  std::string body);

    static constexpr size_t kMaxRunning = 4;

private:
    CHttpClientManager() = default;

    static void WorkCallback(PTP_CALLBACK_INSTANCE instance, PVOID context, PTP_WORK work);
    static void StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                               DWORD length);
    void Dispatch();
    void OnRequestComplete(uint32_t id, DWORD status, LPVOID information);
    void Complete(std::shared_ptr<CHttpClient> client);
    static void CallCompletion(HttpCompletion& completion, const char* data, int length);

    std::mutex mutex_;
    bool initialised_ = false;
    uint32_t lastId_ = 0;
    std::atomic<int> outstanding_{0};  // 1 for the client itself plus one per running request
    IdleEvent idle_;
    PTP_WORK work_ = nullptr;
    HINTERNET session_ = nullptr;
    std::deque<std::unique_ptr<HttpRequest>> queue_;
    std::map<uint32_t, std::shared_ptr<CHttpClient>> active_;
};

// Posts through the process-wide client (see CHttpClientManager::Post).
uint32_t HttpPost(const std::wstring& url, const std::wstring& headers, std::string body,
                  HttpCompletion completion);

}  // namespace HL
