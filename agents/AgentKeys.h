#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace plivok {

/// What a paired agent and this device both derive from the seed they share: the post id under which
/// the agent may post into a mailbox, the proof that a card comes from a holder of the seed, and the
/// four emoji the owner compares while pairing. Pure functions; a seed that is not exactly 32 bytes of
/// strict base64url gives nothing from each of them.
namespace AgentKeys {

/// 32 fresh random bytes, base64url: 43 characters.
[[nodiscard]] QString newSeed();
/// HKDF-SHA256 of the seed, info "plivok v1 agent", a zero byte and the box's UTF-8.
[[nodiscard]] std::optional<QString> post(QStringView seed, QStringView box);
/// HMAC-SHA256 under the seed of "plivok v1 agent device", a zero byte and the key; only 32-byte keys.
[[nodiscard]] std::optional<QString> deviceProof(QStringView seed, QByteArrayView pub);
/// Four emoji from the first 24 bits of a digest of both keys, as given, and the seed.
[[nodiscard]] std::optional<QStringList> emoji(QByteArrayView agentPub, QByteArrayView devicePub, QStringView seed);

} // namespace AgentKeys

} // namespace plivok
