#pragma once

#include "base/SecretBytes.h"

#include <QByteArrayView>

namespace plivok {

/// HKDF with SHA-256 (RFC 5869). An empty salt is the standard's default, 32 zero bytes.
class Hkdf {
public:
    static constexpr qsizetype hashSize = 32;
    static constexpr qsizetype maxLength = 255 * hashSize;

    /// The pseudorandom key, 32 bytes.
    [[nodiscard]] static SecretBytes extract(QByteArrayView salt, QByteArrayView ikm);
    /// `length` bytes, 1 to 8160, from a pseudorandom key of at least 32 bytes; CryptoError otherwise.
    [[nodiscard]] static SecretBytes expand(QByteArrayView prk, QByteArrayView info, qsizetype length);
    /// Extract, then expand.
    [[nodiscard]] static SecretBytes derive(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info,
                                            qsizetype length);
};

} // namespace plivok
