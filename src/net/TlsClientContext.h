#pragma once
// The process-wide TLS client context that every HTTPS request uses. It verifies the server's
// certificate chain against the system's trusted roots plus an optional extra CA file, and
// the server's host name (loopback addresses included); it offers TLS 1.2 and later with
// forward-secret AEAD cipher suites only; a certificate that fails verification is rejected.
// Certificate revocation is not checked.
//
// Installed once at start-up, before the first request (built on a thread of its own while
// the start-up goes on); thread-safe. It is also installed as the TLS library's default
// client context, so other HTTPS users in the process share it.

#include <Poco/Net/Context.h>

#include <string>

namespace net {

// Builds the context (`extraCaFile` "" for the system roots only) and installs it. On failure
// logs the error, leaves no context installed, and returns false: every HTTPS request then
// fails.
bool InstallClientTlsContext(const std::string& extraCaFile);

// The same with the extra CA file of the settings ("Tls.CaFile").
bool InstallClientTlsContext();

// The same on a background thread, for the start-up (loading the trusted roots takes tens of
// milliseconds): returns at once, and ClientTlsContext waits until the context is built.
void StartInstallingClientTlsContext(const std::string& extraCaFile);

// The installed context, or null when none could be installed; waits while one is being built.
Poco::Net::Context::Ptr ClientTlsContext();

}  // namespace net
