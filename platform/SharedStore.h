#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace plivok {

/// Small values that the owner's devices share: the owner's person record ("osoba", "porzucone"), own
/// devices ("urzadzenie."), contacts ("osoba."), agents ("agent."), this computer's invitations ("mac.").
/// One flat key space; each user owns its keys and what they hold.
///
/// The calls are synchronous and may block on the keychain; the main thread makes them through
/// offThread. Implementations may be called from any thread and cache nothing.
class SharedStore {
public:
    virtual ~SharedStore() = default;

    /// The bytes, or nothing when the key is absent. Throws KeychainError when the store cannot say.
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString& key) const = 0;
    /// The key holds exactly these bytes afterwards. Throws KeychainError; the old value then stays.
    virtual void write(const QByteArray& value, const QString& key) = 0;
    /// Never fails; removing a missing key does nothing.
    virtual void remove(const QString& key) noexcept = 0;
    /// Every key that starts with `prefix`, ascending in byte order. Throws KeychainError.
    [[nodiscard]] virtual std::vector<QString> keys(QStringView prefix) const = 0;

protected:
    /// Keeps the keys that start with `prefix`, sorted in byte order of their UTF-8.
    static std::vector<QString> sortedWithPrefix(std::vector<QString> keys, QStringView prefix);
};

} // namespace plivok
