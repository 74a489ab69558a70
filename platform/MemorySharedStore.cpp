/*
 * Keeps shared values in a map behind one mutex, and read returns a copy, so no caller holds a
 * reference into the map.
 */
#include "platform/MemorySharedStore.h"

namespace plivok {

std::optional<QByteArray> MemorySharedStore::read(const QString& key) const
{
    const std::lock_guard hold(lock_);
    const auto found = items_.find(key);
    return found == items_.end() ? std::nullopt : std::optional(found->second);
}

void MemorySharedStore::write(const QByteArray& value, const QString& key)
{
    const std::lock_guard hold(lock_);
    items_.insert_or_assign(key, value);
}

void MemorySharedStore::remove(const QString& key) noexcept
{
    const std::lock_guard hold(lock_);
    items_.erase(key);
}

std::vector<QString> MemorySharedStore::keys(QStringView prefix) const
{
    // Keys are copied under the lock and passed to sortedWithPrefix after it is released, which
    // keeps the lock short.
    std::vector<QString> all;
    {
        const std::lock_guard hold(lock_);
        for (const auto& [key, value] : items_)
            all.push_back(key);
    }
    return sortedWithPrefix(std::move(all), prefix);
}

} // namespace plivok
