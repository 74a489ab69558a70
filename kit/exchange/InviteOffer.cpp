/*
 * Picks an invitation key, registers it on the relay when it is new and publishes the own card
 * with it. Callers of `prepare()` wait on a shared `Run` while `make()` does the work; its
 * outcomes go through `publish()`, which drops those for an outdated own card, and then `set()`,
 * which reports changes. `current_` holds the key in use and goes before the stored one. `keep()`
 * registers that key again and, when it is refused for good, starts over with `prepare()`.
 */
#include "kit/exchange/InviteOffer.h"

#include "base/Await.h"
#include "base/Strings.h"
#include "kit/parcels/SendFailure.h"

#include <vector>

namespace plivok {

// Shared by the working task and its waiters, so it lives on for them after `preparing_` has moved
// to another run.
struct InviteOffer::Run {
    bool done = false;
    std::vector<Completion<void>> waiting;

    void finish()
    {
        // Set before the waiters are told: from here on `prepare()` no longer adds itself to a
        // list that nobody will go through again.
        done = true;
        for (const auto& waiter : std::exchange(waiting, {}))
            waiter.succeed();
    }
};

InviteOffer::InviteOffer(PeopleExchangeHost& host, SecretStore& secrets, QThreadPool& keychain, Posters posters,
                         const Clock& clock, std::function<void()> changed)
    : host_(host),
      secrets_(secrets),
      keychain_(keychain),
      posters_(std::move(posters)),
      clock_(clock),
      changed_(std::move(changed))
{
}

Task<void> InviteOffer::prepare()
{
    const std::optional<DeviceCard> own = host_.deviceCard();
    std::shared_ptr<Run> run;
    // `preparing_` has to be tested too: with no own card and no run, both optionals are empty and
    // would compare equal.
    if (preparing_ && preparingFor_ == own) {
        run = preparing_;
    } else {
        // An earlier preparation for another card runs on; what it finds is not published.
        run = std::make_shared<Run>();
        preparing_ = run;
        preparingFor_ = own;
        // The lambda captures nothing and takes all it needs as parameters, which the coroutine
        // keeps; captures would go with the temporary lambda at its first suspension.
        scope_.spawn([](InviteOffer& self, std::optional<DeviceCard> card, std::shared_ptr<Run> mine) -> Task<void> {
            co_await self.make(std::move(card));
            mine->finish();
        }(*this, own, run));
    }
    if (!run->done)
        co_await suspend<void>([run](Completion<void> done) { run->waiting.push_back(std::move(done)); });
    // The first waiter to resume clears the run. Waiters of an overtaken run find another one here
    // and must leave it alone.
    if (preparing_ == run) {
        preparing_.reset();
        preparingFor_.reset();
    }
}

Task<void> InviteOffer::make(std::optional<DeviceCard> own)
{
    // A card that cannot receive is no problem to report, so both the offer and the problem become
    // empty.
    if (!own || !own->canReceive() || !own->server || !own->box) {
        publish(std::nullopt, std::nullopt, own);
        co_return;
    }
    const std::optional<BoxKeys> keys = host_.keys();
    if (!keys) {
        publish(std::nullopt, std::nullopt, own);
        co_return;
    }
    const WallTime now = clock_.now();
    const std::optional<std::optional<InviteKey>> found = co_await inUse();
    if (!found) {
        publish(std::nullopt, tx("Pęk kluczy jest teraz niedostępny."), own);
        co_return;
    }
    // A copy, since it is read again after co_await.
    const std::optional<InviteKey> key = *found; // NOLINT(performance-unnecessary-copy-initialization)
    // With the limits of 23 and 30 days, a key 10 days old is offered again without asking the
    // relay. One 25 days old leads to a new key, and is offered only if registering that one
    // fails.
    if (key && key->isUsable(*own->server, *own->box, now)) {
        current_ = key;
        publish(own->withPost(key->post), std::nullopt, own);
        co_return;
    }

    InviteKey fresh = InviteKey::make(*own->server, *own->box, now);
    try {
        // Registration comes before `current_` and the store, so a key the relay did not take is
        // never kept.
        co_await posters_(*own->server)
            ->addPoster(fresh.post, QString::fromLatin1(posterKind), keys->box, keys->readKey);
    } catch (...) {
        const auto error = std::current_exception();
        log_.error("zaproszenie: rejestracja nie wyszła (%1)", SendFailure::logReason(error));
        if (key && key->isValid(*own->server, *own->box, now))
            publish(own->withPost(key->post), std::nullopt, own);
        else
            publish(std::nullopt, SendFailure::message(error).value_or(tx("Nie udało się przygotować wizytówki.")),
                    own);
        co_return;
    }
    // Taken into use before it is saved: if saving fails, the registered key still serves from
    // memory for as long as this object lives.
    current_ = fresh;
    try {
        co_await offThread([store = &secrets_, fresh] { fresh.save(*store); }, &keychain_);
    } catch (...) {
        log_.error("zaproszenie: zapis w pęku kluczy nie wyszedł (%1)", describe(std::current_exception()));
    }
    publish(own->withPost(fresh.post), std::nullopt, own);
}

void InviteOffer::publish(std::optional<DeviceCard> card, std::optional<QString> problem,
                          const std::optional<DeviceCard>& own)
{
    if (host_.deviceCard() != own)
        return; // the own card changed meanwhile; the preparation for the new one publishes
    if (card)
        card = host_.signedCard(*card, true);
    set(std::move(card), std::move(problem));
}

void InviteOffer::set(std::optional<DeviceCard> invite, std::optional<QString> problem)
{
    if (invite_ == invite && inviteNearby_ == invite && problem_ == problem)
        return;
    invite_ = invite;
    inviteNearby_ = std::move(invite);
    problem_ = std::move(problem);
    if (changed_)
        changed_();
}

Task<std::optional<std::optional<InviteKey>>> InviteOffer::inUse()
{
    if (current_)
        co_return current_;
    try {
        co_return co_await offThread([store = &secrets_] { return InviteKey::stored(*store); }, &keychain_);
    } catch (...) {
        log_.error("zaproszenie: pęk kluczy niedostępny (%1)", describe(std::current_exception()));
    }
    // The outer optional is empty only here, when reading failed. A store that was read but holds
    // no key gives an empty inner one, and `make()` may then create a key.
    co_return std::nullopt;
}

Task<void> InviteOffer::keep(UrlText server, QString box, BoxKeys keys)
{
    const std::optional<std::optional<InviteKey>> found = co_await inUse();
    if (!found)
        co_return;
    // A copy, since it is read again after co_await.
    const std::optional<InviteKey> key = *found; // NOLINT(performance-unnecessary-copy-initialization)
    if (!key || !key->isValid(server, box, clock_.now()))
        co_return;
    try {
        co_await posters_(server)->addPoster(key->post, QString::fromLatin1(posterKind), keys.box, keys.readKey);
        co_return;
    } catch (...) {
        const auto error = std::current_exception();
        // A passing failure leaves the key and the offered card as they are, so a later call can
        // register the same key again.
        if (SendFailure::isTransient(error)) {
            log_.notice("zaproszenie: klucz nie wrócił na serwer (%1)", SendFailure::logReason(error));
            co_return;
        }
        log_.error("zaproszenie: serwer nie przyjął klucza (%1), będzie nowy", SendFailure::logReason(error));
    }
    // The key must go from both places, since `inUse()` would otherwise hand the refused one out
    // again, from memory or from the store.
    co_await offThread([store = &secrets_] { store->remove(QString::fromLatin1(InviteKey::storeKey)); }, &keychain_);
    current_.reset();
    // The card is withdrawn before the new preparation, so the refused key is not on offer while
    // the relay is being waited for. If the offered card carries another key, or there is none,
    // nothing more is due.
    if (invite_ && invite_->post == key->post) {
        set(std::nullopt, problem_);
        co_await prepare();
    }
}

} // namespace plivok
