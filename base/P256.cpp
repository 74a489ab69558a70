/*
 * Wraps OpenSSL's P-256 keys, ECDSA and ECDH behind fixed-size raw encodings. Private keys come
 * from generate() or from fromRaw(), which recomputes the public half from the scalar. Public keys
 * given from outside go through publicKeyOf(), which has the point checked before the key is used.
 * The PrivateKey members report failure by throwing, whereas isValidPublicKey() and verify()
 * answer with a bool and leave the thread's OpenSSL error queue empty.
 */
#include "base/P256.h"

#include "base/OpenSsl.h"

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

namespace plivok {

using namespace detail;
using Kind = CryptoError::Kind;

namespace {

using ParamBuild = Handle<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>;
using Params = Handle<OSSL_PARAM, OSSL_PARAM_free>;
using EcdsaSignature = Handle<ECDSA_SIG, ECDSA_SIG_free>;

// For buffers that OpenSSL allocates itself, such as the DER bytes in verify(); they must go back
// through OPENSSL_free, not delete.
struct OpenSslFree {
    void operator()(unsigned char* bytes) const noexcept { OPENSSL_free(bytes); }
};

constexpr char curveName[] = SN_X9_62_prime256v1;

// Adds the group name to the values already in `build` and turns them into a key; `selection` says
// whether they make a public key or a pair. Failure gives an empty handle instead of an exception,
// because verify() depends on this path and must not throw.
PkeyHandle fromData(OSSL_PARAM_BLD* build, int selection)
{
    if (!OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, curveName, 0))
        return {};
    Params params{OSSL_PARAM_BLD_to_param(build)};
    PkeyContext context{EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr)};
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1
        || EVP_PKEY_fromdata(context.get(), &key, selection, params.get()) != 1)
        return {};
    return PkeyHandle{key};
}

/// A public key the library has checked: on the curve, and not the point at infinity.
PkeyHandle publicKeyOf(QByteArrayView encoded)
{
    // The size is tested first, so byte 0 is not read from an empty view. A compressed key (33
    // bytes, led by 0x02 or 0x03) is refused here.
    if (encoded.size() != P256::publicKeySize || encoded[0] != 0x04)
        return {};
    ParamBuild build{OSSL_PARAM_BLD_new()};
    if (!build
        || !OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, bytesOf(encoded),
                                             std::size_t(encoded.size())))
        return {};
    PkeyHandle key = fromData(build.get(), EVP_PKEY_PUBLIC_KEY);
    if (!key)
        return {};
    PkeyContext check{EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr)};
    if (!check || EVP_PKEY_public_check(check.get()) != 1)
        return {};
    return key;
}

} // namespace

P256::PrivateKey P256::PrivateKey::generate()
{
    return PrivateKey{PkeyHandle{made(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curveName))}};
}

P256::PrivateKey P256::PrivateKey::fromRaw(QByteArrayView raw)
{
    if (raw.size() != privateKeySize)
        fail(Kind::badKey);
    EcGroup group{made(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1))};
    BignumContext context{made(BN_CTX_new())};
    // A secure number, so that the parameters built from it keep the scalar where their release wipes it.
    Bignum scalar{made(BN_secure_new())};
    if (!BN_bin2bn(bytesOf(raw), int(raw.size()), scalar.get()))
        fail();
    // With group order n, the scalars 1 to n − 1 pass; n itself is refused because BN_cmp then
    // gives 0.
    if (BN_is_zero(scalar.get()) || BN_cmp(scalar.get(), EC_GROUP_get0_order(group.get())) >= 0)
        fail(Kind::badKey);
    EcPoint point{made(EC_POINT_new(group.get()))};
    // Multiplies the group's generator by the scalar; the two null arguments mean that no second
    // point is added. The result is the public point, which the raw form does not carry.
    check(EC_POINT_mul(group.get(), point.get(), scalar.get(), nullptr, nullptr, context.get()));
    PublicKey encoded;
    if (EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, encoded.data(), encoded.size(),
                           context.get())
        != encoded.size())
        fail();
    ParamBuild build{made(OSSL_PARAM_BLD_new())};
    check(OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()));
    check(OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, encoded.data(), encoded.size()));
    PkeyHandle key = fromData(build.get(), EVP_PKEY_KEYPAIR);
    if (!key)
        fail();
    return PrivateKey{std::move(key)};
}

P256::PrivateKey P256::PrivateKey::copy() const
{
    // Going through the raw scalar gives the copy a key object of its own. The temporary
    // SecretBytes lives until fromRaw() returns, so the view stays valid.
    return fromRaw(raw().view());
}

