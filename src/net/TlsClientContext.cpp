#include "net/TlsClientContext.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <mutex>

#include "core/BackgroundThreads.h"
#include "core/Log.h"
#include "core/Settings.h"

namespace net {
namespace {

// The installed context and whether one is being built. Never destroyed: request threads
// still ask for the context while the process exits.
struct Installed {
    std::mutex mutex;
    std::condition_variable built;
    bool building = false;
    Poco::Net::Context::Ptr context;
};

Installed& TheInstalled() {
    static auto* installed = new Installed;
    return *installed;
}

// TLS 1.2 suites with forward secrecy and authenticated encryption; TLS 1.3 suites are all of
// that kind and keep the library's defaults.
constexpr char kCipherList[] = "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:DHE+CHACHA20:!aNULL:!eNULL:!DSS";

Poco::Net::Context::Ptr BuildContext(const std::string& extraCaFile) {
    Poco::Net::Context::Params params;
    params.caLocation = extraCaFile;
    params.loadDefaultCAs = true;
    // Strict, because the relaxed mode skips the host-name check for loopback addresses.
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    params.verificationDepth = 9;
    params.cipherList = kCipherList;
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    context->enableExtendedCertificateVerification(true);
    return context;
}

// The TLS library works out a trusted certificate's cached facts (its key identifiers) when a
// verification first needs them, and two request threads verifying at once race on that: the
// certificates the context holds get them here, before any request runs, and are only read
// afterwards.
void FillCertificateCaches(const Poco::Net::Context::Ptr& context) {
    X509_STORE* store = SSL_CTX_get_cert_store(context->sslContext());
    STACK_OF(X509_OBJECT)* objects = store != nullptr ? X509_STORE_get0_objects(store) : nullptr;
    for (int i = 0; objects != nullptr && i < sk_X509_OBJECT_num(objects); ++i)
        if (X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
            X509_check_purpose(certificate, -1, 0);
}

// The context, made the TLS library's default client context too; null, with the error logged,
// when it cannot be built.
Poco::Net::Context::Ptr BuildAndMakeDefault(const std::string& extraCaFile) {
    try {
        static const bool initialized = [] {
            Poco::Net::initializeSSL();
            return true;
        }();
        (void)initialized;
        Poco::Net::Context::Ptr context = BuildContext(extraCaFile);
        FillCertificateCaches(context);
        Poco::SharedPtr<Poco::Net::InvalidCertificateHandler> reject =
            new Poco::Net::RejectCertificateHandler(false);
        Poco::Net::SSLManager::instance().initializeClient(nullptr, reject, context);
        return context;
    } catch (const Poco::Exception& error) {
        LOGE << "init http helper error : " << error.displayText();
    } catch (...) {
        LOGE << "init http helper unknown error";
    }
    return nullptr;
}

}  // namespace

bool InstallClientTlsContext(const std::string& extraCaFile) {
    Installed& installed = TheInstalled();
    std::unique_lock<std::mutex> lock(installed.mutex);
    installed.built.wait(lock, [&] { return !installed.building; });
    installed.context.reset();
    installed.context = BuildAndMakeDefault(extraCaFile);
    return !installed.context.isNull();
}

void StartInstallingClientTlsContext(const std::string& extraCaFile) {
    Installed& installed = TheInstalled();
    {
        std::unique_lock<std::mutex> lock(installed.mutex);
        installed.built.wait(lock, [&] { return !installed.building; });
        installed.context.reset();
        installed.building = true;
    }
    auto build = [extraCaFile] {
        Poco::Net::Context::Ptr context = BuildAndMakeDefault(extraCaFile);
        Installed& installed = TheInstalled();
        std::lock_guard<std::mutex> lock(installed.mutex);
        installed.context = context;
        installed.building = false;
        installed.built.notify_all();
    };
    if (!StartBackgroundThread("TLS set-up", build))
        build();
}

bool InstallClientTlsContext() {
    return InstallClientTlsContext(settings::Get(settings::key::kTlsCaFile));
}

Poco::Net::Context::Ptr ClientTlsContext() {
    Installed& installed = TheInstalled();
    std::unique_lock<std::mutex> lock(installed.mutex);
    installed.built.wait(lock, [&] { return !installed.building; });
    return installed.context;
}

}  // namespace net
