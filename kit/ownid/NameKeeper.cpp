/*
 * Claims, checks, releases and takes over the owner's @name, with the person keeper holding the
 * state and the directory deciding who has a name. Claiming and releasing copy what they need from
 * the person keeper, wait for the directory, and only then write the record and the card together
 * in one step. The identity or the record may change during a wait, so that step is bound to the
 * public key seen at the start and edits the record as it finds it. A proof counts only when it
 * verifies for that name and the own key under the trusted keys. Adopting or accepting a proof
 * asks no directory and writes to the person keeper directly.
 */
#include "kit/ownid/NameKeeper.h"

#include "base/Text.h"
#include "kit/identity/Handle.h"
#include "kit/identity/NameProof.h"
#include "kit/ownid/NameDirectory.h"
#include "kit/ownid/NameDirectoryError.h"
#include "platform/HttpError.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace plivok {

namespace {

using Case = NameDirectoryError::Case;

/// The latest second a date may name; anything later comes from a damaged record.
constexpr std::int64_t lastSecond = 253'402'300'799;

// Typed names are compared and sent in this form only. `adopt` also uses it as a test: a received
// name that it would alter is turned down.
QString normalHandle(QStringView typed)
{
    return Text::lowercased(Handle::withoutAt(typed));
}

// Record and card must agree on the name, and the proof must verify for the identity in use at
// `now`. The role is not looked at here.
bool holds(const PersonKeeper& person, std::span<const QByteArray> keys, WallTime now)
{
    const auto& own = person.own();
    const auto& identity = person.identity();
    const auto& card = person.card();
    // `own->handle` is tested before the comparison, so a record and a card that both lack a name
    // never count as agreeing.
    if (!own || !own->handle || !own->proof || !identity || !card || card->handle != own->handle)
        return false;
    return NameProof::verify(*own->proof, *own->handle, bytesOf(identity->publicKey()), keys, now);
}

} // namespace

// Stricter than the member of the same name: a device whose role is not `creates` gets nothing
// here, even while its proof holds.
std::optional<QString> verifiedHandle(const PersonKeeper& person, std::span<const QByteArray> keys, WallTime now)
{
    if (person.role() != PersonKeeper::Role::creates || !holds(person, keys, now))
        return std::nullopt;
    return person.own()->handle;
}

// The key returned comes from the card's proof; `person` is only compared with it, byte for byte,
// so a text of the wrong length gives nothing.
std::optional<Key32> verifiedPersonKey(QByteArrayView person, const DeviceCard& card, std::span<const QByteArray> keys,
                                       WallTime at)
{
    const auto proven = card.provenPerson(keys, at);
    if (!proven || bytesOf(proven->person) != person)
        return std::nullopt;
    return proven->person;
}

NameKeeper::NameKeeper(PersonKeeper& person, NameDirectoring& directory, Posters posters, std::vector<QByteArray> keys,
                       const Clock& clock, Stores stores)
    : person_(person),
      directory_(directory),
      posters_(std::move(posters)),
      keys_(std::move(keys)),
      clock_(clock),
      stores_(std::move(stores))
{
}

// The step is taken by value, so it lives in the coroutine while `stores_` is awaited. What it
// throws reaches the awaiting caller on the direct path too.
Task<void> NameKeeper::onStores(Step step)
{
    if (stores_) {
        co_await stores_(std::move(step));
        co_return;
    }
    step(person_);
}

Task<void> NameKeeper::onRecord(std::optional<Key32> person, Step step)
{
    if (!person)
        co_return;
    // The identity is compared inside the step, because it may be replaced between this call and
    // the moment the step runs.
    co_await onStores([person = *person, step = std::move(step)](PersonKeeper& keeper) {
        if (keeper.identity() && keeper.identity()->publicKey() == person)
            step(keeper);
    });
}

std::optional<Key32> NameKeeper::inUse() const
{
    const auto& identity = person_.identity();
    return identity ? std::optional(identity->publicKey()) : std::nullopt;
}

std::int64_t NameKeeper::nowSeconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
}

