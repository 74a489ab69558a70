#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace plivok {

/// Named secrets that stay on this device: the relay account, mailbox keys, share keys and passwords,
/// the upload link, the keys of paired devices.
///
/// The calls are synchronous and may block on the keychain; the main thread makes them through
/// offThread. Implementations may be called from any thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    /// The bytes, or nothing: absence and every failure of the store give nothing. Only for callers
    /// that would treat both alike; one that might write when nothing is there uses load().
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString& key) const noexcept;
    /// The bytes, or nothing when the key is absent. Throws KeychainError when the store cannot say.
    [[nodiscard]] virtual std::optional<QByteArray> load(const QString& key) const = 0;
    /// Replaces any value under `key`. Throws KeychainError; the old value then stays.
    virtual void write(const QByteArray& value, const QString& key) = 0;
    /// Never fails; removing a missing key does nothing.
    virtual void remove(const QString& key) noexcept = 0;
};

} // namespace plivok
