#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "kit/identity/ContactSeed.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/ProvenPerson.h"
#include "kit/people/CardOutcome.h"
#include "kit/people/NearbyPerson.h"
#include "kit/people/Person.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace plivok {

/// The owner's people list, with every rule that decides what a card does to it. A plain value: the
/// operations change the list they are called on and never fail; a card that cannot be placed safely
/// leaves the list as it was. Lookups take the first entry in list order that matches.
struct People {
    /// A proven person may be born at most this far in the future.
    static constexpr std::int64_t birthTolerance = 600;
    /// A key move counts only from an identity at most this old.
    static constexpr std::int64_t moveWindow = 604'800;
    static constexpr std::size_t maxPosts = 8;
    static constexpr std::size_t keptAsking = 10;

    /// Whether the owner has rejected a person key.
    using Blocked = std::function<bool(const Key32&)>;
    using Keys = std::span<const QByteArray>;

    /// Where a card belongs on the list.
    struct Match {
        enum class Case { at, notSamePerson, none };
        Case which = Case::none;
        std::size_t index = 0;
        friend bool operator==(const Match&, const Match&) = default;
    };

    /// A card found by @name, judged against the list.
    struct FoundOutcome {
        enum class Case { known, stranger, notSamePerson, mine };
        Case which = Case::stranger;
        /// known: the listed entry; notSamePerson: the entry that held the @name.
        std::optional<Person> person;
        /// stranger and notSamePerson.
        std::optional<DeviceCard> card;
        friend bool operator==(const FoundOutcome&, const FoundOutcome&) = default;
    };

    /// A warning for a new card, and the listed entry that had to give up the card's @name.
    struct Warned {
        Person::Warning warning;
        std::optional<Person> holder;
    };

    std::vector<Person> list;

    // Lookups.

    /// The first entry one of whose device keys is `pub`; the person key itself does not count.
    [[nodiscard]] std::optional<Person> person(const Key32& pub) const;
    [[nodiscard]] std::optional<std::size_t> indexOf(const QString& id) const;
    /// The first entry that is the one `shown` was taken from (Person::isEntry).
    [[nodiscard]] std::optional<std::size_t> indexOf(const Person& shown) const;

    // Look-alike checks.

    /// A listed open contact of the same name skeleton whose key, another key, has the same mark.
    [[nodiscard]] bool markClash(QStringView name, const Key32& key) const;
    /// An open entry other than `except` has this look-alike form.
    [[nodiscard]] bool looksLikeOther(QStringView form, std::optional<std::size_t> except) const;
    /// The label title of the first open entry whose name or @name looks like these.
    [[nodiscard]] std::optional<QString> lookalikeTitle(QStringView name, const std::optional<QString>& handle,
                                                        WallTime now) const;
    /// Hands a verified @name over to the new card, taking it from every entry that held it, then
    /// tests for look-alikes.
    [[nodiscard]] std::optional<Warned> warning(QStringView name, const std::optional<QString>& handle, WallTime now);
    /// A new asking entry for a sender who is not on the list.
    CardOutcome addNew(const DeviceCard& card, const std::optional<ProvenPerson>& proven, WallTime now);
    /// Renews an entry without a pin from a card without a proof.
    CardOutcome refreshUnproven(std::size_t at, const DeviceCard& card, WallTime now);

    // Merging and refreshing.

    /// Folds the entry at `from` into the one at `into` and removes it; gives the new index of `into`.
    std::size_t merge(std::size_t from, std::size_t into);
    /// At most eight boxes: `keeping` and the smallest others in text order.
    [[nodiscard]] static std::map<QString, QString> trimmedPosts(std::map<QString, QString> posts,
                                                                 const std::optional<QString>& keeping);
    /// Renews a listed entry from a card whose proof verified.
    CardOutcome refresh(std::size_t at, const DeviceCard& card, const ProvenPerson& proven, WallTime now);
    /// The @name the renewed pin keeps: a verified one, or the old one while the card still states it.
    [[nodiscard]] static std::optional<QString>
    keptHandle(const ProvenPerson& proven, const std::optional<QString>& claimed, const std::optional<Pin>& pin);

