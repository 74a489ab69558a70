/*
 * Keeps one JSON value in the shared store, and lets an account through in either direction only
 * when its server matches the configured default.
 */
#include "kit/shares/SyncedAccount.h"

#include "kit/ownid/NameDirectory.h"

namespace plivok {

namespace {

constexpr QLatin1StringView key{"relay.account"};

} // namespace

SyncedAccount::SyncedAccount(SharedStore& shared, std::optional<UrlText> defaultServer)
    : shared_(shared), defaultServer_(std::move(defaultServer))
{
}

bool SyncedAccount::isDefault(const UrlText& server) const
{
    // Without a default this is false for every server, so load returns nothing and save writes
    // nothing.
    return defaultServer_ && sameServer(server, *defaultServer_);
}

std::optional<RelayAccount> SyncedAccount::load() const
{
    const auto stored = shared_.read(key);
    if (!stored)
        return std::nullopt;
    try {
        auto account = Json::decode<RelayAccount>(*stored);
        if (isDefault(account.server))
            return account;
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

void SyncedAccount::save(const RelayAccount& account)
{
    if (isDefault(account.server))
        shared_.write(Json::encode(account), key);
}

void SyncedAccount::remove()
{
    // No server is checked here: whatever lies under the key goes.
    shared_.remove(key);
}

} // namespace plivok