std::optional<QString> NameKeeper::verifiedHandle() const
{
    if (!holds(person_, keys_, clock_.now()))
        return std::nullopt;
    return person_.own()->handle;
}

bool NameKeeper::findable() const
{
    return !person_.own() || person_.own()->findable.value_or(true);
}

std::optional<WallTime> NameKeeper::nextChange() const
{
    const auto& own = person_.own();
    if (!own || !own->changed)
        return std::nullopt;
    // Subtracting on the left keeps a damaged, huge `changed` from overflowing the sum; such a
    // record gives `lastSecond`. Normally 1,000,000 gives 3,592,000: at 3,591,999 that time is
    // returned, at 3,592,000 nothing.
    const std::int64_t next = *own->changed > lastSecond - changeInterval ? lastSecond : *own->changed + changeInterval;
    if (nowSeconds() >= next)
        return std::nullopt;
    return WallTime{std::chrono::seconds{next}};
}

// Verifies against the identity in use at the call, which after a suspension need not be the one
// an operation began with.
bool NameKeeper::provesOwn(const QByteArray& proof, const QString& handle) const
{
    const auto& identity = person_.identity();
    return identity && NameProof::verify(proof, handle, bytesOf(identity->publicKey()), keys_, clock_.now());
}

// Sends nothing: it only compares servers. A server passed in wins over the one in this device's
// card entry, and with neither known the answer is false.
bool NameKeeper::reachable(const std::optional<UrlText>& server) const
{
    std::optional<UrlText> chosen = server;
    if (!chosen && person_.lastDevice())
        chosen = person_.lastDevice()->server;
    return chosen && sameServer(*chosen, directory_.server());
}

Task<NameCheck> NameKeeper::check(QString typed, QString token, std::optional<UrlText> server)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || trimmed == u"@")
        co_return Check::of(Check::Case::empty);
    const QString handle = normalHandle(trimmed);
    if (const auto problem = Handle::problem(handle))
        co_return Check::refused(*problem);
    // Stands before the server test, so the own name is reported free even when the directory
    // cannot be asked.
    if (const auto own = verifiedHandle(); own && Handle::lookalikeKey(*own) == Handle::lookalikeKey(handle))
        co_return Check::of(Check::Case::free);
    if (!reachable(server))
        co_return Check::of(Check::Case::offline);
    try {
        const bool free = co_await directory_.isFree(handle, token);
        co_return Check::of(free ? Check::Case::free : Check::Case::taken);
    } catch (const HttpError& error) {
        if (error.code() == HttpError::Code::cancelled)
            co_return Check::of(Check::Case::checking);
    } catch (const NameDirectoryError& error) {
        // The refusal carries no finer reason, so it is shown as a problem with the characters.
        if (error.which() == Case::badName)
            co_return Check::refused(Handle::Problem::characters);
    } catch (...) {
    }
    // Every other failure ends here, among them a rate limit or an HTTP error that is not a
    // cancellation.
    co_return Check::of(Check::Case::offline);
}

