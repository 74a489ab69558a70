#pragma once

#include "base/UrlText.h"
#include "kit/model/RelayAccount.h"
#include "platform/SharedStore.h"

#include <optional>

namespace plivok {

/// The relay account that the owner's devices share, kept under "relay.account" in their shared store.
/// Only an account on the service's own relay is shared: another server's is neither written nor read.
class SyncedAccount {
public:
    /// `shared` must outlive this; `defaultServer` is the service's relay, none when it is not set.
    SyncedAccount(SharedStore& shared, std::optional<UrlText> defaultServer);

    /// Nothing when absent, unreadable (left in place) or for another server. The store's own failures
    /// are thrown.
    [[nodiscard]] std::optional<RelayAccount> load() const;
    /// Writes nothing, and says nothing, for an account on another server.
    void save(const RelayAccount& account);
    void remove();

private:
    [[nodiscard]] bool isDefault(const UrlText& server) const;

    SharedStore& shared_;
    std::optional<UrlText> defaultServer_;
};

} // namespace plivok
