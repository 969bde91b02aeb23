#include "net/TlsClientContext.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <mutex>

#include "core/Log.h"
#include "core/Settings.h"

namespace net {
namespace {

std::mutex g_mutex;
Poco::Net::Context::Ptr g_context;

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

}  // namespace

bool InstallClientTlsContext(const std::string& extraCaFile) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_context.reset();
    try {
        static const bool initialized = [] {
            Poco::Net::initializeSSL();
            return true;
        }();
        (void)initialized;
        Poco::Net::Context::Ptr context = BuildContext(extraCaFile);
        Poco::SharedPtr<Poco::Net::InvalidCertificateHandler> reject =
            new Poco::Net::RejectCertificateHandler(false);
        Poco::Net::SSLManager::instance().initializeClient(nullptr, reject, context);
        g_context = context;
        return true;
    } catch (const Poco::Exception& error) {
        LOGE << "init http helper error : " << error.displayText();
    } catch (...) {
        LOGE << "init http helper unknown error";
    }
    return false;
}

bool InstallClientTlsContext() {
    return InstallClientTlsContext(settings::Get(settings::key::kTlsCaFile));
}

Poco::Net::Context::Ptr ClientTlsContext() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_context;
}

}  // namespace net
