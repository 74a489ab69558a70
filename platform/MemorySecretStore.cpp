/*
 * Keeps secrets in a map behind one mutex, which each method holds for its whole body; load
 * returns a copy that later writes leave alone.
 */
#include "platform/MemorySecretStore.h"

namespace plivok {

std::optional<QByteArray> MemorySecretStore::load(const QString& key) const
{
    const std::lock_guard hold(lock_);
    const auto found = items_.find(key);
    return found == items_.end() ? std::nullopt : std::optional(found->second);
}

void MemorySecretStore::write(const QByteArray& value, const QString& key)
{
    const std::lock_guard hold(lock_);
    items_.insert_or_assign(key, value);
}

void MemorySecretStore::remove(const QString& key) noexcept
{
    const std::lock_guard hold(lock_);
    // Erasing an absent key does nothing.
    items_.erase(key);
}

} // namespace plivok
