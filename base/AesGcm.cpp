/*
 * Seals and opens messages with AES-256-GCM on one OpenSSL context kept for the object's life. The
 * constructor sets the key once; each message then sets only its nonce and direction, followed by
 * additional data, text and tag, in that order. The span overloads do the cipher work, and the
 * rest allocate the result or handle the leading nonce and pass on to them.
 */
#include "base/AesGcm.h"

#include "base/OpenSsl.h"

#include <openssl/crypto.h>

#include <climits>

namespace plivok {

using detail::bytesOf;
using detail::check;
using detail::fail;
using Kind = CryptoError::Kind;

namespace {

// The library counts lengths in int.
void mustFit(QByteArrayView bytes)
{
    // Leaves room for the tag, so text and tag together still fit an int: the largest size
    // accepted is 2,147,483,631.
    if (bytes.size() > INT_MAX - AesGcm::tagSize)
        fail(Kind::badInput);
}

std::span<std::uint8_t> spanOf(QByteArray& bytes)
{
    return {reinterpret_cast<std::uint8_t*>(bytes.data()), std::size_t(bytes.size())};
}

} // namespace

void AesGcm::Free::operator()(evp_cipher_ctx_st* context) const noexcept
{
    EVP_CIPHER_CTX_free(context);
}

// Sets cipher and key but no nonce, so the object cannot process a message until seal or open
// supplies one.
AesGcm::AesGcm(QByteArrayView key) : context_(detail::made(EVP_CIPHER_CTX_new()))
{
    if (key.size() != keySize)
        fail(Kind::badKey);
    // The context keeps the expanded key and wipes it when freed.
    check(EVP_CipherInit_ex(context_.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), nullptr, 1));
}

// A moved-from object has a null context and is fit only for destruction or assignment.
AesGcm::AesGcm(AesGcm&&) noexcept = default;
AesGcm& AesGcm::operator=(AesGcm&&) noexcept = default;
AesGcm::~AesGcm() = default;

void AesGcm::seal(QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad, std::span<std::uint8_t> out)
{
    if (nonce.size() != nonceSize || out.size() != std::size_t(plaintext.size() + tagSize))
        fail(Kind::badInput);
    mustFit(plaintext);
    mustFit(aad);
    auto* context = context_.get();
    int written = 0;
    // Null cipher and key keep those the constructor set; only the nonce and the direction (1
    // encrypts, 0 decrypts) change.
    check(EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, bytesOf(nonce), 1));
    // A null output marks the input as authenticated but not encrypted; GCM takes it before any
    // text.
    if (!aad.empty())
        check(EVP_CipherUpdate(context, nullptr, &written, bytesOf(aad), int(aad.size())));
    if (!plaintext.empty())
        check(EVP_CipherUpdate(context, out.data(), &written, bytesOf(plaintext), int(plaintext.size())));
    // Finishing adds no ciphertext in GCM but computes the tag, so the tag can be fetched only
    // afterwards. Five bytes of plaintext fill out[0..4], and the tag fills out[5..20].
    check(EVP_CipherFinal_ex(context, out.data() + plaintext.size(), &written));
    check(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, int(tagSize), out.data() + plaintext.size()));
}

void AesGcm::open(QByteArrayView nonce, QByteArrayView sealed, QByteArrayView aad, std::span<std::uint8_t> out)
{
    // Tested first, because the subtraction below would go negative on a shorter message.
    if (sealed.size() < tagSize)
        fail(Kind::rejected);
    if (nonce.size() != nonceSize || out.size() != std::size_t(sealed.size() - tagSize))
        fail(Kind::badInput);
    mustFit(sealed);
    mustFit(aad);
    const auto length = int(sealed.size() - tagSize);
    auto* context = context_.get();
    int written = 0;
    check(EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, bytesOf(nonce), 0));
    if (!aad.empty())
        check(EVP_CipherUpdate(context, nullptr, &written, bytesOf(aad), int(aad.size())));
    if (length > 0)
        check(EVP_CipherUpdate(context, out.data(), &written, bytesOf(sealed), length));
    // The expected tag must be in place before the final call, which compares it. The cast only
    // satisfies the call's signature; the tag is read, not written.
    check(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, int(tagSize),
                              const_cast<unsigned char*>(bytesOf(sealed)) + length));
    // This is the tag comparison, so a failure means a message that did not authenticate and is
    // reported as rejected, not passed to check.
    if (EVP_CipherFinal_ex(context, out.data() + length, &written) != 1) {
        // Plaintext that failed authentication is never handed out.
        OPENSSL_cleanse(out.data(), out.size());
        fail(Kind::rejected);
    }
}

QByteArray AesGcm::seal(QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad)
{
    QByteArray out(plaintext.size() + tagSize, Qt::Uninitialized);
    seal(nonce, plaintext, aad, spanOf(out));
    return out;
}

QByteArray AesGcm::open(QByteArrayView nonce, QByteArrayView sealed, QByteArrayView aad)
{
    // Repeated from the overload below, since the array's size is computed before that runs.
    if (sealed.size() < tagSize)
        fail(Kind::rejected);
    QByteArray out(sealed.size() - tagSize, Qt::Uninitialized);
    open(nonce, sealed, aad, spanOf(out));
    return out;
}

QByteArray AesGcm::sealCombined(QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad)
{
    // Checked before the copy, which reads nonceSize bytes whatever the view holds.
    if (nonce.size() != nonceSize)
        fail(Kind::badInput);
    QByteArray out(nonceSize + plaintext.size() + tagSize, Qt::Uninitialized);
    std::copy_n(nonce.data(), nonceSize, out.data());
    seal(nonce, plaintext, aad, spanOf(out).subspan(nonceSize));
    return out;
}

QByteArray AesGcm::openCombined(QByteArrayView combined, QByteArrayView aad)
{
    // 28 bytes is an empty message. With 33, the first 12 are the nonce and the other 21 hold 5 of
    // ciphertext and the tag.
    if (combined.size() < nonceSize + tagSize)
        fail(Kind::rejected);
    return open(combined.first(nonceSize), combined.sliced(nonceSize), aad);
}

} // namespace plivok