Task<void> NameKeeper::claim(QString typed, QString token, std::optional<BoxKeys> keys, std::optional<UrlText> server)
{
    if (person_.role() != PersonKeeper::Role::creates || !person_.identity() || !person_.lastDevice() || !person_.card()
        || !person_.own())
        throw NameDirectoryError(Case::unavailable);
    const QString handle = normalHandle(typed);
    if (Handle::problem(handle))
        throw NameDirectoryError(Case::badName);
    if (!reachable(server))
        throw NameDirectoryError(Case::unavailable);
    std::optional<Place> place;
    if (keys && server)
        place = Place{*keys, *server};

    // These are copies because the person keeper may change during the waits below.
    const PersonIdentity identity = person_.identity()->copy();
    const PersonCard::Device device = *person_.lastDevice();
    const OwnPerson own = *person_.own();
    const bool first = !own.handle || own.handle->isEmpty();
    // Only a first name moves the main device here, and only when this device's card entry already
    // has a server and a box. A later change of name leaves `main` alone.
    const bool takeMain = first && place && device.server && device.box;
    // Kept as a function because it may be applied again to a card from the directory. That card
    // may not list this device, so `main` is set only when it does.
    const PersonKeeper::CardChange change = [handle, takeMain, mine = device.pub](PersonCard& card) {
        card.handle = handle;
        if (takeMain && std::ranges::any_of(card.devices, [&](const auto& each) { return each.pub == mine; }))
            card.main = mine;
    };
    auto resigned = person_.resignedCard(std::nullopt, change);
    if (!resigned)
        throw NameDirectoryError(Case::unavailable);
    SignedPersonCard sending = resigned->second;
    // The own card `sending` was signed from, so that one signed since is merged, not replaced.
    std::optional<SignedPersonCard> signedFrom = own.card;

    std::optional<FindKey> made;
    std::optional<QString> find;
    // A post for finders is sent only when this device is main on the signed card and the owner is
    // findable.
    if (place && resigned->first.main == device.pub && own.findable.value_or(true)) {
        // A find key on the same server and box is reused; otherwise a new one is registered
        // before the claim, so the directory never receives a post the relay has not accepted.
        if (own.find && own.find->server == place->server && own.find->box == place->keys.box) {
            find = own.find->post;
        } else {
            made = makeFindKey(*place);
            co_await registerFindPoster(*made, place->keys);
            find = made->post;
        }
    }

    QByteArray proof;
    // C++ does not allow `co_await` inside a catch handler, so the handlers only note the outcome;
    // replaying and removing the poster happen after them.
    std::exception_ptr failed;
    // With `maxStale` at 3, a stale answer to call 1 or 2 may be replayed, while one to call 3
    // ends as `unavailable`. The same post is sent each time.
    for (int call = 1;; ++call) {
        std::optional<SignedPersonCard> current;
        try {
            proof = co_await directory_.claim(sending, find, identity.copy(), token);
            break;
        } catch (const NameDirectoryError& error) {
            // Refusals other than `stale` are passed on unchanged. A stale answer without a usable
            // newer own card becomes `unavailable`, since there is nothing to replay onto.
            if (error.which() != Case::stale)
                failed = std::current_exception();
            else if (call < maxStale && error.card() && newerOwnCard(*error.card(), sending))
                current = error.card();
            else
                failed = std::make_exception_ptr(NameDirectoryError(Case::unavailable));
        } catch (...) {
            failed = std::current_exception();
        }
        if (current) {
            // Replaying onto the directory's card reads the listed card, which only a step may read.
            auto replayed = std::make_shared<decltype(resigned)>();
            // `std::function` copies its target, so the step returns its results through pointers
            // that all copies share.
            auto replayedFrom = std::make_shared<std::optional<SignedPersonCard>>();
            try {
                // If the identity has changed meanwhile, the step does nothing, `replayed` stays
                // empty and the claim ends as `unavailable`.
                co_await onRecord(identity.publicKey(),
                                  [replayed, replayedFrom, current, change](PersonKeeper& keeper) {
                                      *replayed = keeper.resignedCard(current, change);
                                      if (const auto& mine = keeper.own())
                                          *replayedFrom = mine->card;
                                  });
            } catch (...) {
                failed = std::current_exception();
                break;
            }
            resigned = std::move(*replayed);
            signedFrom = std::move(*replayedFrom);
            if (resigned) {
                sending = resigned->second;
                continue;
            }
            failed = std::make_exception_ptr(NameDirectoryError(Case::unavailable));
        }
        break;
    }
    if (failed) {
        // Whatever ends the claim, a poster made for it must not stay behind unrecorded.
        if (made)
            co_await removePosterQuietly(*made, place->keys);
        std::rethrow_exception(failed);
    }

    // The directory has already accepted the name by now, so a proof that fails the check does not
    // undo the claim: the name is stored without a proof and the error is thrown after that.
    const bool verified = provesOwn(proof, handle);
    const std::int64_t now = nowSeconds();
    const auto accepted = sending.verified();
    const std::int64_t acceptedSeq = accepted ? accepted->seq : 0;
    // Listed first, so that a record that fails to store still leaves the poster findable for retiring.
    if (made)
        co_await addFindKey(*made);
    co_await onRecord(identity.publicKey(), [=](PersonKeeper& person) {
        person.withNaming(
            sending, false,
            [=](OwnPerson& record) {
                // Claiming the same name again does not restart the waiting time. With "anna"
                // recorded, "anna" keeps `changed` and "bea" sets it to now.
                if (!record.handle || record.handle->isEmpty() || *record.handle != handle)
                    record.changed = now;
                record.handle = handle;
                record.proof = verified ? std::optional{proof} : std::nullopt;
                record.listed = acceptedSeq;
                if (made)
                    record.find = *made;
            },
            signedFrom);
        person.setListedCard(sending);
    });
    if (!verified)
        throw NameDirectoryError(Case::unavailable);
}

