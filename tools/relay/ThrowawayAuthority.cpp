/*
 * Builds a two-level certificate chain with OpenSSL and writes it out as PEM files. make() creates
 * a self-signed authority, then a server certificate signed with the authority's key, and touches
 * the certificate files only once both signatures are done. makeFor() wraps it for a command line
 * and hands the resulting paths over. A failed step goes through check() and becomes an exception,
 * and the unique_ptr owners then free the keys, certificates and files while the stack unwinds.
 */
#include "tools/relay/ThrowawayAuthority.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

namespace plivok {

namespace {

// One deleter serves all the owners here, the overload being chosen by pointer type. unique_ptr
// skips the call for a null pointer, so fclose is never handed one.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("throw-away authority: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "no key");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    // Values such as "hash" and "keyid:always" are worked out from the certificates in this
    // context. For the authority's own extensions, issuer and subject are the same certificate.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so the extension made here is still ours to free. Position -1
    // appends it.
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension refused");
}

// The result still lacks issuer, extensions and signature; make() adds them in that order.
Certificate newCertificate(EVP_PKEY* key, const char* commonName)
{
    Certificate certificate(X509_new());
    check(certificate != nullptr, "no certificate");
    // Each run's authority has the same name, so a random serial keeps certificates from different
    // runs apart.
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "no random serial");
    serial[0] &= 0x7f; // a positive number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    check(number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get())), "no serial");
    BN_free(number);
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    check(X509_set_version(certificate.get(), 2) == 1, "no version");
    // Starting an hour back tolerates a client whose clock is slightly behind. The end is 2 *
    // 86400 = 172800 seconds from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 2L * 86400);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                                     -1, 0)
              == 1,
          "no name");
    check(X509_set_pubkey(certificate.get(), key) == 1, "no public key");
    return certificate;
}

std::unique_ptr<std::FILE, Free> create(const std::filesystem::path& path, mode_t mode)
{
    // Mode "x" below refuses an existing file, so one left by an earlier run has to go first.
    // Removing a missing file is no error.
    std::filesystem::remove(path);
    // fopen asks for 0666 and the umask takes bits away: mode 0600 gives umask 0177, which leaves
    // 0600. The umask belongs to the whole process, so it is restored before check() can throw.
    const mode_t previous = ::umask(0777 & ~mode);
    std::unique_ptr<std::FILE, Free> file(std::fopen(path.c_str(), "wx"));
    ::umask(previous);
    check(file != nullptr, "cannot write a file");
    return file;
}

void writeCertificate(X509* certificate, const std::filesystem::path& path)
{
    auto file = create(path, 0644);
    check(PEM_write_X509(file.get(), certificate) == 1, "cannot write a certificate");
}

} // namespace

ThrowawayAuthority ThrowawayAuthority::make(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    ThrowawayAuthority made{folder / "authority.pem", folder / "server.pem", folder / "server.key"};

    const Key authorityKey = newKey();
    const Certificate authority = newCertificate(authorityKey.get(), "Plivok throw-away authority");
    check(X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get())) == 1, "no issuer");
    // pathlen:0 lets this authority sign server certificates but no further authorities.
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server's authority key identifier below is taken from this one, so it must exist before
    // that extension is built.
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(authority.get(), authorityKey.get(), EVP_sha256()) > 0, "cannot sign the authority");

    const Key serverKey = newKey();
    const Certificate server = newCertificate(serverKey.get(), "localhost");
    check(X509_set_issuer_name(server.get(), X509_get_subject_name(authority.get())) == 1, "no issuer");
    addExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), authority.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    addExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    // The signature covers the names, the public key and the extensions, so nothing in the
    // certificate may change after this.
    check(X509_sign(server.get(), authorityKey.get(), EVP_sha256()) > 0, "cannot sign the server");

    writeCertificate(authority.get(), made.authority);
    writeCertificate(server.get(), made.certificate);
    auto keyFile = create(made.key, 0600);
    check(PEM_write_PrivateKey(keyFile.get(), serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "cannot write the key");
    return made;
}

std::filesystem::path ThrowawayAuthority::makeFor(const std::filesystem::path& folder,
                                                  std::filesystem::path& certificate, std::filesystem::path& key)
{
    // The empty path also tells the caller that no authority was made.
    if (folder.empty())
        return {};
    auto made = make(folder);
    certificate = std::move(made.certificate);
    key = std::move(made.key);
    return std::move(made.authority);
}

} // namespace plivok
