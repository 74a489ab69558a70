/*
 * Changes entries that are already listed: merge folds one entry into another, and refresh lays a
 * proven card over an entry. merge erases an entry, so callers must go on with the index it
 * returns. refresh works on a copy, settling the pin, handle, devices, posts and name in turn, and
 * stores it before afterNewCard works out the outcome from the old and new post. Both limit the
 * stored posts through trimmedPosts.
 */
#include "kit/people/People.h"
#include "kit/people/PeopleRules.h"

#include <algorithm>

namespace plivok {

using namespace PeopleRules;

namespace {

// Orders the states by how far a contact has come, so that merge can keep the further one.
int rank(Person::State state)
{
    switch (state) {
    case Person::State::asking:
        return 0;
    case Person::State::waiting:
        return 1;
    case Person::State::added:
        return 2;
    }
    return 0;
}

template <class T>
bool holds(const std::vector<T>& items, const T& item)
{
    return std::ranges::find(items, item) != items.end();
}

} // namespace

std::map<QString, QString> People::trimmedPosts(std::map<QString, QString> posts, const std::optional<QString>& keeping)
{
    if (posts.size() <= maxPosts)
        return posts;
    // The map's order is text order, which for base64url box ids is byte order.
    std::map<QString, QString> kept;
    // One place is reserved for the box to keep. With a limit of 3, boxes a to e and e to keep,
    // the loop takes a and b, passes over c and d, and still adds e.
    const std::size_t others = keeping ? maxPosts - 1 : maxPosts;
    std::size_t taken = 0;
    for (const auto& [box, post] : posts) {
        if (box == keeping) {
            kept.emplace(box, post);
        } else if (taken < others) {
            kept.emplace(box, post);
            ++taken;
        }
    }
    return kept;
}

// from and into must differ: with equal indexes the erase at the end would remove the merged entry
// itself.
std::size_t People::merge(std::size_t from, std::size_t into)
{
    const Person gone = list[from];
    Person kept = list[into];
    // Entries fit together when the one to go has no pin or both pin the same key. Otherwise its
    // devices, received posts and state are left behind, and only the posts and seeds of our own
    // are carried over as former ones.
    const bool compatible = !gone.pin || (kept.pin && gone.pin->person == kept.pin->person);

    if (compatible) {
        if (kept.pin && gone.pin) {
            for (const Key32& device : gone.pin->devices)
                if (!holds(kept.pin->devices, device))
                    kept.pin->devices.push_back(device);
        }
        std::map<QString, QString> theirs = gone.posts;
        // try_emplace leaves existing values alone: a post in the map wins over the one on the
        // card, and the surviving entry's posts win over those of the entry to go.
        if (gone.card.box && gone.card.post)
            theirs.try_emplace(*gone.card.box, *gone.card.post);
        std::map<QString, QString> merged = kept.posts;
        for (const auto& [box, post] : theirs)
            merged.try_emplace(box, post);
        kept.posts = trimmedPosts(std::move(merged), std::nullopt);
        if (kept.pin && !kept.pin->theirSeed)
            kept.pin->theirSeed = gone.pin ? gone.pin->theirSeed : std::nullopt;
    }

    std::vector<QString> former = kept.formerPosts;
    former.insert(former.end(), gone.formerPosts.begin(), gone.formerPosts.end());

    // Collected from both pins before the state is settled, because that step overwrites mySeed
    // and unsentSeed.
    std::vector<QString> seeds;
    const auto collect = [&](const std::optional<QString>& seed) {
        if (seed)
            seeds.push_back(*seed);
    };
    if (kept.pin)
        seeds.insert(seeds.end(), kept.pin->formerSeeds.begin(), kept.pin->formerSeeds.end());
    if (gone.pin)
        seeds.insert(seeds.end(), gone.pin->formerSeeds.begin(), gone.pin->formerSeeds.end());
    if (kept.pin) {
        collect(kept.pin->mySeed);
        collect(kept.pin->unsentSeed);
    }
    if (gone.pin) {
        collect(gone.pin->mySeed);
        collect(gone.pin->unsentSeed);
    }

    // The further state brings its date, post and seeds along as a set. If the kept entry is
    // waiting with post A and the other is added with post B, the result is added with B, and A
    // joins the former posts.
    if (compatible && rank(gone.state) > rank(kept.state)) {
        if (kept.myPost)
            former.push_back(*kept.myPost);
        kept.state = gone.state;
        kept.since = gone.since;
        kept.myPost = gone.myPost;
        if (kept.pin) {
            kept.pin->mySeed = gone.pin ? gone.pin->mySeed : std::nullopt;
            kept.pin->unsentSeed = gone.pin ? gone.pin->unsentSeed : std::nullopt;
        }
    } else if (gone.myPost) {
        former.push_back(*gone.myPost);
    }

    // Rebuilt from both histories: the current post is left out and each former post is listed
    // once, at its first place.
    kept.formerPosts.clear();
    for (QString& post : former)
        if (post != kept.myPost && !holds(kept.formerPosts, post))
            kept.formerPosts.push_back(std::move(post));
    if (kept.pin)
        kept.pin->keepFormerSeeds(seeds);

    list[into] = std::move(kept);
    list.erase(list.begin() + std::ptrdiff_t(from));
    // Erasing an entry in front of the target moves the target down by one: from 1 into 3 returns
    // 2, from 3 into 1 returns 1.
    return from < into ? into - 1 : into;
}

// A proven handle wins. Otherwise the pinned one stays only for the same person key, and only if
// the card repeats it or, lacking a signed person card, claims none. With "ola" pinned, a signed
// card without a handle drops it, an unsigned one without a handle keeps it, and one claiming
// "jan" drops it.
std::optional<QString> People::keptHandle(const ProvenPerson& proven, const std::optional<QString>& claimed,
                                          const std::optional<Pin>& pin)
{
    if (proven.handle)
        return proven.handle;
    if (!pin || pin->person != proven.person || !pin->handle)
        return std::nullopt;
    const std::optional<QString> claim = proven.card ? proven.card->handle : claimed;
    if (claim && claim == pin->handle)
        return pin->handle;
    if (!proven.card && !claim)
        return pin->handle;
    return std::nullopt;
}

CardOutcome People::refresh(std::size_t at, const DeviceCard& card, const ProvenPerson& proven, WallTime now)
{
    Person entry = list[at];
    const std::optional<Pin> before = entry.pin;

    std::optional<QString> oldPost;
    // Read before the posts change below, since afterNewCard needs the earlier value. The post for
    // this box comes first, then the stored card's if it is from the same device.
    if (const auto given = card.box ? entry.posts.find(*card.box) : entry.posts.end(); given != entry.posts.end())
        oldPost = given->second;
    else if (entry.card.pub == card.pub)
        oldPost = entry.card.post;

    Pin pin = before ? *before : Pin::fresh(proven.person);
    // A different person key starts a fresh pin; the former-name record and our seeds are carried
    // over, while the received posts go with the old key. before is set here, because a pin made
    // just above already has the proven key.
    if (pin.person != proven.person) {
        Pin renewed = Pin::fresh(proven.person);
        renewed.was = before->was;
        renewed.mySeed = before->mySeed;
        renewed.unsentSeed = before->unsentSeed;
        renewed.formerSeeds = before->formerSeeds;
        pin = std::move(renewed);
        entry.posts.clear();
    }
    pin.born = proven.born;
    if (proven.signedCard && proven.card) {
        pin.seq = proven.card->seq;
        pin.signedCard = proven.signedCard;
    }

    const std::optional<QString> claimed = card.who ? card.who->handle : std::nullopt;
    pin.handle = keptHandle(proven, claimed, before);
    // Remembered apart from pin.handle: even when the lookalike check clears the handle here, the
    // loop at the end still takes it from other entries that hold it.
    const std::optional<QString> taken = pin.handle;
    const bool newHandle = pin.handle && (!before || before->handle != pin.handle);
    if (newHandle && looksLikeOther(foldedHandle(*pin.handle), at))
        pin.handle.reset();

    if (!holds(pin.devices, card.pub))
        pin.devices.push_back(card.pub);
    if (card.box && card.post)
        entry.posts.insert_or_assign(*card.box, *card.post);
    if (auto seed = card.verifiedSeed())
        pin.theirSeed = std::move(seed);
    // The signed card's device list is the full one, so devices and boxes it does not name are
    // removed. As this follows the additions above, it also applies to this card's own device and
    // post.
    if (proven.card) {
        const auto& listed = proven.card->devices;
        std::erase_if(pin.devices, [&](const Key32& device) {
            return std::ranges::none_of(listed, [&](const auto& item) { return item.pub == device; });
        });
        std::erase_if(entry.posts, [&](const auto& item) {
            return std::ranges::none_of(listed, [&](const auto& device) { return device.box == item.first; });
        });
    }
    entry.posts = trimmedPosts(std::move(entry.posts), card.box);

    // A signed name is never replaced by an unsigned one.
    QString name = proven.card ? proven.card->name : (pin.seq > 0 ? entry.card.name : card.name);
    // A new name that looks like another contact's is not taken over; the entry keeps the name it
    // had.
    if (name != entry.card.name && looksLikeOther(skeleton(name), at))
        name = entry.card.name;

    if (before) {
        const std::optional<QString> formerHandle =
            before->handle && before->handle != pin.handle ? before->handle : std::nullopt;
        const std::optional<QString> formerName =
            entry.card.name != name ? std::optional<QString>{entry.card.name} : std::nullopt;
        // Only the half that changed is filled in, and when neither changed the earlier record
        // stays.
        if (formerHandle || formerName)
            pin.was = Pin::Former{formerName, formerHandle, UnixTime::from(now)};
    }

    entry.pin = std::move(pin);
    entry.card = stored(card, name);
    list[at] = entry;

    // A verified @name belongs to one person key only.
    if (taken) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i == at || !list[i].pin || list[i].pin->handle != taken)
                continue;
            list[i].pin->handle.reset();
            list[i].pin->was = Pin::Former{std::nullopt, taken, UnixTime::from(now)};
        }
    }

    return afterNewCard(list[at], oldPost, card.post, now);
}

} // namespace plivok
