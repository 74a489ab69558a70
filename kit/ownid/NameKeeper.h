#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/FindKey.h"
#include "kit/identity/KeyBytes.h"
#include "kit/ownid/NameCheck.h"
#include "kit/ownid/NameDirectoring.h"
#include "kit/ownid/PersonKeeper.h"
#include "kit/relay/BoxKeys.h"
#include "kit/relay/PosterRegistry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// The owner's own @name: whether a typed one can be had, claiming, changing and releasing it, taking
/// over one claimed on another own device, and keeping the directory's proof, its copy of the own card
/// and the owner's findability current.
///
/// Everything it shows is derived from the person keeper, whose observers hear of every change. Each
/// change of the own record is handed to the person keeper as an edit of the record as it then stands,
/// never as a copy taken before a suspension. A poster registered for a publication that then fails is
/// removed again, so no live poster is left that the own record does not name.
///
/// Confined to the thread that made it. The tasks suspend while the directory or a relay answers, and
/// while the stores are asked: every reading and writing of the stores they do goes through `Stores`,
/// one step at a time, so that a caller with a keyring behind them can run those steps where all its
/// other writes of the same entries run, in one order. Without `Stores` the steps run at once on the
/// person keeper. `adopt` and `accept` touch the person keeper's stores synchronously.
class NameKeeper {
public:
    using Check = NameCheck;
    /// The poster registry of a relay server.
    using Posters = std::function<std::shared_ptr<PosterRegistry>(const UrlText& server)>;
    /// One step over the stores: it reads and writes them through the keeper it is given.
    using Step = std::function<void(PersonKeeper&)>;
    /// Runs a step on a person keeper of the same stores, brought up to date with them first, and then
    /// brings the keeper given to the name keeper up to date with what that one holds after. Throws
    /// what the step threw, once that keeper is up to date. A keeper that could not read the stores
    /// holds no identity; the step runs on it all the same, and what the reading met is thrown after.
    using Stores = std::function<Task<void>(Step step)>;

    /// This device's relay mailbox as far as it is known.
    struct Request {
        std::optional<BoxKeys> box;
        std::optional<UrlText> server;
    };
    /// This device's relay mailbox.
    struct Place {
        BoxKeys keys;
        UrlText server;
    };
    /// What a maintenance run is judged by.
    struct Visible {
        std::optional<std::int64_t> seq;
        std::optional<QByteArray> proof;
        std::optional<QString> find;
        friend bool operator==(const Visible&, const Visible&) = default;
    };

    /// The time between two changes of the @name, and how long a proof lasts.
    static constexpr std::int64_t changeInterval = 2'592'000;
    /// A card signed longer ago than this is signed again before it is published.
    static constexpr std::int64_t freshCard = 300;
    /// At most this many requests for one publication that the directory answers `stale`.
    static constexpr int maxStale = 3;

    /// `person`, `directory` and `clock` must outlive the keeper. `keys` are the trusted directory keys.
    NameKeeper(PersonKeeper& person, NameDirectoring& directory, Posters posters, std::vector<QByteArray> keys,
               const Clock& clock, Stores stores = {});

    /// The own @name while its proof holds now.
    [[nodiscard]] std::optional<QString> verifiedHandle() const;
    /// No choice recorded counts as findable.
    [[nodiscard]] bool findable() const;
    /// From when the @name may change again; nothing when it may change now.
    [[nodiscard]] std::optional<WallTime> nextChange() const;
    [[nodiscard]] Visible visible() const;

    /// Never fails: a cancelled request gives `checking`, an unreachable directory `offline`. The own
    /// @name and every @name that looks like it are free without asking.
    [[nodiscard]] Task<Check> check(QString typed, QString token, std::optional<UrlText> server);
    /// Claims or changes the @name. Throws NameDirectoryError: `unavailable` without an identity of
    /// this device's own making or a reachable directory, and when the proof does not hold (the @name
    /// is kept without it); the directory's refusals unchanged.
    [[nodiscard]] Task<void> claim(QString typed, QString token, std::optional<BoxKeys> keys,
                                   std::optional<UrlText> server);
    /// A directory that no longer holds the @name counts as done; other errors change nothing.
    [[nodiscard]] Task<void> release();
    /// Takes an @name and proof sent by another own device for `key`. True when the own record changed;
    /// throws when storing fails.
    bool adopt(const QString& handle, const QByteArray& proof, const std::optional<Key32>& key);
    /// Takes a newer proof of the card's @name. True when the own record took it.
    bool accept(const QByteArray& proof);

