/*
 * Overwrites secrets through OpenSSL, with the string version passing its characters to the raw
 * one.
 */
#include "base/SecretWipe.h"

#include <openssl/crypto.h>

namespace plivok {

void wipeSecret(void* data, std::size_t size) noexcept
{
    OPENSSL_cleanse(data, size);
}

void wipeSecret(QString& text) noexcept
{
    // Checked first, since data() on a shared string would detach and wipe only a fresh copy.
    if (text.isDetached() && !text.isEmpty())
        wipeSecret(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace plivok