// Without a name, an identity of this device's own making or a device entry there is nothing to
// release, and the call returns quietly.
Task<void> NameKeeper::release()
{
    const auto& own = person_.own();
    if (person_.role() != PersonKeeper::Role::creates || !person_.identity() || !person_.lastDevice() || !own
        || !own->handle || own->handle->isEmpty())
        co_return;
    // Name and key are copied before the wait, as `own` refers into the person keeper.
    const QString handle = *own->handle;
    const auto releasing = inUse();
    try {
        co_await directory_.release(handle, person_.identity()->copy(), clock_.now());
    } catch (const NameDirectoryError& error) {
        // `notFound` goes on to clear the record. Any other error leaves the function before
        // anything local is changed.
        if (error.which() != Case::notFound)
            throw;
    }
    std::optional<SignedPersonCard> card;
    std::optional<SignedPersonCard> from;
    // Read after the wait, so the card is signed from its present state. If it carries no name,
    // the record is cleared without a new card.
    if (person_.card() && person_.card()->handle && person_.own()) {
        from = person_.own()->card;
        if (auto resigned = person_.resignedCard(std::nullopt, [](PersonCard& each) { each.handle.reset(); }))
            card = std::move(resigned->second);
    }
    co_await onRecord(releasing, [card, from](PersonKeeper& person) {
        person.withNaming(
            card, false,
            [](OwnPerson& record) {
                // `changed` is left in place, so `nextChange` still counts from the last change
                // after a release.
                record.handle.reset();
                record.proof.reset();
                record.listed.reset();
                record.find.reset();
            },
            from);
        person.setListedCard(std::nullopt);
    });
}

// Every test comes before the first write, so a refused name or proof leaves the record and the
// card untouched.
bool NameKeeper::adopt(const QString& handle, const QByteArray& proof, const std::optional<Key32>& key)
{
    const auto& identity = person_.identity();
    if (!identity || !key || *key != identity->publicKey() || !person_.own() || !person_.card())
        return false;
    if (normalHandle(handle) != handle || Handle::problem(handle))
        return false;
    const auto expiry = NameProof::expiry(proof);
    if (!provesOwn(proof, handle) || !expiry)
        return false;
    const PersonCard& card = *person_.card();
    const bool carries = card.handle == handle;
    // Expiry less the interval is the time of issue. An expiry of 5,000,000 means issued at
    // 2,408,000: a card signed at 2,500,000 without this name keeps its state, one signed at
    // 2,400,000 takes the name.
    if (!carries && *expiry - changeInterval < card.at)
        return false; // a proof older than the card cannot name what the card should say
    const OwnPerson& own = *person_.own();
    // An equal expiry is not news, so the same proof arriving twice changes nothing. A stored
    // proof that no longer verifies does not stand in the way.
    if (own.handle == handle && own.proof && provesOwn(*own.proof, handle)
        && NameProof::expiry(*own.proof).value_or(0) >= *expiry && carries)
        return false;
    std::optional<SignedPersonCard> resigned;
    if (!carries) {
        auto signedCard = person_.resignedCard(std::nullopt, [handle](PersonCard& each) { each.handle = handle; });
        if (!signedCard)
            return false;
        resigned = std::move(signedCard->second);
    }
    person_.withNaming(resigned, false, [handle, proof](OwnPerson& record) {
        record.handle = handle;
        record.proof = proof;
    });
    return tookProof(handle, proof);
}

