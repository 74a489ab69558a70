/*
 * Decides whether a new or changed card resembles someone already listed, and applies cards that
 * need no merging. Names and @names are reduced to look-alike forms, and two entries resemble each
 * other when their form sets share a member. addNew() first refuses a mark clash, then builds the
 * entry, then lets warning() move the @name and look for resemblances, and only then appends it.
 * refreshUnproven() runs a narrower check on a changed name.
 */
#include "kit/identity/Handle.h"
#include "kit/identity/KeyMark.h"
#include "kit/identity/NameSkeleton.h"
#include "kit/people/People.h"
#include "kit/people/PeopleRules.h"

#include <algorithm>

namespace plivok {

using namespace PeopleRules;

QString PeopleRules::skeleton(QStringView name)
{
    return NameSkeleton::skeleton(name);
}

QString PeopleRules::foldedHandle(QStringView handle)
{
    return Handle::lookalikeKey(handle);
}

std::set<QString> PeopleRules::forms(QStringView name, const std::optional<QString>& handle)
{
    std::set<QString> found{skeleton(name)};
    if (handle)
        found.insert(foldedHandle(*handle));
    // An empty form would make all names that reduce to nothing look alike, so it is dropped.
    found.erase(QString{});
    return found;
}

std::set<QString> PeopleRules::forms(const Person& person)
{
    return forms(person.card.name, person.pin ? person.pin->handle : std::nullopt);
}

QString PeopleRules::randomPost()
{
    return ContactSeed::newSeed();
}

CardOutcome PeopleRules::afterNewCard(Person& entry, const std::optional<QString>& oldPost,
                                      const std::optional<QString>& newPost, WallTime now)
{
    // A waiting entry becomes added through the card itself, whereas an asking one stays asking,
    // since only the owner can accept it. For an added entry, the outcome depends on whether the
    // post changed.
    switch (entry.state) {
    case Person::State::waiting:
        entry.state = Person::State::added;
        entry.since = UnixTime::from(now);
        return CardOutcome::of(CardOutcome::Case::added, entry);
    case Person::State::asking:
        return CardOutcome::of(CardOutcome::Case::updated, entry);
    case Person::State::added:
        break;
    }
    if (!differ(newPost, oldPost))
        return CardOutcome::of(CardOutcome::Case::updated, entry);
    // An existing post is kept; one is made only when missing, so that a renewed entry has a post
    // of ours.
    if (!entry.myPost)
        entry.myPost = randomPost();
    return CardOutcome::of(CardOutcome::Case::renewed, entry);
}

DeviceCard PeopleRules::stored(DeviceCard card, QString name)
{
    // The proof and the seed are taken off before the card is listed; addNew() reads them from the
    // original card instead.
    card.who.reset();
    card.seed.reset();
    card.name = std::move(name);
    return card;
}

bool People::markClash(QStringView name, const Key32& key) const
{
    const QString wanted = skeleton(name);
    if (wanted.isEmpty())
        return false;
    const QString mark = KeyMark::text(bytesOf(key));
    for (const Person& entry : list) {
        // The same key is no clash with itself, and the skeleton is compared before the mark, so a
        // matching mark under a different name does not count.
        if (!isOpen(entry) || entry.key() == key || skeleton(entry.card.name) != wanted)
            continue;
        if (KeyMark::text(bytesOf(entry.key())) == mark)
            return true;
    }
    return false;
}

bool People::looksLikeOther(QStringView form, std::optional<std::size_t> except) const
{
    if (form.isEmpty())
        return false;
    const QString wanted = form.toString();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An empty `except` equals no index, so then every open entry is compared.
        if (i == except || !isOpen(list[i]))
            continue;
        if (forms(list[i]).contains(wanted))
            return true;
    }
    return false;
}

