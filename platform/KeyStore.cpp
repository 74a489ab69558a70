/*
 * Maps names to keychain items of one service and passes each call on to the shared keychain.
 * Reading comes in two forms, load, which lets failures through, and read, which turns them into
 * nothing.
 */
#include "platform/KeyStore.h"

#include "base/Log.h"

namespace plivok {

namespace {

constexpr Log log{"klucze"};

} // namespace

KeyStore::KeyStore(std::shared_ptr<Keychain> keychain) : keychain_(std::move(keychain)) {}

KeychainItem KeyStore::query(const QString& name, const std::optional<QString>& accessGroup)
{
    return {service.toString(), name, accessGroup};
}

std::optional<QByteArray> KeyStore::read(const QString& name, const std::optional<QString>& accessGroup) const noexcept
{
    try {
        // Nothing here may mean a missing item or a failed keychain; code that would create a key
        // when none exists needs load, which tells the two apart.
        return load(name, accessGroup);
    } catch (const std::exception& error) {
        log.warning("odczyt klucza się nie udał: %1", QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<QByteArray> KeyStore::load(const QString& name, const std::optional<QString>& accessGroup) const
{
    return keychain_->find(query(name, accessGroup));
}

void KeyStore::write(const QByteArray& value, const QString& name, const std::optional<QString>& accessGroup,
                     bool /*thisDeviceOnly*/)
{
    keychain_->store(query(name, accessGroup), value);
}

// The error ends here in a log line, so a caller that must know the item is gone has to load it
// again.
void KeyStore::remove(const QString& name, const std::optional<QString>& accessGroup) noexcept
{
    try {
        keychain_->erase(query(name, accessGroup));
    } catch (const std::exception& error) {
        log.warning("usunięcie klucza się nie udało: %1", QString::fromUtf8(error.what()));
    }
}

void KeyStore::removeAll(const std::optional<QString>& accessGroup) noexcept
{
    try {
        // The names are collected before the first removal. Each remove handles its own failure,
        // so one stubborn item does not keep the rest; the outer catch serves the listing.
        for (const auto& name : keychain_->accounts(service.toString(), accessGroup))
            remove(name, accessGroup);
    } catch (const std::exception& error) {
        log.warning("usunięcie kluczy się nie udało: %1", QString::fromUtf8(error.what()));
    }
}

} // namespace plivok
