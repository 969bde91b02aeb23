#include "wininet/TlsContext.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdlib>

#include <Poco/Net/SSLException.h>

namespace wininet {

namespace {

// OpenSSL cleans up in an exit handler registered when it is first initialised. It is
// initialised here, when the library loads, so that its clean-up comes after the library's
// own exit-time shut-down, which still ends connections and joins the threads using them.
const int g_openSslReady = OPENSSL_init_ssl(0, nullptr);

// Handshakes on one context share its CA certificates. OpenSSL fills a certificate's
// extension cache on first use, under a lock that its readers skip, so concurrent first
// handshakes race on it. Every trusted certificate is therefore in the store from the start
// (the system bundle is loaded whole rather than looked up lazily in the hashed directory)
// and has its cache filled while the context is still private to this thread.
void LoadSystemCas(SSL_CTX* context) {
    const char* variable = std::getenv(X509_get_default_cert_file_env());
    const char* bundle = variable && *variable ? variable : X509_get_default_cert_file();
    if (::access(bundle, R_OK) == 0 && SSL_CTX_load_verify_file(context, bundle) == 1)
        return;
    if (SSL_CTX_set_default_verify_paths(context) != 1)
        throw Poco::Net::SSLContextException("the system CA store cannot be loaded");
}

void FillExtensionCaches(SSL_CTX* context) {
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(SSL_CTX_get_cert_store(context));
    for (int k = 0; k < sk_X509_OBJECT_num(objects); ++k) {
        if (X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, k)))
            X509_check_purpose(certificate, -1, 0);
    }
}

}  // namespace

Poco::Net::Context::Ptr CreateVerifyingContext(const std::string& extraCaFile) {
    Poco::Net::Context::Params params;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    params.loadDefaultCAs = false;
    params.caLocation = extraCaFile;
    params.cipherList = "HIGH:!aNULL:!eNULL:!MD5:!RC4";
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    LoadSystemCas(context->sslContext());
    FillExtensionCaches(context->sslContext());
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    context->enableExtendedCertificateVerification(true);
    return context;
}

}  // namespace wininet
