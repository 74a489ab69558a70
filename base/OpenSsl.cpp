#include "base/OpenSsl.h"

#include <openssl/err.h>

namespace plivok::detail {

void PkeyFree::operator()(evp_pkey_st* key) const noexcept
{
    EVP_PKEY_free(key);
}

void fail(CryptoError::Kind kind)
{
    ERR_clear_error();
    throw CryptoError{kind};
}

} // namespace plivok::detail
