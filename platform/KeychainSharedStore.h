#pragma once

#include "platform/Keychain.h"
#include "platform/SharedStore.h"

namespace plivok {

/// The shared store as keychain items of the service "pl.vesmarick.wspolne" in one access group. It
/// syncs nothing itself: the owner's identity reaches this computer from the phone over the link.
class KeychainSharedStore final : public SharedStore {
public:
    static constexpr QStringView service = u"pl.vesmarick.wspolne";

    KeychainSharedStore(std::shared_ptr<Keychain> keychain, QString accessGroup);

    [[nodiscard]] const QString& accessGroup() const { return accessGroup_; }

    [[nodiscard]] std::optional<QByteArray> read(const QString& key) const override;
    void write(const QByteArray& value, const QString& key) override;
    void remove(const QString& key) noexcept override;
    [[nodiscard]] std::vector<QString> keys(QStringView prefix) const override;

private:
    [[nodiscard]] KeychainItem item(const QString& key) const;

    std::shared_ptr<Keychain> keychain_;
    QString accessGroup_;
};

} // namespace plivok
