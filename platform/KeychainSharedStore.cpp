/*
 * Keeps shared entries as keychain items, with one helper building the address for reading,
 * writing and removing, so all three reach the same item. Listing uses the same service and group.
 */
#include "platform/KeychainSharedStore.h"

namespace plivok {

KeychainSharedStore::KeychainSharedStore(std::shared_ptr<Keychain> keychain, QString accessGroup)
    : keychain_(std::move(keychain)), accessGroup_(std::move(accessGroup))
{
}

KeychainItem KeychainSharedStore::item(const QString& key) const
{
    return {service.toString(), key, accessGroup_};
}

// Unlike removal, a keychain failure reaches the caller here, so an empty result means that the
// item does not exist.
std::optional<QByteArray> KeychainSharedStore::read(const QString& key) const
{
    return keychain_->find(item(key));
}

void KeychainSharedStore::write(const QByteArray& value, const QString& key)
{
    keychain_->store(item(key), value);
}

void KeychainSharedStore::remove(const QString& key) noexcept
{
    try {
        keychain_->erase(item(key));
    } catch (const std::exception&) {
        // Removing reports nothing: the caller's next read shows what is there.
    }
}

std::vector<QString> KeychainSharedStore::keys(QStringView prefix) const
{
    // The keychain lists accounts in no set order and knows no prefixes, so both are dealt with
    // here.
    return sortedWithPrefix(keychain_->accounts(service.toString(), accessGroup_), prefix);
}

} // namespace plivok
