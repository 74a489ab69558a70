#include "app/hub/PendingGroupStore.h"

namespace plivok {

PendingGroupStore::PendingGroupStore(std::shared_ptr<Keychain> keychain, QString group)
    : grouped_(keychain, std::move(group)), ungrouped_(std::move(keychain), std::nullopt)
{
}

std::optional<QByteArray> PendingGroupStore::load(const QString& key) const
{
    if (auto value = grouped_.load(key))
        return value;
    return ungrouped_.load(key);
}

void PendingGroupStore::write(const QByteArray& value, const QString& key)
{
    grouped_.write(value, key);
    ungrouped_.write(value, key);
}

void PendingGroupStore::remove(const QString& key) noexcept
{
    grouped_.remove(key);
    ungrouped_.remove(key);
}

} // namespace plivok
