#pragma once
// The proxy INTERNET_OPEN_TYPE_PRECONFIG means on Linux: https_proxy (or HTTPS_PROXY) for
// https, http_proxy (or HTTP_PROXY) for http, in the form [scheme://][user[:password]@]host[:port],
// and no_proxy (or NO_PROXY): comma-separated host names, each also matching its
// sub-domains, or "*" for every host. Read when a request connects.

#include <Poco/Net/HTTPClientSession.h>

namespace wininet {

// The proxy for a request to `host`; an empty host in the result means a direct connection.
Poco::Net::HTTPClientSession::ProxyConfig EnvironmentProxy(bool secure, const std::string& host);

}  // namespace wininet
