/*
 * Runs queued requests over one WinINet session, up to kMaxRunning at a time. Post queues a
 * request and submits the work item; Dispatch, on a pool thread, moves one request into active_
 * and starts it; WinINet's callbacks then lead through OnRequestComplete to its next step.
 * Whichever thread sets finished calls Complete, which frees the slot, submits work for the queue
 * and calls the completion. Startup must come first, and Shutdown waits for outstanding_ to reach
 * 0 before it closes the session.
 */
#include "telemetry/HttpClientManager.h"

#include <exception>

#include "winbase/WinBase.h"

namespace HL {

namespace {

constexpr DWORD kConnectTimeoutMs = 10000;
constexpr DWORD kConnectBackoffMs = 1000;
constexpr DWORD kConnectRetries = 2;

// Called from a catch handler; never throws.
void LogThreadFailure(const char* where) noexcept {
    // Building the text can throw too, so the outer handler falls back on a literal that needs no
    // allocation here.
    try {
        std::string text = std::string("QueltSDK: ") + where + " failed";
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& error) {
            text += std::string(": ") + error.what();
        } catch (...) {
        }
        OutputDebugStringA((text + "\n").c_str());
    } catch (...) {
        OutputDebugStringA("QueltSDK: a library thread failed\n");
    }
}

}  // namespace

void IdleEvent::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag stays set, so a Wait that begins after Set returns at once.
    set_ = true;
    signalled_.notify_all();
}

void IdleEvent::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    signalled_.wait(lock, [&] { return set_; });
}

CHttpClientManager& CHttpClientManager::Instance() {
    static CHttpClientManager instance;
    return instance;
}

// At unload: a client still running is shut down first, so that no WinINet or pool
// thread is left in the library's code.
CHttpClientManager::~CHttpClientManager() {
    try {
        Shutdown();
    } catch (...) {
    }
    if (work_) {
        WaitForThreadpoolWorkCallbacks(work_, TRUE);
        CloseThreadpoolWork(work_);
    }
    if (session_)
        InternetCloseHandle(session_);
}

bool CHttpClientManager::Startup(const std::wstring& caFile) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once made, work_ is kept through a failed session and a shut-down, so a later call makes no
    // second start and just returns whether the client runs.
    if (work_)
        return initialised_;
    work_ = CreateThreadpoolWork(&CHttpClientManager::WorkCallback, this, nullptr);
    if (!work_)
        return false;
    session_ =
        InternetOpenW(L"Mozilla/5.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    if (!session_)
        return false;
    DWORD value = kConnectTimeoutMs;
    InternetSetOptionW(session_, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof(value));
    value = kConnectBackoffMs;
    InternetSetOptionW(session_, INTERNET_OPTION_CONNECT_BACKOFF, &value, sizeof(value));
    value = kConnectRetries;
    InternetSetOptionW(session_, INTERNET_OPTION_CONNECT_RETRIES, &value, sizeof(value));
    // A session that cannot verify the service's certificate is no session at all.
    if (!caFile.empty() &&
        !InternetSetOptionW(session_, INTERNET_OPTION_TRUSTED_CA_FILE, const_cast<wchar_t*>(caFile.c_str()),
                            static_cast<DWORD>(caFile.size()))) {
        InternetCloseHandle(session_);
        session_ = nullptr;
        return false;
    }
    InternetSetStatusCallbackW(session_, &CHttpClientManager::StatusCallback);
    outstanding_ = 1;
    initialised_ = true;
    return true;
}

uint32_t CHttpClientManager::Post(const std::wstring& url, const std::wstring& headers,
                                  HttpCompletion completion, std::string body) {
    if (url.empty())
        return 0;
    auto request = std::make_unique<HttpRequest>();
    request->url = url;
    request->headers = headers;
    request->body = std::move(body);
    request->completion = std::move(completion);
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under the lock that also covers the submit below, so Post submits no work once
    // Shutdown has cleared the flag.
    if (!initialised_)
        return 0;
    // 0 means refused, so after 4294967295 the counter steps over it to 1.
    if (++lastId_ == 0)
        ++lastId_;
    uint32_t id = request->id = lastId_;
    queue_.push_back(std::move(request));
    // With 3 running, the new request makes 4 and gets a run; with 4 running it makes 5 and waits
    // until Complete submits one.
    if (active_.size() + queue_.size() <= kMaxRunning)
        SubmitThreadpoolWork(work_);
    return id;
}

void CHttpClientManager::WorkCallback(PTP_CALLBACK_INSTANCE, PVOID context, PTP_WORK) {
    try {
        static_cast<CHttpClientManager*>(context)->Dispatch();
    } catch (...) {
        LogThreadFailure("the request dispatch");
    }
}

