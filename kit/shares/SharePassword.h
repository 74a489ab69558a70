#pragma once

#include "base/SecretBytes.h"
#include "kit/relay/SharePasswordSetting.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace plivok {

/// A share's password as the relay may know it: a salted, slow verifier. The password and the key
/// derived from it never leave the device. The derivations are slow by design: run them off the main
/// thread.
class SharePassword {
public:
    using Setting = SharePasswordSetting;

    static constexpr std::int64_t iterations = 600'000;
    static constexpr qsizetype saltSize = 16;

    /// Blanks and line breaks off both ends, then canonical composition, so a password typed with a
    /// combining accent is the same password.
    [[nodiscard]] static QString normalize(const QString& password);
    /// 16 bytes from the system's secure source.
    [[nodiscard]] static QByteArray newSalt();
    /// PBKDF2-HMAC-SHA256 of the normalised password, then HKDF-SHA256 labelled for passwords: 32 bytes.
    /// CryptoError when the count is below 1 or does not fit 32 bits; no key is made then.
    [[nodiscard]] static SecretBytes key(const QString& password, const QByteArray& salt, std::int64_t rounds);
    /// The salt as given, 600,000 rounds, and SHA-256 of the key.
    [[nodiscard]] static Setting setting(const QString& password, const QByteArray& salt);
};

} // namespace plivok
