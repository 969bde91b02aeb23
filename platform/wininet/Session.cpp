/*
 * Holds the settings that new requests take over: callback, timeouts, retry figures and TLS
 * context, read and written under mutex_. It also keeps a list of its requests, filled by Track,
 * so that Close can abort them before it stops the worker threads.
 */
#include <unistd.h>

#include <algorithm>
#include <cwchar>

#include "winbase/Utf8.h"
#include "winbase/WinBase.h"
#include "wininet/InternetObjects.h"
#include "wininet/TlsContext.h"

namespace wininet {

Session::Session(std::string agent, bool useEnvironmentProxy, Poco::Net::Context::Ptr tls)
    : InternetObject(Kind::Session),
      agent_(std::move(agent)),
      useEnvironmentProxy_(useEnvironmentProxy),
      tls_(std::move(tls)) {}

INTERNET_STATUS_CALLBACK Session::SetCallback(INTERNET_STATUS_CALLBACK callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    // After the swap the parameter holds the previous callback, which is the return value.
    std::swap(callback_, callback);
    return callback;
}

INTERNET_STATUS_CALLBACK Session::callback() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return callback_;
}

BOOL Session::SetOption(DWORD option, LPVOID buffer, DWORD length) {
    if (option == INTERNET_OPTION_TRUSTED_CA_FILE) {
        if (!buffer) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        auto* text = static_cast<const wchar_t*>(buffer);
        // length counts characters here, not bytes; 0 means that the text ends at its terminator.
        std::string path = winbase::WideToUtf8(std::wstring(text, length ? length : std::wcslen(text)));
        if (::access(path.c_str(), R_OK) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        try {
            // Built before the lock is taken, since it reads files and may be slow; if it throws,
            // the previous context stays in force.
            Poco::Net::Context::Ptr tls = CreateVerifyingContext(path);
            std::lock_guard<std::mutex> lock(mutex_);
            tls_ = tls;
            return TRUE;
        } catch (const Poco::Exception& error) {
            OutputDebugStringA(
                ("wininet: the CA file cannot be used: " + error.displayText() + "\n").c_str());
            SetLastError(ERROR_INTERNET_SEC_INVALID_CERT);
            return FALSE;
        }
    }
    // The remaining options are DWORDs, so a shorter buffer is refused before it is read.
    if (!buffer || length < sizeof(DWORD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD value = *static_cast<const DWORD*>(buffer);
    std::lock_guard<std::mutex> lock(mutex_);
    switch (option) {
        case INTERNET_OPTION_CONNECT_TIMEOUT:
            options_.connectTimeout = value;
            return TRUE;
        case INTERNET_OPTION_CONNECT_RETRIES:
            options_.connectRetries = value;
            return TRUE;
        case INTERNET_OPTION_CONNECT_BACKOFF:
            options_.connectBackoff = value;
            return TRUE;
        case INTERNET_OPTION_SEND_TIMEOUT:
            options_.sendTimeout = value;
            return TRUE;
        case INTERNET_OPTION_RECEIVE_TIMEOUT:
            options_.receiveTimeout = value;
            return TRUE;
        default:
            SetLastError(ERROR_INTERNET_INVALID_OPTION);
            return FALSE;
    }
}

SessionOptions Session::options() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
}

Poco::Net::Context::Ptr Session::tls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tls_;
}

void Session::Track(const std::shared_ptr<Request>& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The list holds weak references, so it keeps no request alive; dead entries are dropped on
    // each call, which stops the list from growing throughout a long session.
    requests_.erase(std::remove_if(requests_.begin(), requests_.end(),
                                   [](const std::weak_ptr<Request>& entry) { return entry.expired(); }),
                    requests_.end());
    requests_.push_back(request);
}

void Session::Close() {
    std::vector<std::shared_ptr<Request>> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::weak_ptr<Request>& entry : requests_) {
            if (std::shared_ptr<Request> request = entry.lock())
                running.push_back(std::move(request));
        }
        requests_.clear();
    }
    // Abort comes before the join, which would otherwise wait for blocked network operations. Both
    // run without mutex_, because a callback on a worker may call into this session and the join
    // would then never end.
    for (const std::shared_ptr<Request>& request : running)
        request->Abort();
    running.clear();
    workers_->StopAndJoin();
}

}  // namespace wininet
