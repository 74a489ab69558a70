/*
 * Derives from one people-list entry what the rest of the program asks of it: an id, a label, the
 * device cards to send to, the post ids in use, and the JSON form of a warning. The pin is
 * consulted before the plain device card, which fills in when there is no pin. Sending goes
 * through routes, which verifies the signed card and passes its devices one by one to route. The
 * posts handed to the contact come from currentGrant, on which currentPost and allPosts build. The
 * Person methods are const and cache nothing, so a changed field shows in the next call.
 */
#include "kit/people/Person.h"

#include "base/Strings.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/KeyMark.h"
#include "kit/identity/SafetyNumber.h"

#include <algorithm>

namespace plivok {

namespace {

/// How long a former display name, or a former @name beside a current one, is still shown.
constexpr double formerShownSeconds = 604'800;

} // namespace

QString Person::id() const
{
    // Pinning an entry switches its id from the card's to one made from the person key, so an id
    // held from before may no longer match.
    if (pin)
        return DeviceIdentity::shortID(bytesOf(pin->person));
    return card.id;
}

std::vector<Key32> Person::devicePubs() const
{
    std::vector<Key32> keys{card.pub};
    if (pin) {
        // The card's key already stands first, so it is skipped when the pin lists it too.
        for (const Key32& device : pin->devices)
            if (device != card.pub)
                keys.push_back(device);
    }
    return keys;
}

bool Person::hasDevice(const Key32& pub) const
{
    return card.pub == pub || (pin && std::ranges::find(pin->devices, pub) != pin->devices.end());
}

std::optional<QString> Person::formerLine(WallTime now) const
{
    if (!pin || !pin->was)
        return std::nullopt;
    const Pin::Former& was = *pin->was;
    const double age = UnixTime::from(now).seconds - was.since.seconds;
    // The limit is 7 × 86,400 seconds, one week, and an age of exactly that still counts. A since
    // later than now gives a negative age, which counts as recent too.
    const bool recent = age <= formerShownSeconds;
    // A former @name beside a current one is dropped after a week, but stays for as long as the
    // contact has no @name at all. It also wins over a former display name.
    if (was.handle && was.handle != pin->handle && (recent || !pin->handle))
        return tx("wcześniej @%@", *was.handle);
    if (was.name && *was.name != card.name && recent)
        return tx("wcześniej %@", *was.name);
    return std::nullopt;
}

PersonLabel Person::label(WallTime now) const
{
    const std::optional<QString> former = formerLine(now);
    PersonLabel label;
    // A warned entry gets the same "?" as a blank name, whatever the card calls itself.
    label.letter = warning ? QStringLiteral("?") : PersonLabel::avatarLetter(card.name);
    if (pin && pin->handle) {
        label.title = u'@' + *pin->handle;
        label.subtitle = former ? card.name + QStringLiteral(" \u00B7 ") + *former : card.name;
    } else {
        label.title = card.name;
        // Without an @name the mark tells namesakes apart. It comes from key(), so it follows the
        // person key once there is a pin.
        label.mark = KeyMark::text(bytesOf(key()));
        label.subtitle = former;
    }
    return label;
}

std::optional<DeviceCard> Person::route(const PersonCard::Device& device) const
{
    if (!device.server || !device.box)
        return std::nullopt;
    std::optional<QString> post;
    // An explicit post for the box wins over one derived from the contact's seed. The seed is
    // tried only when the map has no entry for this box.
    if (const auto given = posts.find(*device.box); given != posts.end())
        post = given->second;
    else if (pin && pin->theirSeed)
        post = ContactSeed::post(*pin->theirSeed, *device.box);
    // The card's own post belongs to the card's device, so it must not be lent to another device
    // of the same person.
    if (!post && device.pub == card.pub && card.post)
        post = card.post;
    if (!post)
        return std::nullopt;
    // The copy keeps the card's remaining fields, while those that differ per device are
    // overwritten. Resetting who and seed keeps the card's values for them out of the route.
    DeviceCard route = card;
    route.id = DeviceIdentity::shortID(bytesOf(device.pub));
    route.pub = device.pub;
    route.kind = device.kind;
    route.server = device.server;
    route.box = device.box;
    route.post = post;
    route.who.reset();
    route.seed.reset();
    return route;
}

std::vector<DeviceCard> Person::routes() const
{
    std::vector<DeviceCard> found;
    // The signed card is verified again on each call. One that fails is treated like a missing
    // one, and the entry falls back to its single device card.
    const std::optional<PersonCard> verified =
        pin && pin->signedCard ? pin->signedCard->verified() : std::optional<PersonCard>{};
    if (!verified) {
        if (card.canReceive())
            found.push_back(card);
        return found;
    }
    // The main device first, then the others, each group in the card's order.
    for (const bool main : {true, false}) {
        for (const auto& device : verified->devices) {
            // The first pass keeps the device whose key equals verified->main, the second keeps
            // the rest. With devices B, M, C and main M, the result is M, B, C.
            if ((device.pub == verified->main) != main)
                continue;
            if (auto reached = route(device))
                found.push_back(std::move(*reached));
        }
    }
    // This can be empty even with a verified card, when no device has a server, a box and a post.
    // The plain card is not tried then.
    return found;
}

std::optional<QStringList> Person::number(const Key32& mine) const
{
    if (!pin)
        return std::nullopt;
    const Key32& theirs = pin->pendingKey ? *pin->pendingKey : pin->person;
    return SafetyNumber::digits(bytesOf(mine), bytesOf(theirs));
}

std::optional<Grant> Person::currentGrant(QStringView box) const
{
    // A post derived from our seed carries that seed in the grant. If none can be derived for the
    // box, myPost is granted without a seed.
    if (pin && pin->mySeed) {
        if (auto post = ContactSeed::post(*pin->mySeed, box))
            return Grant{std::move(*post), pin->mySeed};
    }
    if (myPost)
        return Grant{*myPost, std::nullopt};
    return std::nullopt;
}

std::optional<QString> Person::currentPost(QStringView box) const
{
    if (auto grant = currentGrant(box))
        return std::move(grant->post);
    return std::nullopt;
}

std::vector<QString> Person::allPosts(std::optional<QStringView> box) const
{
    std::vector<QString> all;
    // Repeats are dropped at their later position, so the order of the add calls below decides the
    // order of the result.
    const auto add = [&](const QString& post) {
        if (std::ranges::find(all, post) == all.end())
            all.push_back(post);
    };
    if (box) {
        if (auto current = currentPost(*box))
            add(*current);
    }
    if (myPost)
        add(*myPost);
    if (box && pin) {
        // Posts of former and unsent seeds are included as well. With former seed A, current seed
        // B and a myPost P, the order is post(B), P, post(A), then formerPosts.
        for (const QString& seed : pin->allSeeds())
            if (auto post = ContactSeed::post(seed, *box))
                add(*post);
    }
    for (const QString& post : formerPosts)
        add(post);
    return all;
}

bool Person::wantsUnsentSeed() const
{
    // The pin's unsentSeed is not looked at: having one prepared does not change the answer, while
    // setting mySeed turns it false.
    return pin && !pin->mySeed && state == State::added && !warning && !numberChanged() && card.canReceive();
}

Person::Warning Json::Codec<Person::Warning>::read(const Value& value, Reader& reader)
{
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    const bool lookalike = value.contains("lookalike");
    const bool notSame = value.contains("notSamePerson");
    // Equal flags mean neither key or both are present, and both cases are rejected. Other keys in
    // the object are ignored.
    if (lookalike == notSame)
        reader.fail(JsonError::Case::wrongType, QStringLiteral("Invalid number of keys found, expected one."));
    const std::string_view key = lookalike ? "lookalike" : "notSamePerson";
    auto step = reader.enter(key);
    const Value& inner = value.at(std::string(key));
    if (!inner.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    // Both texts are mandatory: an absent or null one fails the read. The code relies on fail not
    // returning, since found is dereferenced right after the checks.
    const auto text = [&](std::string_view name) {
        auto field = reader.enter(name);
        const auto found = inner.find(name);
        if (found == inner.end())
            reader.fail(JsonError::Case::missing);
        if (found->is_null())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
        return Codec<QString>::read(*found, reader);
    };
    if (lookalike)
        return Person::Warning::lookalike(text("name"));
    // Read in its own statement because C++ leaves the order of argument evaluation open. This way
    // a missing handle is reported before a missing name.
    QString handle = text("handle");
    return Person::Warning::notSamePerson(std::move(handle), text("name"));
}

Json::Value Json::Codec<Person::Warning>::write(const Person::Warning& warning, const Writer& writer)
{
    Value inner = Value::object();
    // The handle is written even when empty for notSamePerson, because read requires the field
    // there.
    if (warning.which == Person::Warning::Case::notSamePerson)
        inner["handle"] = Codec<QString>::write(warning.handle, writer);
    inner["name"] = Codec<QString>::write(warning.name, writer);
    Value object = Value::object();
    object[warning.which == Person::Warning::Case::lookalike ? "lookalike" : "notSamePerson"] = std::move(inner);
    return object;
}

} // namespace plivok
