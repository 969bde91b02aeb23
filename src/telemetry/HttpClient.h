#pragma once
// One running request of the HTTP client: its WinINet connection and request handles, the
// upload of its body in slices and the download of the response. The manager creates it
// when the request leaves the queue; it is shared between the manager's active map and the
// thread driving it. Every member is used under `mutex`, which the driving thread holds
// from the step's start to its end; the destructor closes the handles.

#include <memory>
#include <mutex>

#include "telemetry/HttpBuffer.h"
#include "telemetry/HttpRequest.h"
#include "wininet/WinINet.h"

namespace HL {

class CHttpClient {
public:
    explicit CHttpClient(std::unique_ptr<HttpRequest> request);
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Opens the handles and sends; true while the request waits for WinINet.
    bool Start(HINTERNET session);
    // The next step after a completed asynchronous one; true while the request still runs.
    bool Continue();
    // Closes the request handle, which cancels its pending operation (shut-down).
    void CloseRequestHandle();

    uint32_t id() const { return request_->id; }
    HttpRequest& request() { return *request_; }
    // The body received, or nothing when the request did not succeed.
    bool Succeeded() const { return buffer_ && buffer_->IsComplete(); }
    const char* data() const { return buffer_->data(); }
    int length() const { return static_cast<int>(buffer_->received()); }

    std::mutex mutex;
    bool active = true;     // false once finished, failed or cancelled
    bool finished = false;  // set by the one thread that calls the completion

private:
    // Where the request stands between two asynchronous steps.
    enum class Stage { Uploading, Ending, Response, Reading };
    enum class Step { Done, Pending, Failed };

    Step Upload();
    bool BeginResponse();
    bool Download();

    std::unique_ptr<HttpRequest> request_;
    std::unique_ptr<CHttpBuffer> buffer_;
    HINTERNET connection_ = nullptr;
    HINTERNET handle_ = nullptr;
    INTERNET_BUFFERSA
    transfer_{};         // dwBufferTotal/dwOffsetLow: upload; lpvBuffer/dwBufferLength: read window
    DWORD written_ = 0;  // bytes of the last pending write
    Stage stage_ = Stage::Response;
};

}  // namespace HL