    /// Runs maintenance passes until no request is left waiting; a call during a run only leaves its
    /// request for it and gives false. True when `visible` changed. Never throws.
    [[nodiscard]] Task<bool> maintain(std::optional<BoxKeys> keys, std::optional<UrlText> server);
    /// Throws the directory's or the relay's error.
    [[nodiscard]] Task<void> setFindable(bool on, std::optional<BoxKeys> keys, std::optional<UrlText> server);

    /// One maintenance pass; a failing step is left for a later run. Never throws.
    [[nodiscard]] Task<void> refresh(Request request);
    /// Brings the directory's copy of the own card up to date. `find`: nothing leaves the directory's
    /// entry, the empty text makes the owner unfindable, a post id findable under it.
    [[nodiscard]] Task<void> publishCard(std::optional<QString> find, PersonKeeper::OwnChange change);
    /// Registers the key on its relay and publishes it; the poster goes again when publishing fails.
    [[nodiscard]] Task<void> publishFindKey(FindKey key, BoxKeys keys, PersonKeeper::OwnChange change);
    /// Removes every listed find key other than the current one: from the relay when it lies on this
    /// place, else from the list alone. A key whose removal fails stays listed. Never throws.
    [[nodiscard]] Task<void> retireFindKeys(std::optional<Place> place);
    /// Due a week after issue, and whenever the proof is missing or unreadable.
    [[nodiscard]] bool proofDue(const std::optional<QByteArray>& proof) const;

    /// A fresh random post id on the place.
    [[nodiscard]] static FindKey makeFindKey(const Place& place);

private:
    [[nodiscard]] Task<void> registerFindPoster(FindKey key, BoxKeys keys);
    [[nodiscard]] Task<void> removePosterQuietly(FindKey key, BoxKeys keys);
    [[nodiscard]] bool newerOwnCard(const SignedPersonCard& theirs, const SignedPersonCard& ours) const;
    [[nodiscard]] bool tookProof(const QString& handle, const QByteArray& proof) const;
    [[nodiscard]] bool reachable(const std::optional<UrlText>& server) const;
    [[nodiscard]] bool provesOwn(const QByteArray& proof, const QString& handle) const;
    [[nodiscard]] std::int64_t nowSeconds() const;
    /// Runs the step through `stores_`, or at once on the person keeper without it.
    [[nodiscard]] Task<void> onStores(Step step);
    /// A step over the own record or the listed card of `person`, the identity an operation began with.
    /// On a keeper that holds another identity by the time it runs, or with no identity given, it changes
    /// nothing: a change meant for one identity never lands on another.
    [[nodiscard]] Task<void> onRecord(std::optional<Key32> person, Step step);
    /// The identity in use now.
    [[nodiscard]] std::optional<Key32> inUse() const;
    /// The find keys listed, and the own record's current one added to them when it lies on `place`.
    [[nodiscard]] Task<std::vector<FindKey>> listedFindKeys(Place place);
    /// Never throws: a list that cannot be written stays as it was, as the person keeper keeps it.
    [[nodiscard]] Task<void> addFindKey(FindKey key);

    PersonKeeper& person_;
    NameDirectoring& directory_;
    Posters posters_;
    std::vector<QByteArray> keys_;
    const Clock& clock_;
    bool maintaining_ = false;
    std::optional<Request> again_;
    Stores stores_;
};

/// The own @name while its proof holds at `now` under `keys`, on a device that makes its own identity.
[[nodiscard]] std::optional<QString> verifiedHandle(const PersonKeeper& person, std::span<const QByteArray> keys,
                                                    WallTime now);

/// The person key a sync request names, when the sender proof of the request's device card proves it
/// under `keys` at `at`; nothing otherwise.
[[nodiscard]] std::optional<Key32> verifiedPersonKey(QByteArrayView person, const DeviceCard& card,
                                                     std::span<const QByteArray> keys, WallTime at);

} // namespace plivok
