#pragma once
// The verifying TLS client context of a session: chain and host-name verification against
// the system's CA store plus an optional extra CA file, TLS 1.2 or later, strong ciphers
// only. There is no switch that turns verification off.

#include <string>

#include <Poco/Net/Context.h>

namespace wininet {

// Throws Poco::Exception when the context cannot be set up (for instance an unreadable or
// malformed CA file).
Poco::Net::Context::Ptr CreateVerifyingContext(const std::string& extraCaFile);

}  // namespace wininet
