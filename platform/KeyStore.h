#pragma once

#include "platform/Keychain.h"

namespace plivok {

/// Named secrets of the local link and of the application's secret store, all under the service
/// "pl.vesmarick.pairing": "station", "device." + a device id, the console's "reruvu." items.
///
/// The calls block on the keychain; the main thread makes them through offThread.
class KeyStore {
public:
    static constexpr QStringView service = u"pl.vesmarick.pairing";

    explicit KeyStore(std::shared_ptr<Keychain> keychain);

    /// The item that `name` stands for: a name with and without a group are two items.
    [[nodiscard]] static KeychainItem query(const QString& name, const std::optional<QString>& accessGroup = {});

    /// The bytes, or nothing, also when the keychain cannot answer.
    [[nodiscard]] std::optional<QByteArray> read(const QString& name,
                                                 const std::optional<QString>& accessGroup = {}) const noexcept;
    /// The bytes, or nothing when there is no such item; KeychainError when the keychain cannot say.
    [[nodiscard]] std::optional<QByteArray> load(const QString& name,
                                                 const std::optional<QString>& accessGroup = {}) const;
    /// Creates or replaces in place; a failure leaves the old value. Nothing here ever leaves this
    /// device, so `thisDeviceOnly` changes nothing on Linux and is taken for the callers' sake.
    void write(const QByteArray& value, const QString& name, const std::optional<QString>& accessGroup = {},
               bool thisDeviceOnly = false);
    /// Never reports anything.
    void remove(const QString& name, const std::optional<QString>& accessGroup = {}) noexcept;
    /// Removes every item of the service in the group; never reports anything.
    void removeAll(const std::optional<QString>& accessGroup = {}) noexcept;

private:
    std::shared_ptr<Keychain> keychain_;
};

} // namespace plivok
