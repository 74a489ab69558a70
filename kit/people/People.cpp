/*
 * Holds the list's lookups, the owner's decisions about entries, and the contact seeds. Accepting
 * an asking entry goes through grant(), which makes the post and settles the seed. An added
 * contact without a seed of ours instead gets one from unsentGrant(), which stays provisional
 * until confirmSeed() promotes it. Indexes are valid only until the list next changes, so each
 * operation looks its entry up afresh.
 */
#include "kit/people/People.h"

#include "kit/people/PeopleRules.h"

#include <algorithm>

namespace plivok {

using namespace PeopleRules;

std::optional<Person> People::person(const Key32& pub) const
{
    for (const Person& entry : list)
        if (entry.hasDevice(pub))
            return entry;
    return std::nullopt;
}

std::optional<std::size_t> People::indexOf(const QString& id) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id() == id)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> People::indexOf(const Person& shown) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].isEntry(shown))
            return i;
    return std::nullopt;
}

// Counts the entries whose id already occurred earlier in the list: ids a, a, b, a give 2, and a
// list without duplicates gives 0.
std::size_t PeopleRules::sharedIds(const std::vector<Person>& list)
{
    std::set<QString> ids;
    std::size_t shared = 0;
    for (const Person& entry : list)
        shared += ids.insert(entry.id()).second ? 0 : 1;
    return shared;
}

CardOutcome People::received(const DeviceCard& card, const std::optional<QString>& via, WallTime now, Keys keys,
                             const Blocked& blocked)
{
    // Whoever found the owner by @name must show a verified @name of their own.
    if (via == u"find") {
        const auto proven = card.provenPerson(keys, now);
        if (!proven || !proven->handle)
            return CardOutcome::ignored();
    }
    return admit(card, now, keys, blocked);
}

std::optional<Grant> People::accept(const QString& id, QStringView myBox, WallTime now)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Entries in other states are passed over even when the id matches, so an asking entry
        // behind one of them is still found.
        if (list[i].state != Person::State::asking || list[i].id() != id)
            continue;
        // The grant is made before the state changes; if no post can be made, the entry goes on
        // asking with its warning intact.
        auto given = grant(i, myBox);
        if (!given)
            return std::nullopt;
        list[i].state = Person::State::added;
        list[i].since = UnixTime::from(now);
        list[i].warning.reset();
        return given;
    }
    return std::nullopt;
}

void People::dismissWarning(const QString& id)
{
    if (const auto at = indexOf(id))
        list[*at].warning.reset();
}

std::optional<QString> People::remove(const QString& id)
{
    const auto at = indexOf(id);
    if (!at)
        return std::nullopt;
    std::optional<QString> post = std::move(list[*at].myPost);
    list.erase(list.begin() + std::ptrdiff_t(*at));
    return post;
}

std::optional<PersonCardProblem> People::problem(const DeviceCard& card, const std::optional<Key32>& myPub,
                                                 const std::optional<Key32>& myPerson,
                                                 std::span<const DeviceCard> ownCards, WallTime now)
{
    // The ownership tests come before canReceive(), so an own card that cannot receive is still
    // reported as mine.
    if (myPub == card.pub)
        return PersonCardProblem::mine;
    if (std::ranges::any_of(ownCards, [&](const DeviceCard& own) { return own.pub == card.pub; }))
        return PersonCardProblem::mine;
    if (myPerson) {
        // No @name is needed to see that the card is the owner's own.
        const auto proven = card.provenPerson({}, now);
        if (proven && proven->person == *myPerson)
            return PersonCardProblem::mine;
    }
    if (!card.canReceive())
        return PersonCardProblem::cannotReceive;
    return std::nullopt;
}

void People::trimAsking(std::int64_t keeping)
{
    const std::size_t kept = keeping < 0 ? 0 : std::size_t(keeping);
    std::vector<const Person*> asking;
    for (const Person& entry : list)
        if (entry.state == Person::State::asking)
            asking.push_back(&entry);
    if (asking.size() <= kept)
        return;
    // The sort puts the oldest first, and entries with equal times keep list order, so the earlier
    // one goes first. With 12 asking and 10 to keep, the first two of this order are removed.
    stableSort(asking, [](const Person* a, const Person* b) { return a->since < b->since; });
    // The keys are copied out because the pointers in `asking` refer into the list, which the
    // erase below shifts.
    std::vector<Key32> going;
    going.reserve(asking.size() - kept);
    for (std::size_t i = 0; i < asking.size() - kept; ++i)
        going.push_back(asking[i]->card.pub);
    std::erase_if(list, [&](const Person& entry) {
        return entry.state == Person::State::asking && std::ranges::find(going, entry.card.pub) != going.end();
    });
}

std::optional<Grant> People::grant(std::size_t at, QStringView box)
{
    Person& entry = list[at];
    // Without a pin there is nowhere to keep a seed, so the post is random and the grant carries
    // none; each call replaces the previous post.
    if (!entry.pin) {
        entry.myPost = randomPost();
        return Grant{*entry.myPost, std::nullopt};
    }
    Pin& pin = *entry.pin;
    // A seed already in use wins, then one prepared by unsentGrant(), and only then a new one. The
    // contact thus keeps getting the same seed across calls.
    const QString seed = pin.mySeed ? *pin.mySeed : pin.unsentSeed ? *pin.unsentSeed : ContactSeed::newSeed();
    auto post = ContactSeed::post(seed, box);
    if (!post)
        return std::nullopt;
    // The pin is written only once the post exists, so a failed post leaves the entry as it was.
    pin.mySeed = seed;
    if (pin.unsentSeed == seed)
        pin.unsentSeed.reset();
    entry.myPost = *post;
    return Grant{std::move(*post), seed};
}

std::optional<Grant> People::unsentGrant(const QString& id, QStringView box)
{
    const auto at = indexOf(id);
    if (!at || !list[*at].wantsUnsentSeed())
        return std::nullopt;
    Pin& pin = *list[*at].pin;
    const QString seed = pin.unsentSeed ? *pin.unsentSeed : ContactSeed::newSeed();
    auto post = ContactSeed::post(seed, box);
    if (!post)
        return std::nullopt;
    // The seed is kept as unsent, not as mySeed, and a later call offers the same one again until
    // it is confirmed. The entry's myPost is left alone.
    pin.unsentSeed = seed;
    return Grant{std::move(*post), seed};
}

bool People::confirmSeed(const QString& seed)
{
    for (Person& entry : list) {
        if (!entry.pin)
            continue;
        Pin& pin = *entry.pin;
        const auto seeds = pin.allSeeds();
        if (std::ranges::find(seeds, seed) == seeds.end())
            continue;
        if (pin.unsentSeed == seed)
            pin.unsentSeed.reset();
        // The first confirmed seed becomes the current one and leaves the former seeds. If another
        // seed is already current, that one stays and the confirmed seed is filed among the former
        // ones. Confirming the current seed again changes neither, yet still returns true.
        if (!pin.mySeed) {
            pin.mySeed = seed;
            std::erase(pin.formerSeeds, seed);
        } else if (*pin.mySeed != seed) {
            pin.keepFormerSeeds({seed});
        }
        return true;
    }
    return false;
}

} // namespace plivok
