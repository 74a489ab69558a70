#pragma once

#include "base/Log.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/exchange/PendingPoster.h"
#include "kit/exchange/PeopleExchangeHost.h"
#include "kit/relay/BoxKeys.h"
#include "kit/relay/PosterRegistry.h"
#include "platform/SecretStore.h"

#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace plivok {

/// Takes post ids off the relay so that the people who held them can post no more. A withdrawal is
/// written down before the relay is asked and crossed out only once the relay confirms it, so one that
/// fails, or that a quit interrupts, is tried again at the next retry. Main thread; the list is read
/// and written whole on `keychain`, a pool of one thread, so two changes never overlap.
class PosterWithdrawals {
public:
    using Posters = std::function<std::shared_ptr<PosterRegistry>(const UrlText& server)>;

    PosterWithdrawals(PeopleExchangeHost& host, SecretStore& secrets, QThreadPool& keychain, Posters posters);

    /// Records all of `posts` for this mailbox, then withdraws them one after the other, reading the
    /// host's keys and server before each. Without mailbox keys nothing is recorded. Never throws.
    [[nodiscard]] Task<void> withdraw(std::vector<QString> posts);
    /// The first half of withdraw(): the records, once written. Never throws.
    [[nodiscard]] Task<std::vector<PendingPoster>> record(std::vector<QString> posts);
    /// The second half: asks the relay for each record and crosses out the ones it confirms.
    [[nodiscard]] Task<void> send(std::vector<PendingPoster> records);
    /// One post: recorded, then withdrawn when a server is known. Never throws.
    [[nodiscard]] Task<void> removePoster(QString post, std::optional<BoxKeys> keys, std::optional<UrlText> server);
    /// Asks again for every recorded withdrawal of `keys`' mailbox; records of another mailbox, and of
    /// a post a listed person still holds (the removal it was written for never happened), are dropped
    /// unasked. The posts still not withdrawn; nothing when the list cannot be read.
    [[nodiscard]] Task<std::optional<std::set<QString>>> retry(BoxKeys keys, UrlText server);

    /// Throws the store's error.
    [[nodiscard]] Task<std::vector<PendingPoster>> load();

private:
    [[nodiscard]] Task<void> remember(std::vector<PendingPoster> records);
    [[nodiscard]] Task<void> forget(PendingPoster record);
    /// Asks the relay; true when the post is gone, also when the relay never knew it.
    [[nodiscard]] Task<bool> ask(PendingPoster record, BoxKeys keys, UrlText server, const char* failure);

    PeopleExchangeHost& host_;
    SecretStore& secrets_;
    QThreadPool& keychain_;
    Posters posters_;
    Log log_{"ludzie"};
};

} // namespace plivok
