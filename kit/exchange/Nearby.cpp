/*
 * Advertises the shown card and browses for others as one unit. `show()` starts or stops both, the
 * service calls back into `update()` with new findings or `failed()` with a problem, and changes
 * of the list pass through `setCards()`, which tells the listeners. `people()` uses none of this
 * state: it filters the cards it is given against the people list.
 */
#include "kit/exchange/Nearby.h"

#include "kit/exchange/NearbyCard.h"

#include <QTimer>

#include <algorithm>
#include <set>

namespace plivok {

Nearby::Nearby(Clock& clock)
    : clock_(clock),
      serviceName_(NearbyService::freshName()),
      service_(
          clock, QString::fromLatin1(serviceType), [this] { update(); },
          [this](const char* what, const QString& problem) { failed(what, problem); }),
      self_(std::make_shared<Nearby*>(this))
{
}

Nearby::~Nearby()
{
    // Let go first, so that a restart already queued finds nobody. `stop()` may still tell
    // listeners that the list is now empty.
    self_.reset();
    stop();
}

void Nearby::show(std::optional<DeviceCard> card)
{
    if (card == shown_)
        return;
    shown_ = card;
    if (!card) {
        stop();
        return;
    }
    service_.advertise(serviceName_, NearbyCard::record(*card));
    if (!service_.browsing())
        service_.browse();
    std::vector<DeviceCard> kept = cards_;
    // A card listed until now may be of the very device now shown; it goes at once, without
    // waiting for the next `update()`.
    std::erase_if(kept, [&](const DeviceCard& found) { return found.pub == card->pub; });
    setCards(std::move(kept));
}

void Nearby::update()
{
    if (!shown_ || !service_.browsing())
        return; // stopped meanwhile
    std::vector<DeviceCard> seen;
    for (const FoundService& service : service_.services())
        if (auto card = NearbyCard::card(service.txt))
            seen.push_back(std::move(*card));
    seen = NearbyCard::unique(seen);
    std::erase_if(seen, [&](const DeviceCard& card) { return card.pub == shown_->pub; });
    std::vector<Key32> keys;
    keys.reserve(seen.size());
    for (const DeviceCard& card : seen)
        keys.push_back(card.pub);
    std::vector<DeviceCard> ordered;
    // Cards keep their places however the service lists them: A and B get 0 and 1, and stay A, B
    // when found as B, A. If A vanishes and returns, it gets 2 and follows B.
    for (const Key32& key : order_.place(keys))
        ordered.push_back(*std::ranges::find_if(seen, [&](const DeviceCard& card) { return card.pub == key; }));
    setCards(std::move(ordered));
}

void Nearby::stop()
{
    restart_.reset();
    service_.stop();
    setCards({});
    order_.clear();
}

void Nearby::failed(const char* what, const QString& problem)
{
    log_.error("obok: %1 padło (%2)", QString::fromUtf8(what), problem);
    // One pending restart covers both halves: a second failure a second after the first neither
    // adds a restart nor delays the one due.
    if (!shown_ || restart_)
        return;
    // A finished restart lets go of its timer whatever it found, so a later failure restarts again.
    restart_ = clock_.after(restartDelay, [weak = std::weak_ptr(self_), kept = *shown_] {
        QTimer::singleShot(0, [weak, kept] { // not inside the timer that is let go of
            const auto alive = weak.lock();
            if (!alive)
                return;
            Nearby& self = **alive;
            self.restart_.reset();
            // Hidden or changed during the wait: `show()` has already acted on that, and the old
            // card must not come back.
            if (self.shown_ != kept)
                return;
            self.stop();
            // Without this `show()` would see the same card as before and return at once, leaving
            // everything stopped.
            self.shown_.reset();
            self.show(kept);
        });
    });
}

void Nearby::setCards(std::vector<DeviceCard> cards)
{
    if (cards == cards_)
        return;
    // Stored before the call, so listeners that read `cards()` get the new list.
    cards_ = std::move(cards);
    changed();
}

std::vector<FoundPerson> Nearby::people(const std::vector<DeviceCard>& found, const std::optional<Key32>& ownDevice,
                                        const std::optional<Key32>& ownPerson, std::span<const DeviceCard> ownCards,
                                        WallTime now, std::span<const QByteArray> trustedKeys, const People& list)
{
    std::vector<FoundPerson> result;
    std::set<Key32> seen;
    for (const DeviceCard& card : found) {
        if (ownDevice == card.pub)
            continue;
        if (std::ranges::any_of(ownCards, [&](const DeviceCard& own) { return own.pub == card.pub; }))
            continue;
        if (ownPerson) {
            const auto proven = card.provenPerson({}, now);
            if (proven && proven->person == *ownPerson)
                continue; // another device of the owner
        }
        // Without a server, box and post the card gives no way to send one back.
        if (!card.server || !card.box || !card.post)
            continue;
        const std::optional<NearbyPerson> state = list.nearbyState(card, now, trustedKeys);
        // Only a card that the list can place claims its key. Of two cards with the same key the
        // second fails to insert and is skipped, so the first keeps its place.
        if (!state || !seen.insert(state->key).second)
            continue;
        result.push_back({card, state->state});
    }
    return result;
}

} // namespace plivok
