#include "kit/link/TlsParameters.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace plivok {

namespace {

// The library's names of the given suites, joined as a cipher list, in the order given.
std::string cipherList(const std::vector<std::uint16_t>& suites)
{
    SSL_CTX* all = SSL_CTX_new(TLS_method());
    if (all == nullptr)
        throw std::bad_alloc();
    SSL_CTX_set_cipher_list(all, "ALL:COMPLEMENTOFALL:@SECLEVEL=0");
    std::string list;
    for (const auto suite : suites) {
        STACK_OF(SSL_CIPHER)* ciphers = SSL_CTX_get_ciphers(all);
        for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
            const SSL_CIPHER* cipher = sk_SSL_CIPHER_value(ciphers, i);
            if (SSL_CIPHER_get_protocol_id(cipher) == suite
                && SSL_CIPHER_get_version(cipher) != std::string("TLSv1.3")) {
                if (!list.empty())
                    list += ':';
                list += SSL_CIPHER_get_name(cipher);
                break;
            }
        }
    }
    SSL_CTX_free(all);
    return list;
}

const TlsParameters* parametersOf(SSL* ssl)
{
    return static_cast<const TlsParameters*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

unsigned int serverKey(SSL* ssl, const char* identity, unsigned char* psk, unsigned int maxLength)
{
    const auto* parameters = parametersOf(ssl);
    if (parameters == nullptr || identity == nullptr)
        return 0;
    const DeviceKey* key = parameters->keyFor(QByteArrayView(identity, qsizetype(std::strlen(identity))));
    if (key == nullptr || key->key.isEmpty() || std::size_t(key->key.size()) > maxLength)
        return 0;
    std::memcpy(psk, key->key.constData(), std::size_t(key->key.size()));
    return unsigned(key->key.size());
}

unsigned int clientKey(SSL* ssl, const char*, char* identity, unsigned int maxIdentity, unsigned char* psk,
                       unsigned int maxLength)
{
    const auto* parameters = parametersOf(ssl);
    if (parameters == nullptr || parameters->keys().empty())
        return 0;
    const DeviceKey& key = parameters->keys().front();
    // The identity goes out as a C string: it needs room for its terminator and may hold no NUL.
    if (key.key.isEmpty() || std::size_t(key.key.size()) > maxLength || std::size_t(key.identity.size()) >= maxIdentity
        || key.identity.contains('\0'))
        return 0;
    std::memcpy(identity, key.identity.constData(), std::size_t(key.identity.size()));
    identity[key.identity.size()] = '\0';
    std::memcpy(psk, key.key.constData(), std::size_t(key.key.size()));
    return unsigned(key.key.size());
}

SSL_CTX* makeContext(const TlsParameters* owner, const std::string& ciphers, bool server)
{
    SSL_CTX* context = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
    if (context == nullptr)
        throw std::bad_alloc();
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION
                                     | SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_mode(context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    if (!ciphers.empty())
        SSL_CTX_set_cipher_list(context, ciphers.c_str());
    SSL_CTX_set_app_data(context, const_cast<TlsParameters*>(owner));
    if (server)
        SSL_CTX_set_psk_server_callback(context, serverKey);
    else
        SSL_CTX_set_psk_client_callback(context, clientKey);
    return context;
}

} // namespace

void TlsParameters::prepare()
{
    // The first context of the process loads the configuration and fetches every cipher, digest,
    // signature and group; the library keeps them for every later one.
    SSL_CTX_free(SSL_CTX_new(TLS_server_method()));
    ERR_clear_error();
}

TlsParameters::TlsParameters(std::vector<DeviceKey> keys, std::vector<std::uint16_t> suites)
    : keys_(std::move(keys)), suites_(std::move(suites))
{
    const auto ciphers = cipherList(suites_);
    usable_ = !ciphers.empty();
    server_ = makeContext(this, ciphers, true);
    client_ = makeContext(this, ciphers, false);
    ERR_clear_error();
}

TlsParameters::~TlsParameters()
{
    SSL_CTX_free(server_);
    SSL_CTX_free(client_);
}

const DeviceKey* TlsParameters::keyFor(QByteArrayView identity) const
{
    const auto found = std::ranges::find_if(keys_, [&](const DeviceKey& key) { return key.identity == identity; });
    return found == keys_.end() ? nullptr : &*found;
}

} // namespace plivok
