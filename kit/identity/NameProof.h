#pragma once

#include "base/Clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// The directory's 72-byte statement that an @name belongs to a person key until an expiry: eight
/// bytes of expiry (seconds since 1970, big-endian) and the directory key's signature.
class NameProof {
public:
    static constexpr qsizetype size = 72;
    /// How long a proof is issued for, and the age after which the owner's side asks for a new one.
    static constexpr std::int64_t lifetime = 2'592'000;
    static constexpr std::int64_t renewAfter = 604'800;

    /// The trusted directory keys from the configured key, 43 characters of base64url; empty when
    /// none is configured or it does not decode, and then no proof is accepted.
    [[nodiscard]] static std::vector<QByteArray> trustedKeys(std::optional<QStringView> configuredKey);

    /// True when the proof is signed by one of the trusted keys for exactly this @name and person key
    /// and has not expired: a proof still holds during its expiry second.
    [[nodiscard]] static bool verify(QByteArrayView proof, QStringView handle, QByteArrayView person,
                                     std::span<const QByteArray> trustedKeys, WallTime now);

    /// Seconds since 1970 when the proof expires; nothing for a proof of another size or an expiry past
    /// what a signed 64-bit number holds.
    [[nodiscard]] static std::optional<std::int64_t> expiry(QByteArrayView proof);

    /// What the directory signs: the @name, one zero byte, the person key, the expiry's eight bytes.
    [[nodiscard]] static QByteArray payload(QStringView handle, QByteArrayView person, QByteArrayView expiry);
};

} // namespace plivok
