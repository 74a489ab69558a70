#pragma once

#include "platform/KeyStore.h"
#include "platform/SecretStore.h"

namespace plivok {

/// Secrets in the keychain as KeyStore items, written for this device only, in the access group when
/// one is given.
class KeychainSecretStore final : public SecretStore {
public:
    KeychainSecretStore(std::shared_ptr<Keychain> keychain, std::optional<QString> accessGroup);

    [[nodiscard]] const std::optional<QString>& accessGroup() const { return accessGroup_; }

    [[nodiscard]] std::optional<QByteArray> read(const QString& key) const noexcept override;
    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const override;
    void write(const QByteArray& value, const QString& key) override;
    void remove(const QString& key) noexcept override;

private:
    KeyStore keys_;
    std::optional<QString> accessGroup_;
};

} // namespace plivok
