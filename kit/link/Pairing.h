#pragma once

#include "kit/link/DeviceKey.h"
#include "kit/link/TlsParameters.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace plivok {

/// Pairing keys, identifiers and the proofs built on them. A pairing key is the only secret of the
/// local link: whoever holds it is the paired device, so it is never logged and only ever shown as
/// the pairing link.
namespace Pairing {

inline constexpr qsizetype keyLength = 32;
/// TLS_ECDHE_PSK_WITH_CHACHA20_POLY1305_SHA256 (RFC 7905), the one suite either end offers.
inline constexpr std::uint16_t cipherSuite = 0xCCAC;
inline constexpr std::string_view scheme = "vesmarick";

/// 32 fresh random bytes.
[[nodiscard]] QByteArray newKey();
/// 8 fresh random bytes as 11 characters of unpadded base64url.
[[nodiscard]] QString newID();
/// Exactly 11 characters, each an ASCII letter, digit, "_" or "-".
[[nodiscard]] bool isValidID(QStringView id);
/// A public fingerprint of a key: the first 8 bytes of its SHA-256 in lower-case hexadecimal.
[[nodiscard]] QString keyID(QByteArrayView key);

/// Parameters of a connection or a listener that accepts exactly these keys, chosen by the identity
/// the peer offers, over TLS 1.2 with the given suites.
[[nodiscard]] std::shared_ptr<const TlsParameters> tlsParameters(std::span<const DeviceKey> keys,
                                                                 std::span<const std::uint16_t> suites);
[[nodiscard]] std::shared_ptr<const TlsParameters> tlsParameters(std::span<const DeviceKey> keys);
/// Sets the TLS library up for the process and finds the names of the standard suites, so that the
/// first parameters made afterwards take a fraction of the time. From any thread; a program calls it on
/// a thread of its own while it starts.
void prepareTls() noexcept;

// Proofs that a request comes from the holder of a key, independent of the connection that carries it.
[[nodiscard]] QByteArray helloMessage(QByteArrayView identity);
[[nodiscard]] QByteArray enrollMessage(QByteArrayView identity);
using MessageBuilder = QByteArray (*)(QByteArrayView);
[[nodiscard]] QString tag(QByteArrayView payload, QByteArrayView key, MessageBuilder message);
/// Accepts either base64 alphabet, padded or not; compares the whole code in constant time.
[[nodiscard]] bool checkTag(QStringView tag, QByteArrayView payload, QByteArrayView key, MessageBuilder message);

[[nodiscard]] QString helloProof(const DeviceKey& key);
[[nodiscard]] bool checkHello(QStringView tag, const DeviceKey& key);
[[nodiscard]] QString enrollProof(const DeviceKey& key);
[[nodiscard]] bool checkEnroll(QStringView tag, const DeviceKey& key);

} // namespace Pairing

} // namespace plivok
