#pragma once
// The proxy test of the login window's proxy page: one HTTPS GET of the meeting web
// service's health check ("<Meeting.WebDomain>/healthcheck") through the proxy the page
// describes. A proxy is used when both its host and its port (1 to 65535) are given; the
// tunnel is opened with CONNECT, which carries Basic credentials only when both the user
// name and the password are given. The target's certificate is verified with the client's
// TLS context (net/TlsClientContext.h); without one the test fails. The password is never
// logged.
//
// Blocking; runs on the proxy test's own worker thread. Re-entrant; never throws.

#include <string>

struct ProxyCheckInput {
    bool enabled = false;  // the page's switch
    std::wstring host;
    std::wstring port;  // the port edit's text
    std::wstring userName;
    std::wstring password;
};

struct ProxyCheckResult {
    int status = 0;     // the HTTP status of the health check (or of a refused CONNECT); 0 on failure
    std::string error;  // what stopped it when status is 0 ("" when nothing said)
};

// The decimal value of the port text; 0 when it is empty, not a number or beyond 65535.
unsigned short ProxyPortValue(const std::wstring& text);

// The health check's address under the meeting web domain setting.
std::wstring HealthCheckUrl();

ProxyCheckResult CheckProxy(const std::wstring& url, const ProxyCheckInput& proxy);
