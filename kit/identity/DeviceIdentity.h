#pragma once

#include "base/X25519.h"
#include "kit/identity/KeyBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace plivok {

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

    /// The identity kept under `key`, when it holds exactly 32 bytes. Never writes; a store that fails
    /// reads as holding nothing. `Store` is this device's secret store.
    template <class Store>
    [[nodiscard]] static std::optional<DeviceIdentity> stored(const Store& store, const QString& key)
    {
        const std::optional<QByteArray> bytes = store.read(key);
        if (!bytes || bytes->size() != X25519::keySize)
            return std::nullopt;
        return DeviceIdentity{X25519::PrivateKey::fromRaw(*bytes)};
    }

    /// The identity kept under `key`, made and written on first use. A stored value that is no key is
    /// replaced. The store's errors pass through: a store that cannot answer must never look empty, or
    /// a working key would be overwritten.
    template <class Store>
    [[nodiscard]] static DeviceIdentity loadOrCreate(Store& store, const QString& key)
    {
        if (const std::optional<QByteArray> bytes = store.load(key); bytes && bytes->size() == X25519::keySize)
            return DeviceIdentity{X25519::PrivateKey::fromRaw(*bytes)};
        DeviceIdentity made{X25519::PrivateKey::generate()};
        store.write(made.privateKey_.raw().view().toByteArray(), key);
        return made;
    }

private:
    X25519::PrivateKey privateKey_;
};

} // namespace plivok
