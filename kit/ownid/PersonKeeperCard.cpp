// The own card: keeping it current for this device, re-signing it, and the proofs own devices carry.
#include "kit/identity/CardMerge.h"
#include "kit/ownid/OwnDevices.h"
#include "kit/ownid/PersonKeeper.h"

#include <algorithm>
#include <limits>

namespace plivok {

namespace {

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

/// One above the larger sequence number; a card at the end of the range cannot be signed again.
std::int64_t nextSeq(std::int64_t a, std::int64_t b)
{
    const std::int64_t top = std::max(a, b);
    // Adding one here would overflow a signed integer, which is undefined.
    if (top == std::numeric_limits<std::int64_t>::max())
        throw PersonKeeperError(PersonKeeperError::Case::cardTooLarge);
    return top + 1;
}

/// Signs the card, evicting the least recently seen device (never the main one, never `keeping`) until
/// it passes the card check. Nothing when no device is left to evict.
std::optional<std::pair<PersonCard, SignedPersonCard>> signWithin(PersonCard card, const PersonIdentity& identity,
                                                                  const Key32& keeping, const OwnDevices::Seen& seen)
{
    // Each round removes one device, so the loop ends. The signature covers the device list and
    // has to be made anew after every eviction.
    for (;;) {
        SignedPersonCard signedCard = SignedPersonCard::sign(card, identity);
        // The card returned is the one read back from the signature, so it and the signed bytes
        // cannot differ.
        if (auto verified = signedCard.verified())
            return std::pair{std::move(*verified), std::move(signedCard)};
        const auto evict = OwnDevices::leastRecentlySeen(card.devices, card.main, keeping, seen);
        if (!evict)
            return std::nullopt;
        card.devices.erase(card.devices.begin() + std::ptrdiff_t(*evict));
    }
}

} // namespace

// Brings the card of the identity in `base` up to date, then writes and adopts it. `shared` and
// `local` are the records as just read, null where there is none; they supply last-seen times and
// show whether a write is needed. `publish` allows writing the shared store. Signing comes before
// the first write, so a card that cannot be signed leaves both stores as they were.
PersonKeeper::Change PersonKeeper::refreshOwnCard(const Entry& base, const Entry* shared, const Entry* local,
                                                  const PersonCard::Device& device, const QString& name, bool rename,
                                                  std::int64_t now, bool publish)
{
    checkThread();
    Entry cur = base.copy();
    const Key32 person = cur.key();

    // The refresh may have settled on another identity than the one the naming was prepared for;
    // the naming is then ignored.
    const Naming* naming = naming_ && naming_->person == person ? &*naming_ : nullptr;
    bool force = false;
    std::int64_t floor = 0;
    if (naming && naming->card) {
        const auto signedBefore = naming->card->verified();
        if (signedBefore && signedBefore->person == person && signedBefore->born == cur.identity.born()) {
            // The sequence of the card on record. Whatever replaces that card must not end up
            // below it.
            floor = cur.card ? cur.card->seq : 0;
            PersonCard replayed = *signedBefore;
            // Set only when the record now holds another card than the one the naming was signed
            // from, meaning something was signed in between.
            const std::optional<PersonCard> from = naming->from && cur.own.card && *cur.own.card != *naming->from
                                                       ? naming->from->verified()
                                                       : std::nullopt;
            if (from && cur.card) {
                // Signed since the card was made: those changes are newer, and stay.
                CardMerge(*from, *cur.card).apply(replayed, device.pub);
                // The naming left the handle alone while the card on record changed it, so the
                // recorded one stays. With "a" at the start, "b" on record and "a" in the naming,
                // the result is "b"; a naming that sets "c" keeps "c".
                if (replayed.handle == from->handle && from->handle != cur.card->handle)
                    replayed.handle = cur.card->handle;
            } else if (naming->merge && cur.card) {
                // What this device changed since its last listing is replayed onto the prepared
                // card; without a usable listed card there is nothing to compare with.
                if (const auto listed = listedCard(cur.identity))
                    CardMerge(*listed, *cur.card).apply(replayed, device.pub);
            }
            // Decides whether the prepared signature can be kept. With 8 on record, an unaltered
            // card numbered 9 is stored as signed, and one numbered 7 is signed again. At exactly
            // 8 it is signed again unless it is the very card on record, since two different cards
            // must not share a number.
            if (replayed != *signedBefore || signedBefore->seq < floor)
                force = true;
            else if (signedBefore->seq == floor)
                force = !cur.own.card || *cur.own.card != *naming->card;
            cur.card = std::move(replayed);
            cur.own.card = naming->card;
        }
    }

    // `base` carries the last-seen times of one store only, so those of the other are merged in,
    // provided it holds the same person.
    OwnDevices::Seen seen = cur.own.seen;
    for (const Entry* stored : {shared, local})
        if (stored && stored->key() == person)
            seen = OwnDevices::mergeSeen(std::move(seen), stored->own.seen);
    // Marked before the stale devices are removed, so this device counts as just seen.
    seen = OwnDevices::markSeen(std::move(seen), device.pub, now);
    const bool firstUse = !local || local->key() != person;

    const QString cleaned = DeviceCard::cleanName(name, device.kind);
    std::optional<PersonCard> toSign;
    if (cur.card) {
        PersonCard working = *cur.card;
        bool changed = OwnDevices::put(working, device, seen, firstUse);
        // The call stands left of the ||, here and for the edit below, because a `changed` that is
        // already true would otherwise skip it.
        changed = OwnDevices::removeStale(working, seen, device.pub, now) || changed;
        if (edit_)
            changed = (*edit_)(working) || changed;
        // Setting the name the card already has causes no new signature.
        if (rename && working.name != cleaned) {
            working.name = cleaned;
            changed = true;
        }
        if (changed || force) {
            // Goes above the prepared card and the one on record alike: 7 with a floor of 8 gives
            // 9.
            working.seq = nextSeq(working.seq, floor);
            working.at = now;
            toSign = std::move(working);
        }
    } else {
        // No card yet: it starts at sequence 1 with this device as the only and main one. A
        // waiting edit is not applied on this path.
        PersonCard made;
        made.person = person;
        made.seq = 1;
        made.at = now;
        made.born = cur.identity.born();
        made.name = cleaned;
        made.devices = {device};
        made.main = device.pub;
        toSign = std::move(made);
    }
    const bool signedNow = toSign.has_value();
    if (toSign) {
        auto signedCard = signWithin(std::move(*toSign), cur.identity, device.pub, seen);
        if (!signedCard)
            throw PersonKeeperError(PersonKeeperError::Case::cardTooLarge);
        cur.card = std::move(signedCard->first);
        cur.own.card = std::move(signedCard->second);
    }

    // Runs after signing, so it sees the final card in the record, and also when the naming
    // brought no card. Changes it makes to the last-seen times are replaced on the next line.
    if (naming && naming->change)
        naming->change(cur.own);
    cur.own.seen = cur.card ? OwnDevices::pruneSeen(seen, cur.card->devices) : OwnDevices::Seen{};

    const QByteArray encoded = cur.own.encode();
    // The shared store comes first: if this write throws, neither the local record nor the members
    // have changed, and the next refresh decides from the stores again.
    if (publish && (!shared || cur.own != shared->own))
        shared_.write(encoded, key(OwnPerson::storeKey));
    if (!local || cur.own != local->own)
        local_.write(encoded, key(usedKey));

    // Also reports a change when nothing was signed but the shared store held a different card. It
    // has to be worked out before `cur` is moved away.
    const bool sharedDiffers = publish && shared && shared->own.card != cur.own.card;
    adopt(std::move(cur));
    return signedNow || sharedDiffers ? Change::cardChanged : Change::none;
}

PersonKeeper::Change PersonKeeper::adoptCard(const SignedPersonCard& card)
{
    checkThread();
    if (role_ == Role::receives || !identity_)
        return Change::none;
    const auto shared = readShared();
    const auto local = readLocal();
    // Two different identities in the stores are for reconcile to settle, not for a received card.
    if (shared && local && shared->key() != local->key())
        return Change::none;
    const Entry* base = shared ? &*shared : local ? &*local : nullptr;
    if (!base || base->key() != identity_->publicKey())
        return Change::none;
    const auto verified = card.verified();
    if (!verified || verified->person != identity_->publicKey() || verified->born != identity_->born())
        return Change::none;
    // The received card has to beat the better of the two stored ones: with 3 and 5 in the stores,
    // 5 is refused and 6 is taken. A record without a card accepts any sequence above zero.
    const Entry& reference = !(shared && local) ? *base : prefersFirst(*shared, *local) ? *shared : *local;
    const bool newer = reference.card ? reference.card->seq < verified->seq : verified->seq > 0;
    if (!newer)
        return Change::none;

    Entry adopted = base->copy();
    adopted.own.card = card;
    adopted.card = verified;
    // Updates a shared record that exists but never creates one here.
    if (shared) {
        adopted.own.seen = OwnDevices::mergeSeen(shared->own.seen, local ? local->own.seen : OwnDevices::Seen{});
        if (adopted.own != shared->own)
            shared_.write(adopted.own.encode(), key(OwnPerson::storeKey));
    }
    if (!local || adopted.own != local->own)
        local_.write(adopted.own.encode(), key(usedKey));
    adopt(std::move(adopted));
    return Change::cardChanged;
}

DeviceCard PersonKeeper::who(DeviceCard card, bool shortForm) const
{
    if (!identity_ || !own_)
        return card;
    if (card_)
        card.name = DeviceCard::cleanName(card_->name, card.kind);
    const std::optional<QString> handle = card_ ? card_->handle : std::nullopt;
    // The proof is sent only while the handle on the card is the one the record holds it for;
    // after a change of handle it is left out.
    const std::optional<QByteArray> proof = handle && own_->handle == handle ? own_->proof : std::nullopt;
    if (shortForm || !own_->card)
        card.who = Who::make(*identity_, card.pub, card.server, card.box, handle, proof);
    else
        card.who = Who::full(own_->card->bytes, own_->card->sig, proof, moveNote());
    return card;
}

DeviceCard PersonKeeper::shortWhoKeepingName(const DeviceCard& card) const
{
    // who() puts the person's name on the card, so the name that was passed in is restored
    // afterwards.
    DeviceCard proven = who(card, true);
    proven.name = card.name;
    return proven;
}

// ---- Re-signing for the name directory ----

std::optional<std::pair<PersonCard, SignedPersonCard>>
PersonKeeper::resignedCard(const std::optional<SignedPersonCard>& merging, const CardChange& change) const
{
    if (!identity_ || !lastDevice_ || !card_ || !own_)
        return std::nullopt;
    PersonCard base = *card_;
    std::int64_t baseSeq = card_->seq;
    if (merging) {
        const auto received = merging->verified();
        // A card that does not verify or belongs to another identity is ignored, and the card held
        // now stays the base.
        if (received && received->person == identity_->publicKey() && received->born == identity_->born()) {
            if (const auto listed = listedCard(*identity_)) {
                PersonCard replayed = *received;
                CardMerge(*listed, *card_).apply(replayed, lastDevice_->pub);
                base = std::move(replayed);
            } else {
                // Without a listed card there is no telling what changed here since, so the
                // received card is taken whole.
                base = *received;
            }
            baseSeq = base.seq;
        }
    }
    const std::int64_t now = nowSeconds();
    // The same upkeep as in a refresh, but the answers are not needed, because a new signature is
    // made either way.
    OwnDevices::put(base, *lastDevice_, own_->seen, false);
    OwnDevices::removeStale(base, own_->seen, lastDevice_->pub, now);
    // Runs before the sequence and time are set, so an edit cannot influence either.
    if (change)
        change(base);
    try {
        // Above both cards: 12 received and 10 held give 13.
        base.seq = nextSeq(baseSeq, card_->seq);
    } catch (const PersonKeeperError&) {
        return std::nullopt;
    }
    base.at = now;
    return signWithin(std::move(base), *identity_, lastDevice_->pub, own_->seen);
}

PersonKeeper::Change PersonKeeper::withNaming(const std::optional<SignedPersonCard>& card, bool merge, OwnChange change,
                                              std::optional<SignedPersonCard> from)
{
    if (!lastDevice_ || !identity_ || !card_)
        return Change::none;
    // Tied to the identity held now, which refreshOwnCard compares with the one it ends up using.
    naming_ = Naming{identity_->publicKey(), card, merge, std::move(change), std::move(from)};
    // Clears the naming when the function is left, also by an exception; otherwise a later refresh
    // would apply it again.
    struct Clear {
        std::optional<Naming>& naming;
        ~Clear() { naming.reset(); }
    } clear{naming_};
    // Copies, because the refresh replaces card_ while it still uses these references.
    const PersonCard::Device device = *lastDevice_;
    const QString name = card_->name;
    return refresh(device, name, false);
}

PersonKeeper::Change PersonKeeper::withEdit(CardEdit edit)
{
    if (!lastDevice_ || !card_)
        return Change::none;
    edit_ = std::move(edit);
    struct Clear {
        std::optional<CardEdit>& edit;
        ~Clear() { edit.reset(); }
    } clear{edit_};
    const PersonCard::Device device = *lastDevice_;
    const QString name = card_->name;
    return refresh(device, name, false);
}

void PersonKeeper::setListedCard(const std::optional<SignedPersonCard>& card)
{
    if (!card) {
        local_.remove(key(listedKey));
        return;
    }
    const auto verified = card->verified();
    if (!verified)
        return;
    if (identity_) {
        checkThread();
        // Compared only with a listed card of the same identity: with 9 stored, 8 is ignored,
        // while 9 and 10 are written.
        if (const auto stored = listedCard(*identity_); stored && verified->seq < stored->seq)
            return;
    }
    try {
        local_.write(Json::encode(*card), key(listedKey));
    } catch (const std::exception&) {
        // The listed card stays as it was; the next publication writes it again.
    }
}

// ---- Own devices ----

std::optional<PersonCard::Device> PersonKeeper::mainDevice() const
{
    if (!card_)
        return std::nullopt;
    // Gives nothing when the card names a main device that is not in its list.
    for (const auto& device : card_->devices)
        if (device.pub == card_->main)
            return device;
    return std::nullopt;
}

bool PersonKeeper::isMainDevice() const
{
    return card_ && lastDevice_ && card_->main == lastDevice_->pub;
}

PersonKeeper::Change PersonKeeper::makeThisDeviceMain()
{
    if (!lastDevice_)
        return Change::none;
    const Key32 mine = lastDevice_->pub;
    // The edit runs later, inside the refresh, so it captures the key by value. Answering false
    // means that it asks for no new signature.
    return withEdit([mine](PersonCard& card) {
        if (card.main == mine)
            return false;
        // The main device must be one of those on the card.
        if (std::ranges::none_of(card.devices, [&](const auto& device) { return device.pub == mine; }))
            return false;
        card.main = mine;
        return true;
    });
}

PersonKeeper::Change PersonKeeper::removeDevice(const Key32& pub)
{
    if (!lastDevice_)
        return Change::none;
    const Key32 mine = lastDevice_->pub;
    return withEdit([pub, mine](PersonCard& card) {
        // Checked inside the edit, so the refresh itself still takes place.
        if (pub == mine)
            return false;
        const auto found = std::ranges::find_if(card.devices, [&](const auto& device) { return device.pub == pub; });
        if (found == card.devices.end())
            return false;
        card.devices.erase(found);
        // Keeps the main device from naming an entry that was just erased. This device was put on
        // the card before the edit ran.
        if (card.main == pub)
            card.main = mine;
        return true;
    });
}

} // namespace plivok