    // The intake of received cards.

    /// A card never changes a pinned contact without a valid proof, an older person card never
    /// replaces a newer one, and a new person key for a listed device waits for the owner.
    CardOutcome admit(const DeviceCard& card, WallTime now, Keys keys, const Blocked& blocked);
    /// The same, without asking whether the person was rejected.
    CardOutcome admit(const DeviceCard& card, WallTime now, Keys keys);
    /// A proof that verified must not be born in the future; a card whose proof failed is refused.
    [[nodiscard]] static bool proofHolds(const DeviceCard& card, const std::optional<ProvenPerson>& proven,
                                         WallTime now);
    CardOutcome refreshIfNewer(std::size_t at, const DeviceCard& card, const ProvenPerson& proven, WallTime now);
    [[nodiscard]] std::optional<std::size_t> movedFromIndex(const std::optional<ProvenPerson>& proven,
                                                            WallTime now) const;
    /// Sets the card aside until the owner confirms the changed number; at most eight are kept.
    CardOutcome holdPending(const DeviceCard& card, std::size_t at);

    // Cards the owner meets.

    [[nodiscard]] Match match(const DeviceCard& card, const std::optional<ProvenPerson>& proven) const;
    FoundOutcome found(const DeviceCard& card, const std::optional<Key32>& myPerson, WallTime now, Keys keys);
    [[nodiscard]] std::optional<NearbyPerson> nearbyState(const DeviceCard& card, WallTime now, Keys keys) const;
    /// Takes in a card the owner added; gives the post the reply carries.
    std::optional<Grant> opened(const DeviceCard& card, QStringView myBox, WallTime now, Keys keys);
    /// The owner compared the safety number: takes the held cards in, or drops a change that does not hold.
    std::optional<CardOutcome> confirmNumber(const QString& id, WallTime now, Keys keys);
    /// Ascending by the number; equal numbers keep their order.
    static void sortPendingCards(std::vector<std::pair<DeviceCard, std::int64_t>>& cards);

    // Small operations.

    /// A card that came through the owner's @name must prove a verified @name.
    CardOutcome received(const DeviceCard& card, const std::optional<QString>& via, WallTime now, Keys keys,
                         const Blocked& blocked);
    /// Accepts the first asking entry with the id.
    std::optional<Grant> accept(const QString& id, QStringView myBox, WallTime now);
    void dismissWarning(const QString& id);
    /// Removes the first entry with the id; gives its post id.
    std::optional<QString> remove(const QString& id);
    [[nodiscard]] static std::optional<PersonCardProblem> problem(const DeviceCard& card,
                                                                  const std::optional<Key32>& myPub,
                                                                  const std::optional<Key32>& myPerson,
                                                                  std::span<const DeviceCard> ownCards, WallTime now);
    /// Keeps only the newest `keeping` asking entries.
    void trimAsking(std::int64_t keeping);

    // Contact seeds.

    /// The post (and seed) this contact is to use for `box`, made where missing.
    std::optional<Grant> grant(std::size_t at, QStringView box);
    /// A seed prepared for an established contact that has none of ours yet.
    std::optional<Grant> unsentGrant(const QString& id, QStringView box);
    /// The contact has taken up `seed`; false when no contact holds it.
    bool confirmSeed(const QString& seed);

    static auto json() { return Json::fields(Json::field("list", &People::list)); }

    friend bool operator==(const People&, const People&) = default;

private:
    /// The intake itself; intake() undoes what would leave two entries with one id.
    CardOutcome place(const DeviceCard& card, WallTime now, Keys keys, const Blocked* blocked);
    std::optional<Grant> open(const DeviceCard& card, QStringView myBox, WallTime now, Keys keys);
    CardOutcome intake(const DeviceCard& card, WallTime now, Keys keys, const Blocked* blocked);
    /// Takes `handle` from every entry; gives the first open entry that held it.
    std::optional<std::size_t> handOver(const QString& handle, WallTime now);
};

} // namespace plivok
