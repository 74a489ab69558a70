/*
 * Brings the relay and the listed people back in line with the own card. refresh() keeps a single
 * pass running, and refreshPass() first retries old withdrawals, then hands out seeds, then goes
 * through the people, because the first two results decide whom the loop skips. The digest of the
 * announced card is stored last, and a pass that still owes someone the card leaves the old
 * digest, so the next pass sees the change again.
 */
#include "kit/exchange/PeopleExchange.h"

#include "base/Await.h"
#include "base/Sha256.h"
#include "kit/parcels/SendFailure.h"
#include "kit/people/PeopleRules.h"

#include <algorithm>
#include <variant>

namespace plivok {

namespace {

/// What the secret store says of the announced card: it cannot say, nothing yet, or the digest.
struct Announced {
    bool readable = false;
    std::optional<QByteArray> digest;
};

} // namespace

void PeopleExchange::refresh()
{
    if (refreshing_.running()) {
        refreshAgain_ = true;
        return;
    }
    // The exchange is passed as a parameter, which the coroutine frame keeps; a capture would die
    // with the temporary lambda.
    refreshing_ = scope_.spawn([](PeopleExchange& self) -> Task<void> {
        do {
            // Cleared before the pass, so a request arriving during its waits survives until the
            // loop test. Several such requests end in one extra pass.
            self.refreshAgain_ = false;
            co_await self.refreshPass();
        } while (self.refreshAgain_);
    }(*this));
}

QByteArray PeopleExchange::peopleCardDigest(const DeviceCard& own, const std::optional<QByteArray>& personCard)
{
    QByteArray input;
    input += (own.server ? own.server->text() : QString()).toUtf8();
    // The zero bytes mark where each field ends: box "ab" with name "c" must not hash like box "a"
    // with name "bc".
    input += '\0';
    input += own.box.value_or(QString()).toUtf8();
    input += '\0';
    input += own.name.toUtf8();
    input += '\0';
    if (personCard)
        input += *personCard;
    const Sha256::Digest digest = Sha256::hash(input);
    return {reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())};
}

std::optional<Grant> PeopleExchange::grantFor(const Person& person, const QString& box) const
{
    return person.currentGrant(box);
}

Task<void> PeopleExchange::refreshPass()
{
    const std::optional<DeviceCard> own = host_.deviceCard();
    if (!own || !own->canReceive() || !own->server || !own->box)
        co_return;
    const std::optional<BoxKeys> keys = host_.keys();
    // Grants are looked up by the card's box and posts registered with these keys, so both must
    // name the same mailbox.
    if (!keys || keys->box != *own->box)
        co_return;
    const UrlText server = *own->server;
    const QString box = *own->box;

    // Without this list the pass ends, since it could otherwise register a post that is waiting to
    // be withdrawn.
    const std::optional<std::set<QString>> still = co_await withdrawals_.retry(*keys, server);
    if (!still)
        co_return;

    Announced stored;
    try {
        stored.digest = co_await offThread(
            [store = &secrets_] { return store->load(QString::fromLatin1(announcedKey)); }, keychain_.get());
        // Set only after the load returned. After a failed load no card counts as changed and no
        // digest is written.
        stored.readable = true;
    } catch (...) {
        log_.error("ludzie: pęk kluczy niedostępny (%1)", describe(std::current_exception()));
    }
    const DeviceCard signedOwn = host_.signedCard(*own, false);
    const QByteArray digest = peopleCardDigest(*own, signedOwn.who ? signedOwn.who->card : std::optional<QByteArray>{});
    // Nothing stored yet means a first pass: posts are announced again, but nobody is sent the card.
    const bool changed = stored.readable && stored.digest && *stored.digest != digest;

    const std::shared_ptr<PosterRegistry> registry = posters_(server);
    const std::set<QString> confirmed = co_await sendSeeds(box);

    bool again = false;
    // A copy, since the list can change during the waits in the loop.
    const std::vector<Person> snapshot = host_.people().list;
    for (const Person& person : snapshot) {
        if (!PeopleRules::isOpen(person) || confirmed.contains(person.id()))
            continue;
        const std::optional<Grant> grant = grantFor(person, box);
        if (!grant || person.warning || still->contains(grant->post))
            continue;
        if (busy_.contains(person.card.pub)) {
            // A skipped person is owed something only if the card changed.
            again = again || changed;
            continue;
        }
        try {
            if (changed && person.card.canReceive() && !person.numberChanged()) {
                co_await sendCard(person, *grant, false);
            } else {
                if (changed && person.card.canReceive())
                    again = true; // held back by a changed number: the new card is still owed
                co_await registry->addPoster(grant->post, QString::fromLatin1(contactKind), keys->box, keys->readKey);
            }
        } catch (...) {
            const auto error = std::current_exception();
            log_.error("ludzie: klucz osoby nie wrócił na serwer (%1)", SendFailure::logReason(error));
            // A lasting error does not hold the digest back; otherwise one unreachable person
            // would make each later pass send the card to the others again.
            again = again || SendFailure::isTransient(error);
        }
        // The wait may have outlasted the person's entry or grant, so the fresh list is searched
        // for the post itself.
        const People now = host_.people();
        const bool kept = std::ranges::any_of(now.list, [&](const Person& entry) {
            if (!PeopleRules::isOpen(entry))
                return false;
            const auto current = grantFor(entry, box);
            return current && current->post == grant->post;
        });
        if (!kept)
            co_await withdrawals_.removePoster(grant->post, keys, server); // removed while it was announced
    }

    co_await invite_.keep(server, box, *keys);

    // With digest A stored and B current, one busy person leaves A in place. An empty store also
    // differs from B, so a first pass without leftovers writes B.
    if (stored.readable && stored.digest != digest && !again) {
        try {
            co_await offThread([store = &secrets_, digest] { store->write(digest, QString::fromLatin1(announcedKey)); },
                               keychain_.get());
        } catch (...) {
            log_.error("ludzie: zapis wizytówki ludzi nie wyszedł (%1)", describe(std::current_exception()));
        }
    }
}

} // namespace plivok
