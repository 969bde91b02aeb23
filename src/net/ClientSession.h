#pragma once
// What every HTTP(S) client session of the client shares besides its TLS context: the
// user's proxy (net/HttpHooks.h's source), and the network failure a session keeps to itself
// instead of throwing it. Any thread, one session per thread.

namespace Poco::Net {
class HTTPClientSession;
}

namespace net {

// The proxy host and port (the stored port's leading digits; 0 when there are none or too
// many), and Basic credentials when both user and password are set, else none at all.
// Nothing without a proxy.
void ApplyCurrentProxy(Poco::Net::HTTPClientSession& session);

// Throws the network failure the session recorded while sending or receiving, if any.
void RethrowNetworkFailure(Poco::Net::HTTPClientSession& session);

}  // namespace net
