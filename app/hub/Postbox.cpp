/*
 * Loads this computer's secrets on the keyring worker, then keeps a relay session, a sender and
 * the owner's data in step with them. A start reads the keychain, applies what changed and
 * connects; a failed read leaves the session idle and schedules another start. Parcels and events
 * come back through hooks that hold a weak pointer to a shared cell, which the destructor sets to
 * null, so late calls find nobody. Coroutines that wait on the keychain or network compare their
 * counter, account or cell again before they touch members, since these may have changed
 * meanwhile.
 */
#include "app/hub/Postbox.h"

#include "app/hub/FailureCode.h"
#include "app/hub/OwnSecrets.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "base/Text.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/NameProof.h"
#include "kit/parcels/ReceiveError.h"
#include "kit/people/RelayAccountCheck.h"
#include "kit/people/SenderLookup.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/RelayServer.h"
#include "platform/Power.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"

namespace plivok {

namespace {

constexpr Log log{"skrzynka"};

// Wraps a value that is already known, so that plain functions and hooks which must return a Task
// can answer without being coroutines themselves.
template <class T>
Task<T> ready(T value)
{
    co_return value;
}

Task<void> done()
{
    co_return;
}

// Turns a throw into a returned value, so the caller can first check whether the Postbox still
// exists and only then sort the error. On failure result keeps what it held. It is a reference, so
// the caller's variable has to live until this task ends.
Task<std::exception_ptr> failureOf(Task<QString> request, QString& result)
{
    try {
        result = co_await std::move(request);
    } catch (...) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

// For requests whose outcome changes nothing here, such as deleting the mailbox left on a former
// server.
Task<void> quietly(Task<void> request)
{
    try {
        co_await std::move(request);
    } catch (...) {
    }
}

// The receiver's hand-over. With the Postbox gone it fails, so that the parcel stays on the relay.
Task<void> handOver(std::weak_ptr<Postbox*> weak, ReceivedParcel parcel)
{
    const auto alive = weak.lock();
    // Both tests are needed: a running hook or coroutine may still hold the cell after the Postbox
    // is gone, and then the lock succeeds but the pointer inside is null.
    if (!alive || !*alive)
        throw PostboxError(PostboxError::Case::noPlace);
    co_await (*alive)->deliver(std::move(parcel));
}

} // namespace

// The fields fill in the order identity, account, keys, and a throw stops the rest. If reading the
// account throws, identity is set, account stays empty on the outside and failure holds the
// exception; load() still applies the identity.
struct Postbox::KeychainRead {
    std::optional<DeviceIdentity> identity;
    /// Set once the account item was read: an empty inner value is "no usable account".
    std::optional<std::optional<RelayAccount>> account;
    std::optional<BoxKeys> keys;
    std::exception_ptr failure;
};

// Members are built in the order the header declares them, not the order written here. ownKeyring_
// has to precede keyring_, which may refer to it, and staging_, keyring_ and macName_ have to
// precede the owner and session that receive them. Moving a declaration in the header can break
// this.
Postbox::Postbox(Parts parts)
    : secrets_(parts.secrets),
      ownKeyring_(parts.keyring ? nullptr : std::make_unique<KeyringWorker>()),
      keyring_(parts.keyring ? *parts.keyring : *ownKeyring_),
      http_(parts.http),
      clock_(parts.clock),
      macName_(std::move(parts.macName)),
      staging_(parts.work / "Incoming"),
      outbox_(parts.work / "Outgoing"),
      power_(parts.power),
      sanitizer_(std::move(parts.sanitizer)),
      owner_(OwnerSync::Parts{parts.shared, parts.secrets, parts.clock, parts.http, parts.support / "people.json",
                              RelayServer::defaultServer(parts.settings),
                              NameProof::trustedKeys(parts.settings.text(u"nameServerKey")), macName_, parts.agents,
                              &keyring_},
             OwnerSync::Hooks{
                 [this] { onBoxReady(); }, [this](const std::vector<Person>& removed) { onPeopleRemoved(removed); },
                 [this] { announce(Field::store); }, [this] { announce(Field::agents); },
                 [this] { return OwnerSync::Relay{deviceCard(), identity(), keys_, activeAccount(), sender_.get()}; }}),
      intake_(parts.settings, parts.clock, [this](const QByteArray& key) { return lookUpSender(key); }),
      session_(parts.http, parts.clock, parts.secrets, keyring_, staging_,
               RelaySession::Hooks{
                   .refused = [this] { rejectAccount(); },
                   .replaced =
                       [this](const BoxKeys& fresh) {
                           if (keys_ != fresh) {
                               keys_ = fresh;
                               announce(Field::keys);
                           }
                           noteOwnDevice(false);
                       },
                   .startLater = [this] { scheduleRetry(); },
                   .reconnect = [this] { connect(); },
                   .boxReady = [this] { boxReady(); },
                   .receiverHooks = [this](std::int64_t generation) { return receiverHooks(generation); },
                   .clearIncoming = [this] { clearIncoming(); },
                   .current = [this]() -> std::optional<std::pair<RelayAccount, BoxKeys>> {
                       // The same conditions as in connect(), apart from the identity: a refused
                       // account counts as none, though account_ still holds it.
                       if (!account_ || !keys_ || accountRejected_)
                           return std::nullopt;
                       return std::pair{*account_, *keys_};
                   },
                   .receivingChanged = [this] { announce(Field::receiving); },
               }),
      self_(std::make_shared<Postbox*>(this))
{
    uploads_.changed = [this] { announce(Field::uploads); };
    uploads_.failed = [this](const QString& id) {
        if (onUploadFailure)
            onUploadFailure(id);
    };
    // What an earlier run left half done is of no use: the relay offers its parcels again.
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
    std::filesystem::remove_all(outbox_, ignored);
}

// The cell is emptied first, so that hooks and resumed coroutines which look at it see the Postbox
// as gone before its tasks are cancelled and its members destroyed.
Postbox::~Postbox()
{
    *self_ = nullptr;
    scope_.cancel();
}

void Postbox::announce(Field field)
{
    changed(field);
}

// ---- Start ----

void Postbox::start()
{
    std::exchange(retry_, {}).cancel();
    if (power_ && !wakeWatch_) {
        // This object is the context of the connection: destroying it disconnects the lambda that
        // holds this. It is made once, so repeated starts do not connect a second time.
        wakeWatch_ = std::make_unique<QObject>();
        QObject::connect(power_, &Power::wokeUp, wakeWatch_.get(), [this] { wake(); });
    }
    scope_.spawn(load(++starts_));
}

// Runs on the keyring worker's thread, so it is static and touches no member. Exceptions travel
// back inside the result, which keeps whatever was read before them.
Postbox::KeychainRead Postbox::readKeychain(SecretStore& secrets)
{
    KeychainRead read;
    try {
        read.identity = DeviceIdentity::loadOrCreate(secrets, OwnSecrets::identity);
        read.account = loadAccount(secrets);
        // Tests the inner optional: without a usable account no mailbox keys are read or made.
        if (*read.account)
            read.keys = BoxKeys::loadOrCreate(secrets, OwnSecrets::box);
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

Task<void> Postbox::load(std::uint64_t run)
{
    auto read = co_await keyring_.run([secrets = &secrets_] { return readKeychain(*secrets); });
    // With a first read still waiting, another start() raises starts_ to 2; the read with run 1
    // then ends here, applying nothing and waking nobody. The run numbered 2 does both.
    if (run != starts_)
        co_return; // a later start reads again and applies what it finds
    // Called last on both paths, so that those waiting in keychainAnswer() resume with
    // keychainReady_ and the other fields already settled. The list is emptied before any of them
    // is woken.
    const auto answered = [this] {
        keychainAnswered_ = true;
        for (const auto& waiting : std::exchange(awaitingKeychain_, {}))
            waiting.succeed();
    };
    // Applied even when a later item failed, so the device key is usable while the account is
    // still unread.
    if (read.identity) {
        if (!identity_)
            makeSender(*read.identity);
        identity_ = std::move(read.identity);
        announce(Field::identity);
    }
    // An empty outer value means the account was not read, and the one in use stays. An empty
    // inner value means it was read and there is none, which clears account_.
    if (read.account && *read.account != account_) {
        account_ = std::move(*read.account);
        announce(Field::account);
    }
    if (read.failure) {
        keychainReady_ = false;
        log.error("pęk kluczy niedostępny (%1), odbiór wyłączony", failureCode(read.failure));
        session_.idle();
        scheduleRetry();
        answered();
        co_return;
    }
    // Without a usable account read.keys is empty, so keys from an earlier account are cleared
    // here as well.
    if (read.keys != keys_) {
        keys_ = std::move(read.keys);
        announce(Field::keys);
    }
    keychainReady_ = true;
    // Comes after identity, account and keys are in place, because the device card is built from
    // all three.
    noteOwnDevice(false);
    reloadPeople();
    connect();
    answered();
}

// Waits only for the first answer. Later calls return at once with the outcome of the latest start
// that was applied.
Task<bool> Postbox::keychainAnswer()
{
    if (!keychainAnswered_)
        co_await suspend<void>([this](Completion<void> done) { awaitingKeychain_.push_back(std::move(done)); });
    co_return keychainReady_;
}

std::optional<RelayAccount> Postbox::loadAccount(const SecretStore& secrets)
{
    // Outside the try on purpose of the result: a keychain that throws reaches readKeychain() as a
    // failure and is tried again, while bytes that do not decode count as no account.
    const auto bytes = secrets.load(OwnSecrets::account);
    if (!bytes)
        return std::nullopt;
    try {
        auto account = Json::decode<RelayAccount>(*bytes);
        if (!RelayAccountCheck::isAcceptable(account))
            return std::nullopt;
        return account;
    } catch (const std::exception&) {
        return std::nullopt; // an unreadable item counts as none and stays as it is
    }
}

// The uploader is made first because the sender keeps working through it; the header also declares
// it first, so it is destroyed after the sender. The lambdas capture the HTTP client and the
// clock, not this.
void Postbox::makeSender(const DeviceIdentity& identity)
{
    uploader_ = std::make_unique<DirectUploader>(http_, clock_);
    uploads_.watch(*uploader_);
    sender_ = std::make_unique<ParcelSender>(
        identity.copy(), *uploader_, outbox_,
        [&http = http_, &clock = clock_](const UrlText& server) {
            return std::make_shared<BoxClient>(server, http, clock);
        },
        sanitizer_, [&clock = clock_] { return clock.now(); });
    announce(Field::sender);
}

void Postbox::connect()
{
    // Lacking any one of these the session is put to idle instead of left on an earlier
    // connection.
    if (!identity_ || !account_ || !keys_ || accountRejected_) {
        session_.idle();
        return;
    }
    session_.connect(*account_, *keys_, identity_->copy());
}

void Postbox::wake()
{
    noteOwnDevice(true);
    reloadPeople();
    if (!session_.listNow())
        start();
}

void Postbox::scheduleRetry()
{
    // Replaces a retry that is already waiting, so at most one is pending.
    std::exchange(retry_, {}).cancel();
    // The pointer and the clock are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would die with the temporary lambda before the sleep ends.
    retry_ = scope_.spawn([](Postbox* self, Clock& clock) -> Task<void> {
        co_await clock.sleep(retryDelay);
        // Cleared before start(), which cancels whatever retry_ holds and would otherwise cancel
        // the task it is being called from.
        self->retry_ = {};
        self->start();
    }(this, clock_));
}

// ---- State ----

std::optional<DeviceCard> Postbox::deviceCard() const
{
    if (!identity_)
        return std::nullopt;
    if (account_ && keys_ && !accountRejected_)
        return DeviceCard(*identity_, DeviceKind::mac, macName_, account_->server, keys_->box, keys_->ownPost);
    return DeviceCard(*identity_, DeviceKind::mac, macName_);
}

std::optional<RelayAccount> Postbox::activeAccount() const
{
    return accountRejected_ ? std::nullopt : account_;
}

std::optional<DeviceCard> Postbox::cardForPhones() const
{
    // This computer keeps its own name on the phone; the short proof ties it to the owner's key.
    auto card = deviceCard();
    if (card)
        card = owner_.person().shortWhoKeepingName(*card);
    return card;
}

// ---- Account ----

bool Postbox::wantsAccount() const
{
    // Until the keychain has been read, an empty account_ proves nothing, so no phone is asked
    // yet.
    return keychainReady_ && (!account_ || accountRejected_);
}

// The keychain is written first and the members follow only on success, so a failed write leaves
// the account in use as it was. The weak cell is taken before the wait because the Postbox may be
// destroyed during it.
Task<PlivResponse> Postbox::saveAccount(std::optional<RelayAccount> account)
{
    if (!account || !RelayAccountCheck::isAcceptable(*account))
        co_return PlivResponse::failure(tx("Złe konto serwera"));
    if (!keychainReady_)
        co_return PlivResponse::failure(tx("Pęk kluczy Maca jest niedostępny."));
    const std::weak_ptr<Postbox*> weak = self_;
    std::optional<BoxKeys> loaded;
    std::exception_ptr failure;
    try {
        // The account is encoded here and the worker gets only the bytes and the store, never
        // this.
        loaded = co_await keyring_.run([secrets = &secrets_, bytes = Json::encode(*account)] {
            secrets->write(bytes, OwnSecrets::account);
            return BoxKeys::loadOrCreate(*secrets, OwnSecrets::box);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    const auto alive = weak.lock();
    if (!alive || !*alive)
        co_return PlivResponse::failure(tx("Plivok się zamyka"));
    if (failure) {
        log.error("konto: zapis w pęku kluczy nie wyszedł (%1)", failureCode(failure));
        co_return PlivResponse::failure(tx("Nie mogę zapisać konta na tym Macu."));
    }
    // The one this replaces is the one in use now: another phone's may have been taken while this waited.
    const auto previous = account_;
    // What is now in the keychain is what this computer uses, whatever changed while it was written.
    if (keys_ != loaded) {
        keys_ = loaded;
        announce(Field::keys);
    }
    if (account_ != account) {
        account_ = account;
        announce(Field::account);
    }
    // Has to be lifted before connect() below, which stays idle while the account counts as
    // refused.
    if (accountRejected_) {
        accountRejected_ = false;
        announce(Field::accountRejected);
    }
    noteOwnDevice(false);
    // Only a change of server leaves a mailbox behind. A new token for the same server keeps the
    // same box, so nothing is deleted then.
    if (previous && previous->server != account->server && keys_)
        scope_.spawn(quietly(BoxClient(previous->server, http_, clock_).deleteBox(keys_->box, keys_->readKey)));
    connect();
    co_return PlivResponse{};
}

// account_ keeps its value and only the flag changes; that makes wantsAccount() true and takes the
// mailbox out of deviceCard(). The session is dropped on every call, the change announced once.
void Postbox::rejectAccount()
{
    log.error("konto: serwer nie przyjął tokenu, Mac poprosi o nowe konto");
    if (!accountRejected_) {
        accountRejected_ = true;
        announce(Field::accountRejected);
    }
    session_.drop();
}

Task<std::optional<RelayAccount>> Postbox::mintAccount(QString deviceID, DeviceKind kind)
{
    if (!account_ || accountRejected_)
        return ready<std::optional<RelayAccount>>(std::nullopt);
    const auto now = clock_.now();
    // With a pause of 600 seconds, a device that asked at second 0 gets nothing at 599 and may ask
    // again at 600.
    if (const auto last = minted_.find(deviceID); last != minted_.end() && now - last->second < mintPause)
        return ready<std::optional<RelayAccount>>(std::nullopt);
    // Noted before the request goes out, so a second ask from the same device is turned away while
    // the first still runs.
    minted_[deviceID] = now;
    return mint(std::move(deviceID), kind, *account_);
}

// Takes the account by value, to compare it after the wait with the one then in use. A refusal by
// the server leaves the entry in minted_, so the pause holds; other failures remove it.
Task<std::optional<RelayAccount>> Postbox::mint(QString deviceID, DeviceKind kind, RelayAccount with)
{
    const std::weak_ptr<Postbox*> weak = self_;
    QString token;
    BoxClient client{with.server, http_, clock_};
    const auto failure = co_await failureOf(client.registerDevice(kind, with.token), token);
    const auto alive = weak.lock();
    if (!alive || !*alive)
        co_return std::nullopt;
    if (!failure) {
        if (account_ == with && !accountRejected_)
            co_return RelayAccount{with.server, token};
        co_return std::nullopt; // the account changed meanwhile: a token of the old one is of no use
    }
    try {
        std::rethrow_exception(failure);
    } catch (const RelayAPIError& error) {
        if (error.which() == RelayAPIError::Case::status) {
            log.error("konto: serwer nie wydał tokenu (%1)", error.httpStatus());
            co_return std::nullopt;
        }
        if (error.which() == RelayAPIError::Case::unauthorized) {
            // A refusal of an account that has been replaced meanwhile says nothing about the new
            // one.
            if (account_ == with)
                rejectAccount();
            co_return std::nullopt;
        }
    } catch (...) {
    }
    minted_.erase(deviceID); // a passing failure: the phone may ask again at once
    co_return std::nullopt;
}

// ---- Owner ----

void Postbox::noteOwnDevice(bool announce)
{
    owner_.noteOwnDevice(announce, deviceCard());
}

void Postbox::reloadPeople()
{
    owner_.reloadPeople();
}

void Postbox::boxReady()
{
    onBoxReady();
    owner_.syncAgents();
}

Task<void> Postbox::maintainNames()
{
    return owner_.maintainNames(keys_, account_ ? std::optional(account_->server) : std::nullopt);
}

Task<std::optional<SignedPersonCard>> Postbox::adoptPerson(std::optional<QByteArray> person,
                                                           std::optional<QByteArray> personKey,
                                                           std::optional<SignedPersonCard> personCard)
{
    return owner_.takePerson(std::move(person), std::move(personKey), std::move(personCard));
}

Task<std::optional<SignedPersonCard>> Postbox::adoptName(std::optional<NameGift> gift,
                                                         std::optional<QByteArray> provenKey)
{
    return owner_.takeName(std::move(gift), std::move(provenKey));
}

Task<std::optional<bool>> Postbox::waitingForIdentity()
{
    co_return co_await owner_.waitingForIdentity();
}

// ---- Parcels ----

std::vector<DeviceCard> Postbox::ownCards() const
{
    return ownCards_ ? ownCards_() : std::vector<DeviceCard>{};
}

// A key of the wrong form gives nothing, just like a stranger's; ParcelIntake then refuses the
// parcel as senderGone.
std::optional<ParcelFrom> Postbox::lookUpSender(const QByteArray& key) const
{
    const auto pub = key32(key);
    if (!pub)
        return std::nullopt;
    return SenderLookup::from(*pub, ownCards(), owner_.store().people(), owner_.agents(), clock_.now());
}

void Postbox::cardArrived(const DeviceCard& card, const std::optional<QString>& via)
{
    if (identity_ && card.pub == identity_->publicKey())
        return;
    for (const auto& own : ownCards())
        if (own.pub == card.pub)
            return;
    const auto outcome = owner_.takeCard(card, via);
    onCard(outcome);
}

// ParcelIntake calls place without testing it, so it has to be a working call; the others are
// tested before use and may be empty.
void Postbox::attach(StationCalls calls)
{
    intake_.place = std::move(calls.place);
    ownCards_ = std::move(calls.ownCards);
    incomingChanged_ = std::move(calls.incomingChanged);
    damaged_ = std::move(calls.damaged);
    stuck_ = std::move(calls.stuck);
}

// The hooks may outlive both this Postbox and the receiver they were made for. The weak cell
// covers the first; the generation bound here lets noteProblem() and noteIncoming() tell the
// second. With the Postbox gone, trust answers unknown and askers false.
ParcelReceiver::Hooks Postbox::receiverHooks(std::int64_t generation)
{
    const std::weak_ptr<Postbox*> weak = self_;
    const auto with = [weak]() -> Postbox* {
        const auto alive = weak.lock();
        return alive ? *alive : nullptr;
    };
    ParcelReceiver::Hooks hooks;
    hooks.trust = [with](const QByteArray& key) {
        Postbox* self = with();
        const auto pub = key32(key);
        if (!self || !pub)
            return ready(SenderTrust::unknown);
        return self->owner_.trust(*pub, self->ownCards());
    };
    hooks.deliver = [weak](ReceivedParcel parcel) { return handOver(weak, std::move(parcel)); };
    hooks.card = [with](const DeviceCard& card, const QByteArray&, const std::optional<QString>& via) {
        if (Postbox* self = with())
            self->cardArrived(card, via);
        return done();
    };
    hooks.problem = [with, generation](const QString& text) {
        if (Postbox* self = with())
            self->noteProblem(text, generation);
        return done();
    };
    hooks.incoming = [with, generation](const IncomingParcelEvent& event) {
        if (Postbox* self = with())
            self->noteIncoming(event, generation);
        return done();
    };
    hooks.askers = [with](QByteArray key) {
        Postbox* self = with();
        if (!self)
            return ready(false);
        const auto own = self->ownCards();
        return ready(std::ranges::any_of(own, [&](const DeviceCard& card) { return bytesOf(card.pub) == key; }));
    };
    return hooks;
}

// The receiver reports problems as texts, which are compared whole to choose the reaction; a text
// that matches none is dropped.
void Postbox::noteProblem(const QString& text, std::int64_t generation)
{
    if (text == QString::fromUtf8(ReceiverText::mailboxGone)) {
        session_.mailboxGone(generation);
        return;
    }
    if (text == ParcelReceiver::damagedParcelText()) {
        const auto now = clock_.now();
        // Damage at second 0 silences another at 300, while one at 600 is reported. The last test
        // lets a report through when the clock was set back, which would otherwise keep it quiet
        // until the old time came round again.
        if (lastDamage_ && now - *lastDamage_ < damagePause && now >= *lastDamage_)
            return;
        lastDamage_ = now;
        if (damaged_)
            damaged_();
        return;
    }
    if (text == ParcelReceiver::receiveFailedText() || text == ParcelReceiver::noSpaceText()) {
        if (stuck_)
            stuck_(text);
    }
}

void Postbox::noteIncoming(const IncomingParcelEvent& event, std::int64_t generation)
{
    // Only progress is held to the current generation; other events are applied whichever receiver
    // sent them.
    if (event.which == IncomingParcelEvent::Case::progress && generation != session_.generation())
        return; // from a receiver that was replaced
    // The copy serves to announce real changes only, whereas incomingChanged_ is called for each
    // event that gets this far.
    const auto before = incoming_;
    incoming_.apply(event);
    if (incoming_ != before)
        announce(Field::incoming);
    if (incomingChanged_)
        incomingChanged_();
}

void Postbox::clearIncoming()
{
    if (incoming_.isEmpty())
        return;
    incoming_.clear();
    announce(Field::incoming);
    if (incomingChanged_)
        incomingChanged_();
}

// Shows the first parcel whose sender is known and passes over the rest, so an unknown sender
// never gets a row.
std::optional<IncomingNow> Postbox::incomingRow() const
{
    for (const auto& parcel : incoming_.parcels) {
        const auto from = lookUpSender(parcel.from);
        if (!from)
            continue;
        std::vector<IncomingNow::ParcelItem> items;
        items.reserve(parcel.items.size());
        // A negative size becomes 0: cast directly, -1 would turn into 18446744073709551615.
        for (const auto& item : parcel.items)
            items.push_back({item.name, item.kind, std::uint64_t(std::max<std::int64_t>(item.size, 0))});
        return IncomingNow::of(items, parcel.fraction(), parcel.secondsLeft, sourceLabel(*from));
    }
    return std::nullopt;
}

} // namespace plivok
