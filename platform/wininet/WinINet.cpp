/*
 * Exposes the session, connection and request objects as C-style functions on opaque handles.
 * Apart from InternetOpenW, they turn the handle into a shared_ptr, check and convert the
 * arguments, and pass the call on; the objects do the work and set the last error for their own
 * failures. The calls build on each other: open a session, connect, open a request, send it, then
 * query and read. For a body sent in pieces, HttpSendRequestExA, InternetWriteFile and
 * HttpEndRequestW replace the single send.
 */
#include "wininet/WinINet.h"

#include <cwchar>

#include "winbase/Utf8.h"
#include "winbase/WinBase.h"
#include "wininet/InternetObjects.h"
#include "wininet/TlsContext.h"

using wininet::Connection;
using wininet::InternetObject;
using wininet::LookupAs;
using wininet::Request;
using wininet::Session;

namespace {

template <typename T>
T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

std::string Narrow(LPCWSTR text, DWORD length = static_cast<DWORD>(-1)) {
    if (!text)
        return std::string();
    // A length of -1 means that the text ends at its terminator; any other value is a count of
    // characters, not bytes.
    size_t count = length == static_cast<DWORD>(-1) ? std::wcslen(text) : length;
    return winbase::WideToUtf8(std::wstring_view(text, count));
}

// The request target as sent: bytes outside printable ASCII (and spaces) percent-encoded;
// control characters refused, so that nothing can end the request line early.
bool EncodeTarget(const std::string& path, std::string& target) {
    static const char kHex[] = "0123456789ABCDEF";
    target.clear();
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F)
            return false;
        // A space, 0x20, becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9: c >> 4 and c & 15
        // pick the two hex digits. A % is copied as it is, so text that is already encoded is not
        // encoded twice.
        if (c == ' ' || c >= 0x80) {
            target += '%';
            target += kHex[c >> 4];
            target += kHex[c & 15];
        } else {
            target += static_cast<char>(c);
        }
    }
    // The path index becomes /index and an empty path becomes /, while a lone * stays, as OPTIONS
    // uses it.
    if (target.empty() || (target[0] != '/' && target != "*"))
        target.insert(target.begin(), '/');
    return true;
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD flags) {
    // Only the asynchronous mode exists here, with the system's or no proxy.
    if (!(flags & INTERNET_FLAG_ASYNC) ||
        (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT))
        return Fail<HINTERNET>(ERROR_INVALID_PARAMETER, nullptr);
    Poco::Net::Context::Ptr tls;
    try {
        // Created before the session, so a failure here gives no handle and no session exists
        // without a verifying context.
        tls = wininet::CreateVerifyingContext(std::string());
    } catch (const Poco::Exception& error) {
        OutputDebugStringA(("wininet: no verifying TLS context: " + error.displayText() + "\n").c_str());
        return Fail<HINTERNET>(ERROR_INTERNET_INTERNAL_ERROR, nullptr);
    }
    auto session = std::make_shared<Session>(Narrow(agent), accessType == INTERNET_OPEN_TYPE_PRECONFIG, tls);
    return wininet::Register(session);
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
    auto session = LookupAs<Session>(handle, InternetObject::Kind::Session);
    // The second lookup tells a live handle of another kind from one that is unknown.
    if (!session)
        return Fail<BOOL>(
            wininet::Lookup(handle) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE, FALSE);
    return session->SetOption(option, buffer, bufferLength);
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallbackW(HINTERNET handle, INTERNET_STATUS_CALLBACK callback) {
    auto session = LookupAs<Session>(handle, InternetObject::Kind::Session);
    // nullptr is a valid previous callback, so failure has to be reported as -1.
    if (!session)
        return Fail<INTERNET_STATUS_CALLBACK>(ERROR_INVALID_HANDLE,
                                              reinterpret_cast<INTERNET_STATUS_CALLBACK>(-1));
    return session->SetCallback(callback);
}

HINTERNET InternetConnectW(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR, LPCWSTR,
                           DWORD service, DWORD, DWORD_PTR) {
    auto session = LookupAs<Session>(sessionHandle, InternetObject::Kind::Session);
    if (!session)
        return Fail<HINTERNET>(ERROR_INVALID_HANDLE, nullptr);
    std::string host = Narrow(serverName);
    if (host.empty() || service != INTERNET_SERVICE_HTTP)
        return Fail<HINTERNET>(ERROR_INVALID_PARAMETER, nullptr);
    // IPv6 literals lose their brackets: [::1] becomes ::1. The size test keeps [] from turning
    // into an empty host.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // Port 0 is passed on as it is; the Request constructor replaces it with the default for HTTP
    // or HTTPS.
    return wininet::Register(std::make_shared<Connection>(session, host, port));
}

HINTERNET HttpOpenRequestW(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                           LPCWSTR referrer, LPCWSTR*, DWORD flags, DWORD_PTR context) {
    auto connection = LookupAs<Connection>(connectionHandle, InternetObject::Kind::Connection);
    if (!connection)
        return Fail<HINTERNET>(ERROR_INVALID_HANDLE, nullptr);
    std::string method = verb && *verb ? Narrow(verb) : "GET";
    std::string versionText = version && *version ? Narrow(version) : "HTTP/1.1";
    std::string target;
    // A blank or line break in the verb would split the request line, so it is refused.
    // EncodeTarget also fills target here, which the Request below relies on.
    if (versionText != "HTTP/1.1" || !EncodeTarget(objectName ? Narrow(objectName) : "/", target) ||
        method.find_first_of(" \t\r\n") != std::string::npos)
        return Fail<HINTERNET>(ERROR_INVALID_PARAMETER, nullptr);
    auto request =
        std::make_shared<Request>(connection, method, target, (flags & INTERNET_FLAG_SECURE) != 0, context);
    // AddHeaders has already set the last error, and the request is not registered yet, so
    // returning drops it.
    if (referrer && *referrer && !request->AddHeaders("Referer: " + Narrow(referrer), HTTP_ADDREQ_FLAG_ADD))
        return nullptr;
    // Tracked before the handle exists, so that a closing session can abort the request from the
    // moment a caller can use it.
    connection->session()->Track(request);
    return wininet::Register(request);
}

BOOL HttpAddRequestHeadersW(HINTERNET handle, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
    auto request = LookupAs<Request>(handle, InternetObject::Kind::Request);
    if (!request)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    if (!headers)
        return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    return request->AddHeaders(Narrow(headers, headersLength), modifiers);
}

BOOL HttpSendRequestA(HINTERNET handle, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
    auto request = LookupAs<Request>(handle, InternetObject::Kind::Request);
    if (!request)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    if (headers && headersLength != 0) {
        std::string text = headersLength == static_cast<DWORD>(-1) ? std::string(headers)
                                                                   : std::string(headers, headersLength);
        if (!request->AddHeaders(text, HTTP_ADDREQ_FLAG_ADD))
            return FALSE;
    }
    if (!optional && optionalLength != 0)
        return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    // The body is copied, so the caller may reuse its buffer as soon as the call returns.
    std::string body =
        optional ? std::string(static_cast<const char*>(optional), optionalLength) : std::string();
    return request->Send(std::move(body));
}

BOOL HttpSendRequestExA(HINTERNET handle, INTERNET_BUFFERSA* buffersIn, INTERNET_BUFFERSA*, DWORD,
                        DWORD_PTR) {
    auto request = LookupAs<Request>(handle, InternetObject::Kind::Request);
    if (!request)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    // Only the total is used: it becomes the Content-Length, and the writes that follow have to
    // add up to it. Without a structure the announced body is empty.
    return request->SendHead(buffersIn ? buffersIn->dwBufferTotal : 0);
}

BOOL InternetWriteFile(HINTERNET handle, LPCVOID buffer, DWORD bytesToWrite, DWORD* written) {
    auto request = LookupAs<Request>(handle, InternetObject::Kind::Request);
    if (!request)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    return request->Write(buffer, bytesToWrite, written);
}

BOOL HttpEndRequestW(HINTERNET handle, INTERNET_BUFFERSW*, DWORD, DWORD_PTR) {
    auto request = LookupAs<Request>(handle, InternetObject::Kind::Request);
    if (!request)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    return request->End();
}

BOOL HttpQueryInfoW(HINTERNET handle, DWORD infoLevel, LPVOID buffer, DWORD* bufferLength, DWORD* index) {
    auto request = LookupAs<Request>(handle, InternetObject::Kind::Request);
    if (!request)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    // Finishes within this call and delivers no completion, unlike the calls that report
    // ERROR_IO_PENDING.
    return request->Query(infoLevel, buffer, bufferLength, index);
}

BOOL InternetReadFileExA(HINTERNET handle, INTERNET_BUFFERSA* buffersOut, DWORD, DWORD_PTR) {
    auto request = LookupAs<Request>(handle, InternetObject::Kind::Request);
    if (!request)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    return request->Read(buffersOut);
}

BOOL InternetCloseHandle(HINTERNET handle) {
    // The shared_ptr keeps the object alive while its Close runs.
    std::shared_ptr<InternetObject> object = wininet::Unregister(handle);
    if (!object)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    switch (object->kind()) {
        case InternetObject::Kind::Request:
            std::static_pointer_cast<Request>(object)->Close();
            break;
        case InternetObject::Kind::Session:
            // Blocks until the workers have ended, except for a worker that makes this call
            // itself.
            std::static_pointer_cast<Session>(object)->Close();
            break;
        // Nothing is stopped here: open requests hold their own reference to the connection and
        // carry on.
        case InternetObject::Kind::Connection:
            break;
    }
    return TRUE;
}
