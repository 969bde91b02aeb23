/*
 * Drives a single request through WinINet as a small state machine. Start opens the handles and
 * sends; after that stage_ tells Continue what has just completed, and it moves on from the upload
 * to the response and its download. A call that WinINet finishes at once falls through to the next
 * step, while a pending one returns true and is taken up by the next Continue. False means that
 * nothing is left to wait for, in success as in failure; Succeeded, which asks the buffer, tells
 * the two apart.
 */
#include "telemetry/HttpClient.h"

#include <algorithm>

#include "winbase/WinBase.h"

namespace HL {

namespace {

constexpr DWORD kUploadSlice = 1048576;
constexpr size_t kMaxHost = 256;
constexpr size_t kMaxPathAndQuery = 2048;

}  // namespace

CHttpClient::CHttpClient(std::unique_ptr<HttpRequest> request) : request_(std::move(request)) {}

CHttpClient::~CHttpClient() {
    if (handle_)
        InternetCloseHandle(handle_);
    if (connection_)
        InternetCloseHandle(connection_);
}

void CHttpClient::CloseRequestHandle() {
    if (handle_) {
        InternetCloseHandle(handle_);
        handle_ = nullptr;
    }
}

bool CHttpClient::Start(HINTERNET session) {
    wchar_t host[kMaxHost + 1];
    wchar_t path[kMaxPathAndQuery + 1];
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = kMaxHost + 1;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = kMaxPathAndQuery + 1;
    if (!InternetCrackUrlW(request_->url.c_str(), 0, 0, &parts))
        return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return false;
    // WinINet gets the id, not a pointer, as context: the manager looks it up among its running
    // requests, so a late callback does not reach a destroyed client.
    DWORD_PTR context = request_->id;
    connection_ =
        InternetConnectW(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, context);
    if (!connection_)
        return false;
    bool post = !request_->body.empty();
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;
    handle_ = HttpOpenRequestW(connection_, post ? L"POST" : L"GET", path, L"HTTP/1.1", nullptr, nullptr,
                               flags, context);
    if (!handle_)
        return false;
    std::wstring headers = request_->headers;
    // The default type is for a POST without headers; a caller that passes some must name the
    // content type itself.
    if (headers.empty() && post)
        headers = L"Content-Type: application/x-www-form-urlencoded";
    if (!headers.empty() && !HttpAddRequestHeadersW(handle_, headers.c_str(), static_cast<DWORD>(-1),
                                                    HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
        return false;
    BOOL sent;
    if (post) {
        INTERNET_BUFFERSA announce{};
        announce.dwStructSize = sizeof(announce);
        announce.dwBufferTotal = static_cast<DWORD>(request_->body.size());
        transfer_.dwBufferTotal = announce.dwBufferTotal;
        transfer_.dwOffsetLow = 0;
        // Set before the send, as a send completed at once and a later completion both enter
        // Continue, which must find the upload stage.
        stage_ = Stage::Uploading;
        sent = HttpSendRequestExA(handle_, &announce, nullptr, 0, context);
    } else {
        sent = HttpSendRequestA(handle_, nullptr, 0, nullptr, 0);
    }
    if (sent)
        return Continue();
    return GetLastError() == ERROR_IO_PENDING;
}

bool CHttpClient::Continue() {
    if (stage_ == Stage::Uploading) {
        Step step = Upload();
        if (step != Step::Done)
            return step == Step::Pending;
    } else if (stage_ == Stage::Ending) {
        stage_ = Stage::Response;
    } else if (stage_ == Stage::Reading) {
        // A pending read has completed; one that brought nothing has reached the end.
        if (transfer_.dwBufferLength == 0) {
            buffer_->SetDone();
            return false;
        }
        buffer_->Received(transfer_.dwBufferLength);
    }
    if (stage_ == Stage::Response) {
        if (!BeginResponse())
            return false;
        stage_ = Stage::Reading;
    }
    return Download();
}

// Writes the body from the offset on, in slices, then ends the request.
CHttpClient::Step CHttpClient::Upload() {
    // Counts the write that was pending when the last call returned; on the first call written_ is
    // 0. A body of 2500000 bytes goes out as 1048576, 1048576 and 402848.
    transfer_.dwOffsetLow += written_;
    written_ = 0;
    while (transfer_.dwOffsetLow < transfer_.dwBufferTotal) {
        DWORD slice = std::min(transfer_.dwBufferTotal - transfer_.dwOffsetLow, kUploadSlice);
        if (!InternetWriteFile(handle_, request_->body.data() + transfer_.dwOffsetLow, slice, &written_))
            return GetLastError() == ERROR_IO_PENDING ? Step::Pending : Step::Failed;
        transfer_.dwOffsetLow += written_;
        // Cleared once counted, or the next entry would add the same bytes again and skip part of
        // the body.
        written_ = 0;
    }
    request_->body.clear();
    request_->body.shrink_to_fit();
    // The same structure serves the reads from here on, so the upload's figures are wiped.
    transfer_.dwBufferTotal = 0;
    transfer_.dwOffsetLow = 0;
    if (HttpEndRequestW(handle_, nullptr, 0, request_->id)) {
        stage_ = Stage::Response;
        return Step::Done;
    }
    if (GetLastError() != ERROR_IO_PENDING)
        return Step::Failed;
    stage_ = Stage::Ending;
    return Step::Pending;
}

// A status other than 200 leaves buffer_ null, which Succeeded reports as failure.
bool CHttpClient::BeginResponse() {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!HttpQueryInfoW(handle_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status != 200)
        return false;
    DWORD contentLength = 0;
    size = sizeof(contentLength);
    // A Content-Length of 0 is valid: the first GetWindow finds no room and the empty body counts
    // as complete.
    if (HttpQueryInfoW(handle_, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &contentLength, &size,
                       nullptr))
        buffer_ = std::make_unique<CHttpToDataLength>(contentLength);
    else
        buffer_ = std::make_unique<CHttpToDataChunk>();
    return buffer_->Init();
}

bool CHttpClient::Download() {
    for (;;) {
        char* window = nullptr;
        uint32_t room = 0;
        if (!buffer_->GetWindow(&window, &room))
            return false;  // full: a body of known length is complete, any other is too large
        transfer_.dwStructSize = sizeof(transfer_);
        transfer_.lpvBuffer = window;
        // Holds the window's room on the way in and the bytes read on the way out. The window
        // stays valid during a pending read because the buffer moves only in GetWindow, which is
        // called after completion.
        transfer_.dwBufferLength = room;
        if (InternetReadFileExA(handle_, &transfer_, IRF_ASYNC, request_->id)) {
            if (transfer_.dwBufferLength == 0) {
                // A body shorter than its Content-Length ends here too, but its IsComplete
                // compares byte counts and still reports failure.
                buffer_->SetDone();
                return false;
            }
            buffer_->Received(transfer_.dwBufferLength);
            continue;
        }
        return GetLastError() == ERROR_IO_PENDING;
    }
}

}  // namespace HL
