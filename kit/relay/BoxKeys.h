#pragma once

#include "base/Json.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plivok {

/// The credentials of this device's mailbox on the relay: its id, the key that reads it, and the
/// device's own poster id. Made here from random bytes and kept as one record in the secret store.
struct BoxKeys {
    /// 16 random bytes, base64url: 22 characters.
    QString box;
    /// 32 random bytes, base64url: 43 characters.
    QString readKey;
    /// 32 random bytes, base64url: 43 characters.
    QString ownPost;

    [[nodiscard]] static BoxKeys generate();
    /// A fresh 256-bit random value in unpadded base64url.
    [[nodiscard]] static QString random256();

    /// The set held by `json` when it is well formed; nothing otherwise.
    [[nodiscard]] static std::optional<BoxKeys> decode(QByteArrayView json);
    [[nodiscard]] QByteArray encode() const;

    /// The valid set stored under `key`; nothing when it is absent, unreadable or malformed.
    [[nodiscard]] static std::optional<BoxKeys> load(const SecretStore& store, const QString& key);
    /// The stored set, or a new one written in its place when none is stored or what is stored is
    /// malformed. A store that cannot answer throws, so a locked keyring never leads to new keys.
    [[nodiscard]] static BoxKeys loadOrCreate(SecretStore& store, const QString& key);
    void save(SecretStore& store, const QString& key) const;

    [[nodiscard]] bool isValid() const;

    static auto json()
    {
        return Json::fields(Json::field("box", &BoxKeys::box), Json::field("readKey", &BoxKeys::readKey),
                            Json::field("ownPost", &BoxKeys::ownPost));
    }

    friend bool operator==(const BoxKeys&, const BoxKeys&) = default;
};

} // namespace plivok
