#pragma once

#include "platform/Keychain.h"

#include <mutex>

namespace plivok {

/// Secrets as items of the desktop's Secret Service on the session bus, in its default collection,
/// with the attributes "service", "account" and "group" ("" for none).
///
/// Nothing here ever asks the owner to unlock: a locked item or collection is KeychainError `locked`,
/// also where the item is absent, since a locked collection cannot tell.
class SecretServiceKeychain final : public Keychain {
public:
    SecretServiceKeychain();
    ~SecretServiceKeychain() override;
    SecretServiceKeychain(const SecretServiceKeychain&) = delete;
    SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

    [[nodiscard]] std::optional<QByteArray> find(const KeychainItem& item) const override;
    void store(const KeychainItem& item, const QByteArray& value) override;
    void erase(const KeychainItem& item) override;
    [[nodiscard]] std::vector<QString> accounts(const QString& service,
                                                const std::optional<QString>& group) const override;

    /// True when a Secret Service answers on the session bus and has a default collection, locked or not.
    [[nodiscard]] static bool present();

    struct Connection;

private:
    template <class Work>
    auto withConnection(Work work) const;

    mutable std::mutex lock_;
    mutable std::unique_ptr<Connection> connection_;
};

} // namespace plivok
