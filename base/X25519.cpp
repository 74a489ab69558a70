#include "base/X25519.h"

#include "base/OpenSsl.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace plivok {

using namespace detail;
using Kind = CryptoError::Kind;

X25519::PrivateKey X25519::PrivateKey::generate()
{
    return PrivateKey{PkeyHandle{made(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"))}};
}

X25519::PrivateKey X25519::PrivateKey::fromRaw(QByteArrayView raw)
{
    if (raw.size() != keySize)
        fail(Kind::badKey);
    return PrivateKey{PkeyHandle{made(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(raw), keySize))}};
}

X25519::PrivateKey X25519::PrivateKey::copy() const
{
    return fromRaw(raw().view());
}

SecretBytes X25519::PrivateKey::raw() const
{
    return rawPrivateKey(key_.get(), keySize);
}

X25519::PublicKey X25519::PrivateKey::publicKey() const
{
    PublicKey out;
    rawPublicKey(key_.get(), out);
    return out;
}

SecretBytes X25519::PrivateKey::sharedSecret(QByteArrayView peer) const
{
    if (peer.size() != keySize)
        fail(Kind::badKey);
    PkeyHandle peerKey{made(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytesOf(peer), keySize))};
    PkeyContext context{made(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr))};
    check(EVP_PKEY_derive_init(context.get()));
    check(EVP_PKEY_derive_set_peer_ex(context.get(), peerKey.get(), 0));
    SecretBytes out{keySize};
    std::size_t length = keySize;
    // The library refuses an all-zero result, the mark of a peer of small order, with no reason of its
    // own; any other failure needs a key that cannot be made, so the refusal is named here.
    if (EVP_PKEY_derive(context.get(), out.data(), &length) != 1)
        fail(Kind::zeroSecret);
    if (length != std::size_t(keySize))
        fail();
    unsigned char any = 0;
    for (const auto byte : out)
        any |= byte;
    if (any == 0)
        fail(Kind::zeroSecret);
    return out;
}

} // namespace plivok
