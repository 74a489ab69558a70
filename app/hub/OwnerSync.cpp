#include "app/hub/OwnerSync.h"

#include "app/hub/FailureCode.h"

#include "base/Log.h"
#include "kit/ownid/NameDirectoryError.h"
#include "kit/people/SenderLookup.h"
#include "kit/relay/BoxClient.h"

namespace plivok {

namespace {

constexpr Log log{"skrzynka"};

QString keeperFailure(const std::exception& error)
{
    if (const auto* keeper = dynamic_cast<const PersonKeeperError*>(&error)) {
        switch (keeper->which()) {
        case PersonKeeperError::Case::unreadableEntry:
            return QStringLiteral("unreadableEntry");
        case PersonKeeperError::Case::cardTooLarge:
            return QStringLiteral("cardTooLarge");
        case PersonKeeperError::Case::invalidKey:
            return QStringLiteral("invalidKey");
        }
    }
    return QStringLiteral("kod ") + QString::number(failureCode(error));
}

} // namespace

OwnerSync::OwnerSync(Parts parts, Hooks hooks)
    : shared_(parts.shared),
      secrets_(parts.secrets),
      clock_(parts.clock),
      peopleFile_(std::move(parts.peopleFile)),
      trustedKeys_(std::move(parts.trustedKeys)),
      macName_(std::move(parts.macName)),
      book_(parts.agents),
      ownKeyring_(parts.keyring ? nullptr : std::make_unique<KeyringWorker>()),
      keyring_(parts.keyring ? *parts.keyring : *ownKeyring_),
      hooks_(std::move(hooks)),
      person_(parts.shared, parts.secrets, PersonKeeper::Role::receives, parts.clock)
{
    if (parts.nameServer) {
        directory_ = std::make_unique<NameDirectory>(*parts.nameServer, parts.http);
        names_ = std::make_unique<NameKeeper>(
            person_, *directory_,
            [&http = parts.http, &clock = parts.clock](const UrlText& server) -> std::shared_ptr<PosterRegistry> {
                return std::make_shared<BoxClient>(server, http, clock);
            },
            trustedKeys_, clock_, [this](NameKeeper::Step step) { return onStores(std::move(step)); });
    }
    person_.observe([this] { ++personChanges_; });
    // Until the stores are read on the keyring's thread the list is empty; what is done to it meanwhile
    // is taken into the store that is opened then.
    store_ = watched(PeopleStore::waiting(secrets_, [&clock = clock_] { return clock.now(); }));
    scope_.spawn(open());
}

OwnerSync::~OwnerSync() = default;

OwnerSync::Binding OwnerSync::Binding::read(const Stores& stores, std::optional<bool> bound)
{
    // A keeper of its own, made and used on the keyring's thread: the stores are what it reads, and the
    // keeper of this part keeps its state where it lives.
    Binding found;
    found.shared = PersonKeeper(*stores.shared, *stores.secrets, PersonKeeper::Role::receives, *stores.clock)
                       .canUseSharedIdentity();
    if (found.shared != bound)
        found.opening = PeopleStore::open(stores.file, found.shared ? stores.shared : nullptr, *stores.secrets);
    return found;
}

OwnerSync::Binding::Stores OwnerSync::stores() const
{
    return {&shared_, &secrets_, &clock_, peopleFile_};
}

Task<void> OwnerSync::open()
{
    auto found = co_await keyring_.run([stores = stores()] { return Binding::read(stores, std::nullopt); });
    auto early = std::move(store_);
    ++swaps_;
    storeIsShared_ = found.shared;
    store_ = makeStore(found.shared, std::move(*found.opening));
    store_->takeEarly(*early);
    if (hooks_.storeChanged)
        hooks_.storeChanged();
    if (std::exchange(rebindWhenOpen_, false))
        refreshStore();
}

std::unique_ptr<PeopleStore> OwnerSync::makeStore(bool shared, PeopleStore::Opening opening, PeopleStore* previous)
{
    auto store = watched(std::make_unique<PeopleStore>(
        peopleFile_, shared ? &shared_ : nullptr, secrets_, [&clock = clock_] { return clock.now(); },
        std::move(opening), &keyring_, previous));
    // Whichever store is made, at the start or at a rebinding, says once that its file did not read.
    if (const auto& problem = store->problem())
        log.error("ludzie: pliku nie da się odczytać (%1), zostaje bez zmian", *problem);
    return store;
}

std::unique_ptr<PeopleStore> OwnerSync::watched(std::unique_ptr<PeopleStore> store)
{
    // Once per change: the words name the stored parts only, never a person. The store tries them
    // again at its next save.
    store->onWriteProblemChanged = [of = store.get()] {
        if (const auto& parts = of->writeProblem())
            log.error("ludzie: nie da się zapisać (%1), następny zapis spróbuje znowu", *parts);
        else
            log.notice("ludzie: zapis znów się udaje");
    };
    // Cards that come by parcel and lists that other devices wrote change the list behind the screens'
    // backs: they hear of it here.
    store->onPeopleChanged = [this] {
        if (hooks_.storeChanged)
            hooks_.storeChanged();
    };
    return store;
}

void OwnerSync::noteOwnDevice(bool announce, const std::optional<DeviceCard>& card)
{
    if (card)
        scope_.spawn(note(announce, *card));
    else
        refreshStore();
}

Task<void> OwnerSync::note(bool announce, DeviceCard card)
{
    noted_ = PersonCard::Device{card.pub, card.kind, card.server, card.box};
    const auto change = co_await settle(*noted_);
    if (change != PersonKeeper::Change::none && announce && hooks_.boxReady)
        hooks_.boxReady();
    refreshStore();
}

OwnerSync::Settled OwnerSync::settled(SharedStore& shared, SecretStore& local, const Clock& clock,
                                      const PersonCard::Device& device, const QString& name,
                                      const NameKeeper::Step& step)
{
    // The one keeper that writes what a note or the @name upkeep changes, such as the identity taken up
    // the first time. The keeper on the main thread only takes up what this one holds after, so every
    // write of these entries has its place in the keyring's queue, and one that failed is not tried
    // again elsewhere.
    PersonKeeper keeper(shared, local, PersonKeeper::Role::receives, clock);
    Settled done;
    bool read = false;
    try {
        done.change = keeper.update(device, name);
        read = true;
    } catch (const std::exception&) {
        done.failure = std::current_exception();
        if (!step)
            return done;
    }
    // A step runs even on a keeper that could not read the entries: one of the find-key list alone still
    // does its part, and one of the own record finds no identity there and leaves it; the failure is told
    // all the same.
    try {
        if (step)
            step(keeper);
    } catch (...) {
        if (!done.failure)
            done.failure = std::current_exception();
    }
    // A keeper whose step failed still holds what it read, or what it last wrote in full; that is taken up.
    if (read)
        done.held = keeper.held();
    return done;
}

Task<void> OwnerSync::onStores(NameKeeper::Step step)
{
    // The name keeper works only once a note has been taken up, and so once a device is known.
    if (!noted_)
        throw NameDirectoryError(NameDirectoryError::Case::unavailable);
    const PersonCard::Device device = *noted_;
    auto done = co_await keyring_.run(
        [shared = &shared_, local = &secrets_, clock = &clock_, device, name = macName_, step = std::move(step)] {
            return settled(*shared, *local, *clock, device, name, step);
        });
    if (done.held)
        person_.takeUp(device, std::move(*done.held));
    if (done.failure)
        std::rethrow_exception(done.failure);
}

Task<PersonKeeper::Change> OwnerSync::settle(PersonCard::Device device)
{
    Settled done;
    auto change = PersonKeeper::Change::none;
    // What the keeper here changes meanwhile makes what came back old: it is asked again until none
    // came between. A change the first asking made still counts when the later one finds none left.
    for (std::uint64_t before = personChanges_ + 1; before != personChanges_;) {
        before = personChanges_;
        done = co_await keyring_.run([shared = &shared_, local = &secrets_, clock = &clock_, device, name = macName_] {
            return settled(*shared, *local, *clock, device, name);
        });
        if (!done.failure && done.change != PersonKeeper::Change::none)
            change = done.change;
    }
    if (done.failure) {
        try {
            std::rethrow_exception(done.failure);
        } catch (const std::exception& error) {
            log.error("klucz osoby: wpis nieczytelny albo za duży (%1), działam bez niego", keeperFailure(error));
        }
        co_return PersonKeeper::Change::none;
    }
    person_.takeUp(device, std::move(*done.held));
    co_return change;
}

void OwnerSync::refreshStore()
{
    scope_.spawn(rebind(++rebinds_));
}

Task<void> OwnerSync::rebind(std::uint64_t run)
{
    // A store for the other binding is read there too, so that switching reads nothing here.
    auto found =
        co_await keyring_.run([stores = stores(), bound = storeIsShared_] { return Binding::read(stores, bound); });
    if (run != rebinds_)
        co_return;
    if (store_->isWaiting()) {
        rebindWhenOpen_ = true; // the opening decides the binding first
        co_return;
    }
    if (found.shared == storeIsShared_)
        co_return;
    if (!found.opening) {
        refreshStore(); // the binding changed meanwhile: what was read is for the other one
        co_return;
    }
    rebindTo(found.shared, std::move(*found.opening));
}

void OwnerSync::rebindTo(bool shared, PeopleStore::Opening opening)
{
    auto previous = std::move(store_);
    ++swaps_;
    storeIsShared_ = shared;
    // The file was read before the switch, and the store before may have changed its list since, or
    // never read the file: whoever the owner added or removed in this run is in that store's list, and
    // the new store starts from it. What the file holds still counts as what it holds, so a stale file
    // is written and an unreadable one left alone.
    if (!previous->isWaiting())
        opening.carried = previous->people();
    // What the store before still owes is written first, so that nothing of it lands over what this one
    // writes, from the moment it is made.
    store_ = makeStore(shared, std::move(opening), previous.get());
    // A store bound to the shared one has merged its items over the list; whom the owner removed while
    // no shared store held the list is taken out again, so that the removal is written there. A list
    // leaving the shared store is written to the file.
    if (shared)
        store_->carryRemovals(*previous);
    else
        store_->change([](People&) {});
    store_->carryRejected(*previous);
    if (hooks_.storeChanged)
        hooks_.storeChanged();
}

void OwnerSync::reloadPeople()
{
    scope_.spawn(reload());
}

Task<void> OwnerSync::reload()
{
    const auto bound = swaps_;
    const auto snapshot = co_await keyring_.run(
        [shared = store_->sharedStore(), local = &secrets_] { return PeopleStore::read(shared, *local); });
    // A list rebound meanwhile was read by its new store itself; the agents are read all the same.
    if (swaps_ == bound) {
        const auto reloaded = store_->reload(snapshot);
        if (!reloaded.arrived.empty() && hooks_.boxReady)
            hooks_.boxReady();
        if (!reloaded.removed.empty() && hooks_.peopleRemoved)
            hooks_.peopleRemoved(reloaded.removed);
    }
    co_await reloadAgents();
}

Task<void> OwnerSync::reloadAgents()
{
    if (!book_)
        co_return;
    takeAgents(co_await keyring_.run([book = book_, now = clock_.now()] {
        book->purgeRemoved(now);
        return book->activeEntries();
    }));
}

void OwnerSync::takeAgents(std::vector<AgentEntry> list)
{
    if (list != agents_) {
        agents_ = std::move(list);
        if (hooks_.agentsChanged)
            hooks_.agentsChanged();
    }
    syncAgents();
}

Task<std::optional<SignedPersonCard>> OwnerSync::takePerson(std::optional<QByteArray> person,
                                                            std::optional<QByteArray> personKey,
                                                            std::optional<SignedPersonCard> card)
{
    const auto device = noted_ ? noted_ : person_.lastDevice();
    if (!personKey || !card || !device)
        co_return std::nullopt;
    // A keeper of its own on the keyring's thread checks that nothing is stored yet and writes the
    // identity there; this one learns of it from the stores, as of any change another device makes.
    bool taken = false;
    try {
        taken = co_await keyring_.run([shared = &shared_, local = &secrets_, clock = &clock_, device = *device,
                                       name = macName_, person, key = *personKey, card = *card] {
            PersonKeeper keeper(*shared, *local, PersonKeeper::Role::receives, *clock);
            if (!keeper.isWaitingForIdentity())
                return false;
            keeper.update(device, name);
            return keeper.receiveIdentity(person, key, card) != PersonKeeper::Change::none;
        });
    } catch (const std::exception& error) {
        log.error("klucz osoby z sync: %1", keeperFailure(error));
        co_return std::nullopt;
    }
    if (!taken)
        co_return std::nullopt;
    // The device may have been noted again meanwhile: the keeper settles for the one it knows now.
    (void)co_await settle(noted_.value_or(*device));
    refreshStore();
    if (hooks_.boxReady)
        hooks_.boxReady();
    co_return person_.ownSignedCard();
}

Task<bool> OwnerSync::waitingForIdentity()
{
    co_return co_await keyring_.run([shared = &shared_, local = &secrets_, clock = &clock_] {
        return PersonKeeper(*shared, *local, PersonKeeper::Role::receives, *clock).isWaitingForIdentity();
    });
}

Task<std::optional<SignedPersonCard>> OwnerSync::takeName(std::optional<NameGift> gift,
                                                          std::optional<QByteArray> proven)
{
    const auto device = noted_ ? noted_ : person_.lastDevice();
    if (!names_ || !gift || !device)
        co_return std::nullopt;
    const auto key = proven ? key32(*proven) : std::nullopt;
    // The name keeper's checks need only the person keeper beside it: both are made for the call on
    // the keyring's thread, and the one here takes up what they stored.
    bool taken = false;
    try {
        taken = co_await keyring_.run([shared = &shared_, local = &secrets_, clock = &clock_, device = *device,
                                       name = macName_, directory = directory_.get(), keys = trustedKeys_, gift = *gift,
                                       key] {
            PersonKeeper keeper(*shared, *local, PersonKeeper::Role::receives, *clock);
            keeper.update(device, name);
            return NameKeeper(keeper, *directory, {}, keys, *clock).adopt(gift.handle, gift.proof, key);
        });
    } catch (const std::exception& error) {
        log.error("@nazwa z sync: %1", QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    if (!taken)
        co_return std::nullopt;
    (void)co_await settle(noted_.value_or(*device));
    if (hooks_.boxReady)
        hooks_.boxReady();
    co_return person_.ownSignedCard();
}

Task<void> OwnerSync::maintainNames(std::optional<BoxKeys> keys, std::optional<UrlText> server)
{
    if (!names_)
        co_return;
    co_await names_->maintain(std::move(keys), std::move(server));
}

void OwnerSync::syncAgents()
{
    if (syncing_) {
        syncAgain_ = true;
        return;
    }
    if (!book_ || !hooks_.relay)
        return;
    auto relay = hooks_.relay();
    if (!relay.identity || !relay.keys || !relay.account || !relay.card || !relay.card->box || !relay.sender)
        return;
    syncing_ = true;
    scope_.spawn(exchange({relay.identity->copy(), *relay.card, *relay.keys, *relay.account, relay.sender, &keyring_}));
}

Task<void> OwnerSync::exchange(AgentBook::Exchange with)
{
    std::size_t gone = 0;
    try {
        gone = co_await book_->exchange(std::move(with));
    } catch (const std::exception& error) {
        log.error("agenci: wymiana nie wyszła (%1)", QString::fromUtf8(error.what()));
    }
    syncing_ = false;
    if (gone > 0) {
        log.notice("agenci odłączeni sami (skrzynki nie ma): %1", qint64(gone));
        scope_.spawn(reloadAgents());
    } else if (syncAgain_) {
        syncAgain_ = false;
        syncAgents();
    }
}

void OwnerSync::disconnect(const AgentEntry& agent)
{
    if (!book_)
        return;
    scope_.spawn([](OwnerSync& self, QString id) -> Task<void> {
        co_await self.keyring_.run([book = self.book_, id = std::move(id), at = self.clock_.now()] {
            try {
                book->markRemoved(id, at);
            } catch (const std::exception& error) {
                log.error("agent: odłączenia nie da się zapisać (%1)", failureCode(error));
            }
        });
        co_await self.reloadAgents();
    }(*this, agent.id));
}

bool OwnerSync::agentBoxGone(const QString& id) const
{
    return book_ && book_->boxGone(id);
}

Task<SenderTrust> OwnerSync::trust(Key32 key, std::vector<DeviceCard> ownCards)
{
    // An agent another device removed is noticed by reading the book again, on the keyring's thread.
    if (book_ && std::ranges::any_of(agents_, [&](const AgentEntry& agent) { return agent.pub == key; })) {
        auto chosen = co_await keyring_.run([book = book_] { return book->activeEntries(); });
        if (chosen != agents_)
            takeAgents(std::move(chosen));
    }
    co_return SenderLookup::trust(key, ownCards, store_->people(), agents_);
}

CardOutcome OwnerSync::takeCard(const DeviceCard& card, const std::optional<QString>& via)
{
    CardOutcome outcome = CardOutcome::ignored();
    const auto now = clock_.now();
    const PeopleStore& store = *store_;
    const People::Blocked blocked = [&store](const Key32& person) { return store.isBlocked(person); };
    store_->change([&](People& people) {
        outcome = people.received(card, via, now, trustedKeys_, blocked);
        people.trimAsking(10);
    });
    return outcome;
}

} // namespace plivok
