/*
 * Binds a KeyStore to one access group, fixed at construction, and forwards every call with it.
 * Failures behave as in KeyStore: load and write throw, read and remove do not.
 */
#include "platform/KeychainSecretStore.h"

namespace plivok {

// Without a group the items are the ungrouped ones, which are distinct from items of the same name
// in a group.
KeychainSecretStore::KeychainSecretStore(std::shared_ptr<Keychain> keychain, std::optional<QString> accessGroup)
    : keys_(std::move(keychain)), accessGroup_(std::move(accessGroup))
{
}

std::optional<QByteArray> KeychainSecretStore::read(const QString& key) const noexcept
{
    return keys_.read(key, accessGroup_);
}

std::optional<QByteArray> KeychainSecretStore::load(const QString& key) const
{
    return keys_.load(key, accessGroup_);
}

void KeychainSecretStore::write(const QByteArray& value, const QString& key)
{
    keys_.write(value, key, accessGroup_, true);
}

void KeychainSecretStore::remove(const QString& key) noexcept
{
    keys_.remove(key, accessGroup_);
}

} // namespace plivok
