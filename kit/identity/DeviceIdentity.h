#pragma once

#include "base/X25519.h"
#include "kit/identity/KeyBytes.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace plivok {

class SecretStore;

/// This installation's X25519 key: it opens sealed parcels and takes part in the pairing proofs.
class DeviceIdentity {
public:
    explicit DeviceIdentity(X25519::PrivateKey privateKey) : privateKey_(std::move(privateKey)) {}

    [[nodiscard]] DeviceIdentity copy() const { return DeviceIdentity{privateKey_.copy()}; }

    [[nodiscard]] const X25519::PrivateKey& privateKey() const { return privateKey_; }
    [[nodiscard]] Key32 publicKey() const { return privateKey_.publicKey(); }
    [[nodiscard]] QString shortID() const { return shortID(bytesOf(publicKey())); }

    /// The short id of any key: base64url of the first 8 bytes of its SHA-256, 11 characters. The bytes
    /// are hashed as given, whatever their length.
    [[nodiscard]] static QString shortID(QByteArrayView publicKey);

private:
    X25519::PrivateKey privateKey_;
};

} // namespace plivok
