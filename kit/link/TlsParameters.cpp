/*
 * Turns a set of device keys and suite numbers into OpenSSL contexts for the two ends of a
 * pre-shared-key link. The constructor translates the suites into a cipher list and builds the
 * server context; the client context follows on first request. Each context carries a raw pointer
 * to its TlsParameters, through which the key callbacks find the keys during a handshake. That
 * object must therefore outlive the handshakes run on its contexts.
 */
#include "kit/link/TlsParameters.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace plivok {

namespace {

// The library's names of the given suites, joined as a cipher list, in the order given.
std::string findCipherList(const std::vector<std::uint16_t>& suites)
{
    // A throwaway context opened to every cipher serves as the lookup table. A suite the library
    // does not know adds nothing, so a list of unknown suites comes back empty. For example,
    // 0x00A8 becomes PSK-AES128-GCM-SHA256.
    SSL_CTX* all = SSL_CTX_new(TLS_method());
    if (all == nullptr)
        throw std::bad_alloc();
    SSL_CTX_set_cipher_list(all, "ALL:COMPLEMENTOFALL:@SECLEVEL=0");
    std::string list;
    for (const auto suite : suites) {
        STACK_OF(SSL_CIPHER)* ciphers = SSL_CTX_get_ciphers(all);
        for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
            const SSL_CIPHER* cipher = sk_SSL_CIPHER_value(ciphers, i);
            // TLS 1.3 suites are skipped because SSL_CTX_set_cipher_list does not take their
            // names.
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

// The same suites always give the same list, and finding it takes a context of its own: once a process.
std::string cipherList(const std::vector<std::uint16_t>& suites)
{
    static std::mutex lock;
    static std::map<std::vector<std::uint16_t>, std::string> found;
    {
        const std::lock_guard hold(lock);
        if (const auto known = found.find(suites); known != found.end())
            return known->second;
    }
    // Runs without the lock, so two threads may both compute a new list; try_emplace keeps the
    // first and both return it.
    auto list = findCipherList(suites);
    const std::lock_guard hold(lock);
    return found.try_emplace(suites, std::move(list)).first->second;
}

// Reads back the pointer makeContext stored. An SSL object keeps its context alive, but not the
// TlsParameters behind this pointer.
const TlsParameters* parametersOf(SSL* ssl)
{
    return static_cast<const TlsParameters*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

// Looks up the key for the identity the client sent. Returning 0 means no key, which fails the
// handshake; a key longer than the buffer is refused, not cut.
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

// A client offers the first key of the list and ignores the server's hint. With maxIdentity 129,
// an identity of 128 bytes fits and one of 129 does not.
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
    // The cipher list does not govern TLS 1.3 suites, so the upper bound matters as much as the
    // lower.
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    // Tickets are turned off here and the session cache below; resumption needs both gone. A peer
    // that closes without close_notify reads as an ordinary end, so a cut message must be noticed
    // by the framing above.
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION
                                     | SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    // A write may take part of the data, and its retry may come from a buffer at another address.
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

TlsParameters::TlsParameters(std::vector<DeviceKey> keys, std::vector<std::uint16_t> suites)
    : keys_(std::move(keys)), suites_(std::move(suites))
{
    ciphers_ = cipherList(suites_);
    usable_ = !ciphers_.empty();
    server_ = makeContext(this, ciphers_, true);
    // OpenSSL's error queue belongs to the thread; an entry left here could be mistaken for the
    // failure of a later TLS call.
    ERR_clear_error();
}

// The client context may never have been made; SSL_CTX_free ignores null.
TlsParameters::~TlsParameters()
{
    SSL_CTX_free(server_);
    SSL_CTX_free(client_);
}

// Concurrent first calls build one context. If building throws, the flag stays unset and the next
// call tries again.
ssl_ctx_st* TlsParameters::clientContext() const
{
    // A listener never connects out, so its parameters make this side only when asked.
    std::call_once(clientMade_, [this] {
        client_ = makeContext(this, ciphers_, false);
        ERR_clear_error();
    });
    return client_;
}

// With duplicate identities the first key wins. The pointer leads into keys_, which does not
// change after construction, so it holds as long as this object.
const DeviceKey* TlsParameters::keyFor(QByteArrayView identity) const
{
    const auto found = std::ranges::find_if(keys_, [&](const DeviceKey& key) { return key.identity == identity; });
    return found == keys_.end() ? nullptr : &*found;
}

} // namespace plivok
