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
    // A value left in the group alone would be read as stored, though the write was reported as failed.
    const auto before = grouped_.load(key);
    grouped_.write(value, key);
    try {
        ungrouped_.write(value, key);
    } catch (...) {
        try {
            if (before)
                grouped_.write(*before, key);
            else
                grouped_.remove(key);
        } catch (...) {
            // The write's own failure is the one to report, even when the group cannot be set back.
        }
        throw;
    }
}

void PendingGroupStore::remove(const QString& key) noexcept
{
    grouped_.remove(key);
    ungrouped_.remove(key);
}

} // namespace plivok