SecretBytes P256::PrivateKey::raw() const
{
    // Starting from null makes the library allocate the number, which `owned` then has to release.
    BIGNUM* scalar = nullptr;
    check(EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_PRIV_KEY, &scalar));
    Bignum owned{scalar};
    SecretBytes out{privateKeySize};
    // Pads with zeros on the left, so a scalar of 1 becomes 31 zero bytes and then 0x01.
    check(BN_bn2binpad(owned.get(), out.data(), int(out.size())));
    return out;
}

P256::PublicKey P256::PrivateKey::publicKey() const
{
    PublicKey out;
    std::size_t length = 0;
    check(EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, out.data(), out.size(), &length));
    // A shorter encoding would leave the end of the array unset, so both the length and the lead
    // byte must match before it is returned.
    if (length != out.size() || out[0] != 0x04)
        fail();
    return out;
}

P256::Signature P256::PrivateKey::sign(QByteArrayView message) const
{
    MdContext context{made(EVP_MD_CTX_new())};
    check(EVP_DigestSignInit_ex(context.get(), nullptr, "SHA256", nullptr, nullptr, key_.get(), nullptr));
    // DER needs at most 72 bytes here: two integers of up to 33 bytes with 2 header bytes each
    // make 70, and the sequence header adds 2.
    unsigned char der[80];
    std::size_t length = sizeof der;
    check(EVP_DigestSign(context.get(), der, &length, bytesOf(message), std::size_t(message.size())));
    // d2i_ECDSA_SIG advances the pointer it is given, so it gets a separate one.
    const unsigned char* read = der;
    EcdsaSignature signature{made(d2i_ECDSA_SIG(nullptr, &read, long(length)))};
    Signature out;
    // DER integers vary in length, since leading zeros are dropped and a sign byte may be added.
    // Padding puts r at bytes 0 to 31 and s at 32 to 63 every time.
    check(BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out.data(), 32) == 32);
    check(BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out.data() + 32, 32) == 32);
    return out;
}

SecretBytes P256::PrivateKey::sharedSecret(QByteArrayView peer) const
{
    PkeyHandle peerKey = publicKeyOf(peer);
    if (!peerKey)
        fail(Kind::badKey);
    PkeyContext context{made(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr))};
    check(EVP_PKEY_derive_init(context.get()));
    // The final 1 asks OpenSSL to validate the peer key here too.
    check(EVP_PKEY_derive_set_peer_ex(context.get(), peerKey.get(), 1));
    SecretBytes out{32};
    // Passes the buffer's capacity in and receives the number of bytes written.
    std::size_t length = std::size_t(out.size());
    check(EVP_PKEY_derive(context.get(), out.data(), &length));
    if (length != std::size_t(out.size()))
        fail();
    return out;
}

bool P256::isValidPublicKey(QByteArrayView key)
{
    const bool valid = bool(publicKeyOf(key));
    // A refused key can leave entries in the queue, which later code on this thread could take for
    // its own.
    ERR_clear_error();
    return valid;
}

bool P256::verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    // The checks sit in a lambda so that every early return still reaches ERR_clear_error() below.
    const auto result = [&] {
        if (signature.size() != signatureSize)
            return false;
        PkeyHandle key = publicKeyOf(publicKey);
        EcdsaSignature parsed{ECDSA_SIG_new()};
        if (!key || !parsed)
            return false;
        BIGNUM* r = BN_bin2bn(bytesOf(signature), 32, nullptr);
        BIGNUM* s = BN_bin2bn(bytesOf(signature) + 32, 32, nullptr);
        // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds. On the failure path
        // both still belong to this function, and BN_free accepts null for one that was not made.
        if (!r || !s || ECDSA_SIG_set0(parsed.get(), r, s) != 1) {
            BN_free(r);
            BN_free(s);
            return false;
        }
        // A null pointer makes i2d_ECDSA_SIG allocate the buffer, which `owned` then frees.
        unsigned char* der = nullptr;
        const int length = i2d_ECDSA_SIG(parsed.get(), &der);
        if (length <= 0)
            return false;
        std::unique_ptr<unsigned char, OpenSslFree> owned{der};
        MdContext context{EVP_MD_CTX_new()};
        // Compared with 1 because a mismatch gives 0 and other errors may give a negative value,
        // which would count as true.
        return context
               && EVP_DigestVerifyInit_ex(context.get(), nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) == 1
               && EVP_DigestVerify(context.get(), der, std::size_t(length), bytesOf(message),
                                   std::size_t(message.size()))
                      == 1;
    }();
    ERR_clear_error();
    return result;
}

} // namespace plivok
