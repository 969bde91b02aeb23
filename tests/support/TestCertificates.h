#pragma once
// Certificates for TLS tests, made with OpenSSL when a test program first asks for them and
// written as PEM files into a private temporary folder of that program. Thread-safe; the set
// is made once per process and lives until it ends.
//
//   const auto& certs = testsupport::TestCertificates::Get();
//   client trusts certs.caFile (the only way a client should trust the test servers);
//   certs.untrustedCaFile signs a server certificate that no client trusts.
//
// Keys are P-256; certificates are valid from an hour ago for seven days.

#include <string>

#include <Poco/Net/Context.h>

namespace testsupport {

// A certificate and its private key, both PEM files.
struct KeyPair {
    std::string certificateFile;
    std::string privateKeyFile;
};

struct TestCertificates {
    std::string folder;           // where the files are
    std::string caFile;           // the test CA the client is told to trust
    KeyPair server;               // 127.0.0.1 and localhost, signed by the test CA
    KeyPair wrongHost;            // "wrong-host.invalid" only, signed by the test CA
    std::string untrustedCaFile;  // a second CA that nobody trusts
    KeyPair untrustedServer;      // 127.0.0.1 and localhost, signed by the untrusted CA

    static const TestCertificates& Get();
};

// A TLS 1.2+ server context that presents `pair` (the test servers' side; it asks the client
// for no certificate).
Poco::Net::Context::Ptr MakeServerContext(const KeyPair& pair);

}  // namespace testsupport
