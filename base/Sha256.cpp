/*
 * Wraps OpenSSL's SHA-256: hash() does it in one call, while the constructor, add() and finish()
 * drive one context that is left initialised for the next piece. A failing step goes through
 * check().
 */
#include "base/Sha256.h"

#include "base/OpenSsl.h"

namespace plivok {

using detail::bytesOf;
using detail::check;

void Sha256::Free::operator()(evp_md_ctx_st* context) const noexcept
{
    EVP_MD_CTX_free(context);
}

Sha256::Digest Sha256::hash(QByteArrayView data)
{
    Digest digest;
    check(EVP_Digest(bytesOf(data), std::size_t(data.size()), digest.data(), nullptr, EVP_sha256(), nullptr));
    return digest;
}

Sha256::Sha256() : context_(detail::made(EVP_MD_CTX_new()))
{
    check(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr));
}

Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

Sha256& Sha256::add(QByteArrayView data)
{
    check(EVP_DigestUpdate(context_.get(), bytesOf(data), std::size_t(data.size())));
    return *this;
}

Sha256::Digest Sha256::finish()
{
    Digest digest;
    check(EVP_DigestFinal_ex(context_.get(), digest.data(), nullptr));
    // A finalised context takes no more data until it is initialised again; with this, add() may
    // follow finish() directly.
    check(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr));
    return digest;
}

} // namespace plivok