std::optional<QString> People::lookalikeTitle(QStringView name, const std::optional<QString>& handle,
                                              WallTime now) const
{
    const std::set<QString> card = forms(name, handle);
    for (const Person& entry : list) {
        if (!isOpen(entry))
            continue;
        const std::set<QString> theirs = forms(entry);
        // Names and @names share one set, so a new name that looks like a listed @name matches
        // too.
        if (std::ranges::any_of(card, [&](const QString& form) { return theirs.contains(form); }))
            return entry.label(now).title;
    }
    return std::nullopt;
}

std::optional<std::size_t> People::handOver(const QString& handle, WallTime now)
{
    std::optional<std::size_t> holder;
    // The holder has to be found before the loop below, which clears the very @name it is
    // recognized by. That loop also takes the @name from entries that are not open, though those
    // are never returned as holder.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].pin && list[i].pin->handle == handle && isOpen(list[i])) {
            holder = i;
            break;
        }
    }
    for (Person& entry : list) {
        if (!entry.pin || entry.pin->handle != handle)
            continue;
        entry.pin->handle.reset();
        entry.pin->was = Pin::Former{std::nullopt, handle, UnixTime::from(now)};
    }
    return holder;
}

std::optional<People::Warned> People::warning(QStringView name, const std::optional<QString>& handle, WallTime now)
{
    if (handle) {
        // This changes the list even though the method only seems to ask. A holder outranks a
        // look-alike, and the copy returned shows it after losing the @name.
        if (const auto holder = handOver(*handle, now)) {
            const Person& was = list[*holder];
            return Warned{Person::Warning::notSamePerson(*handle, was.card.name), was};
        }
    }
    if (auto title = lookalikeTitle(name, handle, now))
        return Warned{Person::Warning::lookalike(std::move(*title)), std::nullopt};
    return std::nullopt;
}

CardOutcome People::addNew(const DeviceCard& card, const std::optional<ProvenPerson>& proven, WallTime now)
{
    const QString name = proven && proven->card ? proven->card->name : card.name;
    const Key32& key = proven ? proven->person : card.pub;
    // Checked before anything else is touched, so an ignored card does not take an @name from its
    // holder.
    if (markClash(name, key))
        return CardOutcome::ignored();

    Person entry;
    entry.card = stored(card, name);
    entry.state = Person::State::asking;
    entry.since = UnixTime::from(now);
    if (card.box && card.post)
        entry.posts.emplace(*card.box, *card.post);
    if (proven) {
        Pin pin = Pin::fresh(proven->person, proven->born);
        // A proof without a person card counts as number 0.
        pin.seq = proven->card ? proven->card->seq : 0;
        pin.signedCard = proven->signedCard;
        pin.handle = proven->handle;
        pin.devices = {card.pub};
        pin.theirSeed = card.verifiedSeed();
        entry.pin = std::move(pin);
    }

    // Asked before the entry joins, so it is never its own match.
    std::optional<Warned> warned = warning(name, proven ? proven->handle : std::nullopt, now);
    if (warned)
        entry.warning = warned->warning;
    list.push_back(entry);
    if (warned && warned->holder)
        return CardOutcome::notSamePerson(std::move(entry), std::move(*warned->holder));
    if (warned)
        return CardOutcome::lookalike(std::move(entry), warned->warning.name);
    return CardOutcome::of(CardOutcome::Case::asking, std::move(entry));
}

CardOutcome People::refreshUnproven(std::size_t at, const DeviceCard& card, WallTime now)
{
    Person& entry = list[at];
    // Both values are copied because the next assignment overwrites the card they come from.
    const std::optional<QString> oldPost = entry.card.post;
    const QString oldName = entry.card.name;
    entry.card = card;
    entry.card.seed.reset();
    // Only a changed name is tested. If it resembles another open entry, the old name stays while
    // the rest of the new card is kept.
    if (entry.card.name != oldName && looksLikeOther(skeleton(entry.card.name), at))
        entry.card.name = oldName;

    return afterNewCard(entry, oldPost, card.post, now);
}

} // namespace plivok