// The name is taken from the card, so a record with a missing or different name is brought in line
// with it. The card itself is not signed again.
bool NameKeeper::accept(const QByteArray& proof)
{
    const auto& card = person_.card();
    if (!person_.identity() || !card || !card->handle)
        return false;
    const QString handle = *card->handle;
    if (!provesOwn(proof, handle))
        return false;
    const auto& own = person_.own();
    // Against a valid stored proof expiring at 900, another expiring at 900 is ignored and one
    // expiring at 901 is taken.
    if (own && own->handle == handle && own->proof && provesOwn(*own->proof, handle)
        && NameProof::expiry(*own->proof).value_or(0) >= NameProof::expiry(proof).value_or(0))
        return false;
    person_.withNaming(std::nullopt, false, [handle, proof](OwnPerson& record) {
        record.handle = handle;
        record.proof = proof;
    });
    return tookProof(handle, proof);
}

bool NameKeeper::tookProof(const QString& handle, const QByteArray& proof) const
{
    // The person keeper stores nothing without this device's entry; only a stored proof counts.
    const auto& own = person_.own();
    return own && own->handle == handle && own->proof == proof;
}

// Both cards must verify, and theirs must belong to the own key with the same `born`; otherwise
// the claim is not replayed onto it.
bool NameKeeper::newerOwnCard(const SignedPersonCard& theirs, const SignedPersonCard& ours) const
{
    const auto& identity = person_.identity();
    if (!identity)
        return false;
    const auto their = theirs.verified();
    const auto our = ours.verified();
    if (!their || !our || their->person != identity->publicKey() || their->born != identity->born())
        return false;
    // Two devices may sign different cards under one number, so 7 against 7 counts as newer when
    // bytes or signature differ. An identical card does not, and neither does 6 against 7.
    return their->seq > our->seq || (their->seq == our->seq && (theirs.bytes != ours.bytes || theirs.sig != ours.sig));
}

Task<void> NameKeeper::registerFindPoster(FindKey key, BoxKeys keys)
{
    const auto registry = posters_(key.server);
    try {
        co_await registry->addPoster(key.post, QStringLiteral("find"), keys.box, keys.readKey);
    } catch (const HttpError& error) {
        // Cancellation stays recognisable to the caller; other failures of the relay request
        // become `unavailable`.
        if (error.code() == HttpError::Code::cancelled)
            throw;
        throw NameDirectoryError(Case::unavailable);
    } catch (...) {
        throw NameDirectoryError(Case::unavailable);
    }
}

Task<void> NameKeeper::removePosterQuietly(FindKey key, BoxKeys keys)
{
    // The registry is obtained inside the try as well, so that no failure here replaces the error
    // the claim is about to rethrow.
    try {
        const auto registry = posters_(key.server);
        co_await registry->removePoster(key.post, keys.box, keys.readKey);
    } catch (...) {
        // Best effort: the poster only lets a finder write into the box.
    }
}

FindKey NameKeeper::makeFindKey(const Place& place)
{
    return {BoxKeys::random256(), place.server, place.keys.box};
}

// Swallowing a failure lets the claim go on to store its record, which names the same key.
Task<void> NameKeeper::addFindKey(FindKey key)
{
    // Read and written in one step, so that nothing else changes the list in between.
    try {
        co_await onStores([key](PersonKeeper& person) {
            std::vector<FindKey> keys = person.findKeys();
            // A key already listed is not added twice, and the list is not written again.
            if (std::ranges::find(keys, key) != keys.end())
                return;
            keys.push_back(key);
            person.storeFindKeys(keys);
        });
    } catch (...) {
        // The next change of the list writes it again.
    }
}

} // namespace plivok
