#pragma once

#include "base/SecretBytes.h"

#include <QByteArrayView>

#include <cstdint>

namespace plivok {

/// PBKDF2 with HMAC-SHA256 (RFC 8018). Slow by design: call it off the main thread.
class Pbkdf2 {
public:
    /// `length` bytes (at least 1) after `iterations` rounds (at least 1); CryptoError otherwise. Salt and
    /// password of any length are taken as they are.
    [[nodiscard]] static SecretBytes sha256(QByteArrayView password, QByteArrayView salt, std::uint32_t iterations,
                                            qsizetype length);
};

} // namespace plivok
