/*
 * Runs the exchange of cards with other people: taking a card, accepting, overriding a warning,
 * removing, and answering cards that arrive. Decisions are made on the list of people through
 * host_.updatePeople, which yields a grant, the post and seed that the other side is to receive.
 * sendCard then registers the post with the relay and sends the own card carrying it. While a send
 * is under way the person's device key stands in busy_, and the other operations leave that person
 * alone. If a send started by the owner fails, exchange puts the previous entry back; failed
 * answers and seed deliveries are just logged. The outcome for the owner is held in message_, and
 * tell announces its changes.
 */
#include "kit/exchange/PeopleExchange.h"

#include "base/Await.h"
#include "base/Sha256.h"
#include "base/Strings.h"
#include "kit/exchange/FoundCircles.h"
#include "kit/parcels/ParcelSenderError.h"
#include "kit/parcels/SendFailure.h"
#include "kit/people/PolishName.h"

#include <algorithm>

namespace plivok {

namespace {

// With a single thread, jobs given to the pool run one after another and cannot overlap.
std::unique_ptr<QThreadPool> oneThread()
{
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    return pool;
}

} // namespace

// Both withdrawals_ and invite_ receive a reference to the pool, so keychain_ has to be
// initialised before them.
PeopleExchange::PeopleExchange(PeopleExchangeHost& host, SecretStore& secrets, QString noAccount, Posters posters,
                               const Clock& clock)
    : host_(host),
      secrets_(secrets),
      noAccount_(std::move(noAccount)),
      posters_(std::move(posters)),
      clock_(clock),
      keychain_(oneThread()),
      withdrawals_(host, secrets, *keychain_, posters_),
      invite_(host, secrets, *keychain_, posters_, clock, [this] { tell(Field::invite); })
{
}

// Tasks spawned by apply hold a reference to this object, so they are cancelled first; then the
// jobs still in the pool are waited for, before the members go.
PeopleExchange::~PeopleExchange()
{
    scope_.cancel();
    keychain_->waitForDone();
}

void PeopleExchange::setMessage(std::optional<QString> message)
{
    // Setting the same text again announces nothing; an empty optional clears the message.
    if (message_ == message)
        return;
    message_ = std::move(message);
    tell(Field::message);
}

QString PeopleExchange::notACard()
{
    return tx("To nie jest wizytówka Plivoka.");
}

QString PeopleExchange::keychainProblem()
{
    return tx("Pęk kluczy jest teraz niedostępny.");
}

QString PeopleExchange::warningText(const Person::Warning& warning)
{
    if (warning.which == Person::Warning::Case::notSamePerson)
        return PolishName::notSamePerson(warning.handle, warning.name);
    // Both placeholders take the same name: the one used in the signature and the one on the list.
    return tx("Ktoś podpisuje się „%@”, ale to nie %@ z Twojej listy.", warning.name, warning.name);
}

bool PeopleExchange::canSend() const
{
    const std::optional<DeviceCard> own = host_.deviceCard();
    return host_.cardSender() && own && own->canReceive();
}

// Trouble with the card itself is reported before the lack of a way to send, so the owner's own
// card gets its own text even without an account. An empty result means that the exchange may go
// ahead.
std::optional<QString> PeopleExchange::cardProblemText(const DeviceCard& card) const
{
    const std::optional<DeviceCard> own = host_.deviceCard();
    const std::vector<DeviceCard> others = host_.ownCards();
    const auto problem =
        People::problem(card, own ? std::optional(own->pub) : std::nullopt, host_.personKey(), others, now());
    if (problem == PersonCardProblem::mine)
        return tx("To Twoja wizytówka.");
    if (problem == PersonCardProblem::cannotReceive)
        return tx("Ta wizytówka nie odbiera plików.");
    if (canSend())
        return std::nullopt;
    return noAccount_;
}

// ---- Taking cards

Task<void> PeopleExchange::addPasted(std::optional<QString> text)
{
    if (text) {
        if (auto card = DeviceCard::fromPasted(*text)) {
            co_await addCard(std::move(*card));
            co_return;
        }
    }
    setMessage(tx("W schowku nie ma wizytówki Plivoka."));
}

Task<AddResult> PeopleExchange::addCard(DeviceCard card)
{
    // Waiting comes first, because the state of the host read below may change in the meantime.
    if (!co_await host_.keychainReady()) {
        setMessage(keychainProblem());
        co_return AddResult::refused(keychainProblem());
    }
    const std::optional<QString> problem = cardProblemText(card);
    // With no problem this clears the message left by an earlier attempt.
    setMessage(problem);
    if (problem)
        co_return AddResult::refused(*problem);
    // An exchange with this device is already under way, so a second tap on the same card counts
    // as done and sends nothing.
    if (busy_.contains(card.pub))
        co_return AddResult::done();
    const std::optional<DeviceCard> own = host_.deviceCard();
    if (!own || !own->box)
        co_return AddResult::done();

    // Taken before the list changes, because this is the entry that exchange puts back when the
    // send fails. It is empty for a person new to the list.
    const std::optional<Person> before = host_.people().person(card.pub);
    const std::vector<QByteArray> keys = host_.trustedKeys();
    const WallTime at = now();
    std::optional<Grant> grant;
    host_.updatePeople([&](People& people) { grant = people.opened(card, *own->box, at, keys); });
    if (grant) {
        if (const std::optional<Person> after = host_.people().person(card.pub)) {
            // The entry is on the list now, but no card goes out while it bears a warning; the id
            // in the result lets the caller go on with addAnyway.
            if (after->warning) {
                const QString text = warningText(*after->warning);
                setMessage(text);
                co_return AddResult::warned(after->id(), text);
            }
            co_await exchange(*after, *grant, before);
            co_return AddResult::done();
        }
    }

    // No grant came, so the reason is looked for: the device may be listed, or its proven owner
    // may be listed under another device.
    const std::optional<Person> known = before ? before : pinnedPerson(card);
    if (known && known->warning) {
        const QString text = warningText(*known->warning);
        setMessage(text);
        co_return AddResult::warned(known->id(), text);
    }
    if (!known) {
        // Nobody on the list has this card and the list did not take it: its proof failed, or its
        // name and mark pass for someone listed. Calling it known would hide that.
        setMessage(notACard());
        co_return AddResult::refused(notACard());
    }
    // A match through the pin has no entry for this device, so the name comes from the card
    // instead of the list.
    const QString name = before ? before->label(now()).title : card.name;
    if (before && before->state == Person::State::waiting)
        setMessage(tx("%@ czeka, aż Cię doda.", name));
    else
        setMessage(tx("%@ już jest w Twoich ludziach.", name));
    co_return AddResult::done();
}

// Finds a listed person by the person key that the card proves, not by the device key. A card
// without a valid proof matches nobody.
std::optional<Person> PeopleExchange::pinnedPerson(const DeviceCard& card) const
{
    const std::optional<ProvenPerson> proven = card.provenPerson(host_.trustedKeys(), now());
    if (!proven)
        return std::nullopt;
    for (const Person& person : host_.people().list)
        if (person.pin && person.pin->person == proven->person)
            return person;
    return std::nullopt;
}

Task<void> PeopleExchange::exchange(Person person, Grant grant, std::optional<Person> before)
{
    const Key32 key = person.card.pub;
    // A failed send takes the post back only when the entry put back does not hold it: a person who
    // stays listed keeps a post they can use.
    const std::optional<BoxKeys> keys = host_.keys();
    const std::vector<QString> kept =
        before && keys ? before->allPosts(QStringView(keys->box)) : std::vector<QString>{};
    // If the earlier entry held post P and the grant is P again, a failure leaves P at the relay;
    // a new post Q is withdrawn. Without an earlier entry or own keys the list is empty, and so
    // the post is withdrawn.
    const bool withdraw = std::ranges::find(kept, grant.post) == kept.end();
    addBusy(key);
    std::exception_ptr failed;
    try {
        co_await sendCard(person, grant, withdraw);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        log_.error("ludzie: wymiana nie wyszła (%1)", SendFailure::logReason(failed));
        // The entry is restored while the key is still busy, so no other exchange with this person
        // starts from the half-finished state.
        host_.updatePeople([&](People& people) { restore(people, key, before); });
        setMessage(SendFailure::message(failed).value_or(tx("Nie udało się wysłać wizytówki.")));
    }
    removeBusy(key);
}

void PeopleExchange::restore(People& people, const Key32& key, const std::optional<Person>& before)
{
    // Looked up again by key, since the list may have changed during the send. An entry that has
    // since left the list is not brought back.
    const auto entry = std::ranges::find_if(people.list, [&](const Person& person) { return person.card.pub == key; });
    if (entry == people.list.end())
        return;
    if (before)
        *entry = *before;
    else
        people.list.erase(entry);
}

// ---- The owner's decisions

Task<void> PeopleExchange::accept(Person person)
{
    // Works like addCard for someone already listed: the list gives the grant, and exchange sends
    // the card or undoes the acceptance.
    const std::optional<QString> problem = cardProblemText(person.card);
    setMessage(problem);
    if (problem || busy_.contains(person.card.pub))
        co_return;
    const std::optional<DeviceCard> own = host_.deviceCard();
    if (!own || !own->box)
        co_return;
    const std::optional<Person> before = host_.people().person(person.card.pub);
    const WallTime at = now();
    std::optional<Grant> grant;
    host_.updatePeople([&](People& people) { grant = people.accept(person.id(), *own->box, at); });
    if (!grant)
        co_return;
    if (const std::optional<Person> after = host_.people().person(person.card.pub))
        co_await exchange(*after, *grant, before);
}

Task<void> PeopleExchange::addAnyway(QString id)
{
    setMessage(std::nullopt);
    // The entry is taken from the current list by id, so the decision applies to the warning as it
    // stands now, not to an older copy held by the caller.
    const People people = host_.people();
    const auto at = people.indexOf(id);
    if (!at)
        co_return;
    const Person person = people.list[*at];
    if (!person.warning || person.state == Person::State::asking || busy_.contains(person.card.pub))
        co_return;
    const std::optional<QString> problem = cardProblemText(person.card);
    setMessage(problem);
    // A changed number is not overridden here; the warning stays in place and nothing is sent.
    if (problem || person.numberChanged())
        co_return;
    const std::optional<DeviceCard> own = host_.deviceCard();
    if (!own || !own->box)
        co_return;
    const std::optional<Grant> grant = person.currentGrant(*own->box);
    if (!grant)
        co_return;
    // The local copy of the person still carries the warning, which is why it can serve below as
    // the state to return to.
    host_.updatePeople([&](People& list) { list.dismissWarning(id); });
    co_await exchange(person, *grant, person); // a failed send brings the warning back
}

Task<AddResult> PeopleExchange::addFound(DeviceCard card, std::optional<Person::Warning> seen)
{
    const AddResult first = co_await addCard(std::move(card));
    // Only a warning the owner has already been shown may be passed over. Without one, or when the
    // list now gives a different warning, the first result goes back so that it can be shown.
    if (first.which != AddResult::Case::warned || !seen)
        co_return first;
    const People people = host_.people();
    const auto at = people.indexOf(first.id);
    if (!at || !FoundCircles::matchesSeenWarning(people.list[*at].warning, *seen))
        co_return first;
    co_await addAnyway(first.id);
    // addAnyway returns no result, so success is read from the list: a failed send has put the
    // warning back, and the caller then gets the warned result.
    const People after = host_.people();
    const auto still = after.indexOf(first.id);
    if (!still || !after.list[*still].warning)
        co_return AddResult::done();
    co_return first;
}

// ---- Removing

Task<void> PeopleExchange::remove(Person person)
{
    setMessage(std::nullopt);
    if (busy_.contains(person.card.pub))
        co_return;
    const std::optional<BoxKeys> keys = host_.keys();
    const std::optional<QStringView> box = keys ? std::optional<QStringView>(keys->box) : std::nullopt;
    const People people = host_.people();
    // The posts come from the entry on the list, which may hold newer ones than the copy passed
    // in.
    const auto at = people.indexOf(person);
    if (!at)
        co_return;
    // The withdrawals are written down before the person leaves the list, so that whatever quit comes,
    // a person gone never leaves posts usable with nothing to retry them. Busy meanwhile: nothing may give
    // them a post that these records miss.
    const Key32 key = person.card.pub;
    addBusy(key);
    std::vector<PendingPoster> records = co_await withdrawals_.record(people.list[*at].allPosts(box));
    host_.updatePeople(
        [&](People& list) { std::erase_if(list.list, [&](const Person& entry) { return entry.isEntry(person); }); });
    // The person has left the list, so the key is released before the slower sending of
    // withdrawals.
    removeBusy(key);
    co_await withdrawals_.send(std::move(records));
}

// Gathers the posts of all the given people and withdraws them in one call. The list itself is not
// touched here.
Task<void> PeopleExchange::forget(std::vector<Person> people)
{
    const std::optional<BoxKeys> keys = host_.keys();
    const std::optional<QStringView> box = keys ? std::optional<QStringView>(keys->box) : std::nullopt;
    std::vector<QString> posts;
    for (const Person& person : people)
        for (QString& post : person.allPosts(box))
            posts.push_back(std::move(post));
    co_await withdrawals_.withdraw(std::move(posts));
}

// ---- Answering

Task<void> PeopleExchange::sendCard(Person person, Grant grant, bool withdrawOnFailure)
{
    const std::optional<BoxKeys> keys = host_.keys();
    CardSender* sender = host_.cardSender();
    const std::optional<DeviceCard> own = host_.deviceCard();
    // Everything the send depends on is checked before the relay is contacted, so this refusal
    // leaves no post behind.
    if (!keys || !sender || !own || !own->canReceive() || !own->server)
        throw ParcelSenderError(ParcelSenderError::Case::cannotReceive);
    // The relay must know the post before the card travels, or the recipient could hold a post
    // that does not work yet.
    co_await posters_(*own->server)->addPoster(grant.post, QString::fromLatin1(contactKind), keys->box, keys->readKey);
    const DeviceCard card = host_.signedCard(own->withPost(grant.post, grant.seed), false);
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and the withdrawal below has to wait.
    std::exception_ptr failed;
    try {
        const SentParcel sent = co_await sender->send(card, person.card);
        host_.cardSent(sent);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!failed)
        co_return;
    if (withdrawOnFailure)
        co_await withdrawals_.removePoster(grant.post, keys, own->server);
    // The caller decides what a failure means: exchange restores the entry, while apply and
    // sendSeeds log it.
    std::rethrow_exception(failed);
}

// Answers a card that was added or renewed. True says that an answer has been started, not that it
// has arrived.
bool PeopleExchange::apply(const CardOutcome& outcome)
{
    if ((outcome.which != CardOutcome::Case::added && outcome.which != CardOutcome::Case::renewed) || !outcome.person)
        return false;
    const Person& person = *outcome.person;
    const std::optional<DeviceCard> own = host_.deviceCard();
    if (!own || !own->box)
        return false;
    const std::optional<Grant> grant = person.currentGrant(*own->box);
    // People with a warning or a changed number get no automatic answer; that is left to the
    // owner.
    if (!grant || !person.card.canReceive() || person.warning || person.numberChanged()
        || busy_.contains(person.card.pub))
        return false;
    // Marked before the task is spawned, so that a second outcome for the same person cannot start
    // another answer.
    addBusy(person.card.pub);
    // The values are parameters and not captures: parameters are copied into the coroutine's
    // frame, whereas captures live in the lambda object, which is gone after this statement.
    scope_.spawn([](PeopleExchange& self, Person person, Grant grant) -> Task<void> {
        try {
            co_await self.sendCard(person, std::move(grant), false);
        } catch (...) {
            self.log_.error("ludzie: odpowiedź na wizytówkę nie wyszła (%1)",
                            SendFailure::logReason(std::current_exception()));
        }
        self.removeBusy(person.card.pub);
    }(*this, person, *grant));
    return true;
}

Task<std::set<QString>> PeopleExchange::sendSeeds(QString box)
{
    std::set<QString> confirmed;
    // The ids are collected first because the list may change during each send; every id is then
    // looked up again, and one that is gone or busy is skipped.
    std::vector<QString> ids;
    for (const Person& person : host_.people().list)
        if (person.wantsUnsentSeed())
            ids.push_back(person.id());
    for (const QString& id : ids) {
        const People people = host_.people();
        const auto at = people.indexOf(id);
        if (!at || busy_.contains(people.list[*at].card.pub))
            continue;
        const Person person = people.list[*at];
        std::optional<Grant> grant;
        host_.updatePeople([&](People& list) { grant = list.unsentGrant(id, box); });
        if (!grant || !grant->seed)
            continue;
        const Key32 key = person.card.pub;
        addBusy(key);
        bool sent = false;
        try {
            co_await sendCard(person, *grant, false);
            sent = true;
        } catch (...) {
            log_.error("ludzie: wizytówka z sekretem nie wyszła (%1)",
                       SendFailure::logReason(std::current_exception()));
        }
        // The seed is confirmed only after the card went out. A failed send leaves it unconfirmed,
        // and the id is missing from the result.
        if (sent) {
            bool recorded = false;
            host_.updatePeople([&](People& list) { recorded = list.confirmSeed(*grant->seed); });
            if (recorded)
                confirmed.insert(id);
            else
                co_await withdrawals_.removePoster(grant->post, host_.keys(), host_.server());
        }
        removeBusy(key);
    }
    co_return confirmed;
}

void PeopleExchange::addBusy(const Key32& key)
{
    // The set does not count: adding a key twice announces one change, and a single removeBusy
    // frees it.
    if (busy_.insert(key).second)
        tell(Field::busy);
}

void PeopleExchange::removeBusy(const Key32& key)
{
    if (busy_.erase(key) > 0)
        tell(Field::busy);
}

} // namespace plivok
