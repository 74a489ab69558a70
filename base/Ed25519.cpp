#include "base/Ed25519.h"

#include "base/OpenSsl.h"

#include <openssl/err.h>

#include <algorithm>

namespace plivok {

using namespace detail;
using Kind = CryptoError::Kind;

namespace {

/// The library takes any 32 bytes as a public key, points off the curve and of small order included,
/// so the encoding is checked here, on the curve −x² + y² = 1 + d·x²·y² over p = 2^255 − 19.
bool isCanonicalPointOfLargeOrder(const unsigned char* encoded)
{
    BignumContext context{BN_CTX_new()};
    if (!context)
        return false;
    BN_CTX* c = context.get();
    auto number = [] { return Bignum{BN_new()}; };
    Bignum p = number(), y = number(), d = number(), y2 = number(), u = number(), v = number(), x2 = number(),
           t = number(), exponent = number();
    if (!p || !y || !d || !y2 || !u || !v || !x2 || !t || !exponent)
        return false;

    unsigned char little[32];
    std::copy_n(encoded, 32, little);
    little[31] &= 0x7f; // the sign of x: with x ≠ 0 both signs name a point
    bool ok = BN_set_bit(p.get(), 255) && BN_sub_word(p.get(), 19) && BN_lebin2bn(little, 32, y.get());
    if (!ok || BN_cmp(y.get(), p.get()) >= 0)
        return false; // y must be reduced

    // d = −121665 / 121666
    ok = BN_set_word(t.get(), 121666) && BN_mod_inverse(d.get(), t.get(), p.get(), c) && BN_set_word(t.get(), 121665)
         && BN_sub(t.get(), p.get(), t.get()) && BN_mod_mul(d.get(), d.get(), t.get(), p.get(), c);
    // x² = (y² − 1) / (d·y² + 1); the denominator is never zero, since −1/d is not a square.
    ok = ok && BN_mod_sqr(y2.get(), y.get(), p.get(), c) && BN_one(t.get())
         && BN_mod_sub(u.get(), y2.get(), t.get(), p.get(), c) && BN_mod_mul(v.get(), d.get(), y2.get(), p.get(), c)
         && BN_mod_add(v.get(), v.get(), t.get(), p.get(), c) && BN_mod_inverse(v.get(), v.get(), p.get(), c)
         && BN_mod_mul(x2.get(), u.get(), v.get(), p.get(), c);
    if (!ok)
        return false;
    if (BN_is_zero(x2.get()))
        return false; // y = ±1: the identity or the point of order 2, whatever the sign says
    // x exists when x² is a square: x²^((p−1)/2) = 1.
    ok = BN_sub(exponent.get(), p.get(), BN_value_one()) && BN_rshift1(exponent.get(), exponent.get())
         && BN_mod_exp(t.get(), x2.get(), exponent.get(), p.get(), c);
    if (!ok || !BN_is_one(t.get()))
        return false;
    // Order 4: y = 0. Order 8: doubling gives y = 0, that is x² = −y², which on the curve means
    // d·y⁴ + 2·y² = 1.
    if (BN_is_zero(y.get()))
        return false;
    ok = BN_mod_sqr(t.get(), y2.get(), p.get(), c) && BN_mod_mul(t.get(), t.get(), d.get(), p.get(), c)
         && BN_mod_add(t.get(), t.get(), y2.get(), p.get(), c) && BN_mod_add(t.get(), t.get(), y2.get(), p.get(), c);
    return ok && !BN_is_one(t.get());
}

PkeyHandle fromRaw(QByteArrayView seed)
{
    if (seed.size() != Ed25519::keySize)
        fail(Kind::badKey);
    return PkeyHandle{
        made(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(seed), std::size_t(seed.size())))};
}

} // namespace

Ed25519::PrivateKey Ed25519::PrivateKey::generate()
{
    PkeyHandle key{made(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))};
    return PrivateKey{std::move(key)};
}

Ed25519::PrivateKey Ed25519::PrivateKey::fromSeed(QByteArrayView seed)
{
    return PrivateKey{fromRaw(seed)};
}

Ed25519::PrivateKey Ed25519::PrivateKey::copy() const
{
    return fromSeed(seed().view());
}

SecretBytes Ed25519::PrivateKey::seed() const
{
    return rawPrivateKey(key_.get(), keySize);
}

Ed25519::PublicKey Ed25519::PrivateKey::publicKey() const
{
    PublicKey out;
    rawPublicKey(key_.get(), out);
    return out;
}

Ed25519::Signature Ed25519::PrivateKey::sign(QByteArrayView message) const
{
    MdContext context{made(EVP_MD_CTX_new())};
    check(EVP_DigestSignInit_ex(context.get(), nullptr, nullptr, nullptr, nullptr, key_.get(), nullptr));
    Signature out;
    std::size_t length = out.size();
    check(EVP_DigestSign(context.get(), out.data(), &length, bytesOf(message), std::size_t(message.size())));
    if (length != out.size())
        fail();
    return out;
}

bool Ed25519::isValidPublicKey(QByteArrayView key)
{
    const bool valid = key.size() == keySize && isCanonicalPointOfLargeOrder(bytesOf(key));
    ERR_clear_error();
    return valid;
}

bool Ed25519::verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    if (signature.size() != signatureSize || !isValidPublicKey(publicKey))
        return false;
    PkeyHandle key{EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(publicKey), keySize)};
    MdContext context{EVP_MD_CTX_new()};
    const bool good =
        key && context
        && EVP_DigestVerifyInit_ex(context.get(), nullptr, nullptr, nullptr, nullptr, key.get(), nullptr) == 1
        && EVP_DigestVerify(context.get(), bytesOf(signature), signatureSize, bytesOf(message),
                            std::size_t(message.size()))
               == 1;
    ERR_clear_error();
    return good;
}

} // namespace plivok
