/*
 * Turns every standard exception from load() into nothing, so read() can be noexcept.
 */
#include "platform/SecretStore.h"

#include <exception>

namespace plivok {

std::optional<QByteArray> SecretStore::read(const QString& key) const noexcept
{
    try {
        return load(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace plivok
