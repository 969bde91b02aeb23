/*
 * Builds two independent certificate authorities and three server certificates on the first call
 * to Get, writes them as PEM files and hands out their paths. Make drives the work: it creates the
 * folder, self-signs each CA and has MakeServer issue the server pairs with the CA key still in
 * memory. The CA keys are not written to disk, so no further certificate can be issued once Make
 * returns. MakeServerContext later loads one of the pairs into a TLS server context.
 */
#include "support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <Poco/Net/NetSSL.h>

#include "support/TempHome.h"

namespace testsupport {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test certificates: ") + what);
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "key generation");
    return key;
}

// The value is in OpenSSL's configuration syntax, and the context supplies the certificates it
// refers to. "hash" needs the public key of cert to be set already, and "keyid" copies the
// issuer's subject key identifier, so the issuer must have that extension before it signs others.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, at the end for -1, so ext still has to be freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// `issuer` null makes a self-signed CA certificate; `altNames` empty makes a CA.
CertPtr MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
                        const std::string& altNames) {
    CertPtr cert(X509_new(), X509_free);
    Check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // With the top bit clear the serial fits 16 bytes in DER without a leading zero byte; a first
    // byte of 0xFF becomes 0x7F.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Both offsets are seconds from now; the second is 7 * 24 * 3600 = 604800. The hour in the
    // past tolerates a peer whose clock is slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);

    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Halvo tests"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // Without an issuer the certificate is its own signer. The issuer name is copied from the
    // subject, so the subject entries above must be complete by now.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (altNames.empty()) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, altNames.c_str());
    }
    // The signature covers all fields and extensions, so it has to come last; a later change would
    // invalidate it. X509_sign returns the signature's length, or 0 on failure.
    Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

void WriteCertificate(X509* cert, const std::string& path) {
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new_file(path.c_str(), "w"), BIO_free);
    Check(out && PEM_write_bio_X509(out.get(), cert) == 1, "writing a certificate");
}

void WriteKey(EVP_PKEY* key, const std::string& path) {
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new_file(path.c_str(), "w"), BIO_free);
    // No cipher and no passphrase: the key is stored unencrypted, so MakeServerContext can load it
    // without asking for one.
    Check(out && PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "writing a key");
}

// Pass a non-empty altNames, since an empty one would make MakeCertificate build a CA. The host
// becomes only the common name; clients that check the host name go by the alternative names.
KeyPair MakeServer(const std::string& folder, const std::string& stem, const std::string& host,
                   const std::string& altNames, X509* ca, EVP_PKEY* caKey) {
    KeyPtr key = NewKey();
    CertPtr cert = MakeCertificate(key.get(), host, ca, caKey, altNames);
    KeyPair pair{folder + "/" + stem + ".crt", folder + "/" + stem + ".key"};
    WriteCertificate(cert.get(), pair.certificateFile);
    WriteKey(key.get(), pair.privateKeyFile);
    return pair;
}

// Removes the folder when the program ends.
struct FolderRemover {
    std::string folder;
    ~FolderRemover() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TestCertificates Make() {
    TestCertificates certs;
    certs.folder = MakeTempFolder("halvo-test-certs-");
    const std::string localNames = "DNS:localhost,IP:127.0.0.1";

    KeyPtr caKey = NewKey();
    CertPtr ca = MakeCertificate(caKey.get(), "Halvo Test CA", nullptr, nullptr, "");
    certs.caFile = certs.folder + "/ca.crt";
    WriteCertificate(ca.get(), certs.caFile);
    certs.server = MakeServer(certs.folder, "server", "127.0.0.1", localNames, ca.get(), caKey.get());
    // Signed by the same CA as the normal server, so a client that trusts the CA can object only
    // to the name.
    certs.wrongHost = MakeServer(certs.folder, "wrong-host", "wrong-host.invalid", "DNS:wrong-host.invalid",
                                 ca.get(), caKey.get());

    KeyPtr otherKey = NewKey();
    CertPtr other = MakeCertificate(otherKey.get(), "Untrusted Test CA", nullptr, nullptr, "");
    certs.untrustedCaFile = certs.folder + "/untrusted-ca.crt";
    WriteCertificate(other.get(), certs.untrustedCaFile);
    // Has the same names as the normal server, so only the signer differs and a rejection points
    // to missing trust.
    certs.untrustedServer =
        MakeServer(certs.folder, "untrusted-server", "127.0.0.1", localNames, other.get(), otherKey.get());
    return certs;
}

}  // namespace

const TestCertificates& TestCertificates::Get() {
    // Initialization of a local static runs once, and concurrent first callers wait for it. If
    // Make throws, the next call tries again.
    static const TestCertificates certs = Make();
    // Constructed after certs with its own copy of the path, and so destroyed before it.
    static const FolderRemover remover{certs.folder};
    return certs;
}

Poco::Net::Context::Ptr MakeServerContext(const KeyPair& pair) {
    // Poco's SSL support must be initialized before the first context is created; the static makes
    // later calls skip this.
    static const bool initialized = [] {
        Poco::Net::initializeSSL();
        return true;
    }();
    (void)initialized;
    // The key file comes before the certificate file in this constructor. The returned pointer is
    // reference counted and owns the context.
    Poco::Net::Context::Ptr context =
        new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, pair.privateKeyFile, pair.certificateFile,
                               "", Poco::Net::Context::VERIFY_NONE, 9, false, "HIGH:!aNULL:!MD5");
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    return context;
}

}  // namespace testsupport