void CHttpClientManager::StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                                        DWORD) {
    try {
        Instance().OnRequestComplete(static_cast<uint32_t>(context), status, information);
    } catch (...) {
        LogThreadFailure("a request step");
    }
}

// One request from the queue, at most, per run.
void CHttpClientManager::Dispatch() {
    std::shared_ptr<CHttpClient> client;
    HINTERNET session = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty() || active_.size() >= kMaxRunning)
            return;
        client = std::make_shared<CHttpClient>(std::move(queue_.front()));
        queue_.pop_front();
        // Entered before Start, because the completion may arrive on another thread at once and is
        // looked up here.
        active_[client->id()] = client;
        ++outstanding_;
        // The copy stays usable without the lock: Shutdown waits for this callback before it
        // closes the session.
        session = session_;
    }
    bool finish = false;
    {
        std::lock_guard<std::mutex> lock(client->mutex);
        // Shutdown may have cancelled the client between the two locks, when it had no handle to
        // close and no completion would come; this thread then finishes it.
        if (client->active && !client->Start(session))
            client->active = false;
        if (!client->active && !client->finished)
            finish = client->finished = true;
    }
    if (finish)
        Complete(std::move(client));
}

void CHttpClientManager::OnRequestComplete(uint32_t id, DWORD status, LPVOID information) {
    if (status != INTERNET_STATUS_REQUEST_COMPLETE)
        return;
    std::shared_ptr<CHttpClient> client;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = active_.find(id);
        if (found == active_.end())
            return;
        client = found->second;
    }
    bool finish = false;
    {
        // Dispatch holds this mutex until Start returns, so a completion that arrives early waits
        // here and finds the stage set.
        std::lock_guard<std::mutex> lock(client->mutex);
        if (client->finished)
            return;
        auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(information);
        if (client->active) {
            if (!result || result->dwError != 0)
                client->active = false;
            else if (!client->Continue())
                client->active = false;
        }
        if (!client->active)
            finish = client->finished = true;
    }
    if (finish)
        Complete(std::move(client));
}

// `client` is the last reference besides the map's entry, which is removed here: dropping
// it closes the request's handles before the outstanding count goes down.
void CHttpClientManager::Complete(std::shared_ptr<CHttpClient> client) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Submitted before the slot is free, but the run needs this lock to look, so it sees the
        // entry gone.
        if (!queue_.empty())
            SubmitThreadpoolWork(work_);
        active_.erase(client->id());
    }
    if (client->request().completion) {
        if (client->Succeeded())
            CallCompletion(client->request().completion, client->data(), client->length());
        else
            CallCompletion(client->request().completion, nullptr, 0);
    }
    client.reset();
    if (--outstanding_ == 0)
        idle_.Set();
}

void CHttpClientManager::CallCompletion(HttpCompletion& completion, const char* data, int length) {
    // A throwing completion must not keep Complete from lowering outstanding_, or Shutdown would
    // wait for ever.
    try {
        completion(data, length);
    } catch (...) {
        LogThreadFailure("a request completion");
    }
}

// Must not be called from a running request's completion: that request is counted until its
// completion returns, so the wait would never end.
void CHttpClientManager::Shutdown() {
    std::deque<std::unique_ptr<HttpRequest>> queued;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!initialised_)
            return;
        initialised_ = false;
        queued.swap(queue_);
        for (auto& [id, client] : active_) {
            std::lock_guard<std::mutex> clientLock(client->mutex);
            if (client->active) {
                client->active = false;
                // WinINet cancels the pending operation; its completion, on a WinINet thread,
                // finishes the request. InternetCloseHandle itself never calls back.
                client->CloseRequestHandle();
            }
        }
    }
    // Drops runs not yet begun and waits for a running one; after it no request can start, so
    // outstanding_ can only fall.
    WaitForThreadpoolWorkCallbacks(work_, TRUE);
    // With two requests still running, the count goes from 3 to 2 here; the second Complete brings
    // it to 0 and sets idle_.
    if (--outstanding_ != 0)
        idle_.Wait();
    HINTERNET session = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(session, session_);
    }
    InternetSetStatusCallbackW(session, nullptr);
    InternetCloseHandle(session);
    // These were never counted in outstanding_ and have no run left to start them, so they fail
    // here.
    for (std::unique_ptr<HttpRequest>& request : queued) {
        if (request->completion)
            CallCompletion(request->completion, nullptr, 0);
    }
}

uint32_t HttpPost(const std::wstring& url, const std::wstring& headers, std::string body,
                  HttpCompletion completion) {
    return CHttpClientManager::Instance().Post(url, headers, std::move(completion), std::move(body));
}

}  // namespace HL
