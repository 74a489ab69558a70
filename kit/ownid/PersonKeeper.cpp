/*
 * Decides which person identity this device uses and keeps the shared store, the secret store and
 * the members in step with that choice. A refresh reads both stores, drops keys on the abandoned
 * list, and passes what is left through settle to reconcile, which picks the shared or the local
 * identity, or makes a new one. The pick goes to refreshOwnCard, which brings the card up to date,
 * writes the records and adopts the result into the members. Observers run inside the setters, so
 * they are called in the middle of a refresh and on its thread. The static functions work on the
 * stores alone, which lets a reading be made elsewhere and handed in later.
 */
#include "kit/ownid/PersonKeeper.h"

#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "kit/identity/DeviceCardError.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>

namespace plivok {

const char* PersonKeeperError::what() const noexcept
{
    switch (which_) {
    case Case::unreadableEntry:
        return "own person record unreadable";
    case Case::cardTooLarge:
        return "own person card too large";
    case Case::invalidKey:
        return "handed-over identity inconsistent";
    }
    return "own person";
}

namespace {

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// Compares raw key bytes, so an entry of another length in the list simply never matches.
bool listed(const std::vector<QByteArray>& keys, const Key32& candidate)
{
    return std::ranges::find(keys, bytesOf(candidate).toByteArray()) != keys.end();
}

} // namespace

// The identity is rebuilt from the stored seed, and a card counts only if its signature verifies
// and it names that same key and birth time. A record without a card is valid and gives an entry
// without one.
PersonKeeper::Entry PersonKeeper::Entry::parse(QByteArrayView bytes)
{
    try {
        OwnPerson own = OwnPerson::decode(bytes);
        PersonIdentity identity{Ed25519::PrivateKey::fromSeed(own.key), own.born};
        std::optional<PersonCard> card;
        if (own.card) {
            card = own.card->verified();
            if (!card || card->person != identity.publicKey() || card->born != own.born)
                throw PersonKeeperError(PersonKeeperError::Case::unreadableEntry);
        }
        return {std::move(own), std::move(identity), std::move(card)};
    } catch (const PersonKeeperError&) {
        throw;
    } catch (const std::exception&) {
        // Whatever goes wrong while decoding or deriving the key turns into the one error. It must
        // not become an empty result, because an empty result lets reconcile make a new person.
        throw PersonKeeperError(PersonKeeperError::Case::unreadableEntry);
    }
}

PersonKeeper::PersonKeeper(SharedStore& shared, SecretStore& local, Role role, const Clock& clock)
    : shared_(shared), local_(local), role_(role), clock_(clock), thread_(std::this_thread::get_id())
{
}

std::int64_t PersonKeeper::nowSeconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
}

void PersonKeeper::checkThread() const
{
    // Q_ASSERT_X checks only in builds with Qt assertions enabled; elsewhere this call does
    // nothing, so callers have to keep to the thread themselves.
    Q_ASSERT_X(std::this_thread::get_id() == thread_, "PersonKeeper", "called from another thread");
}

void PersonKeeper::observe(std::function<void()> changed)
{
    observers_.push_back(std::move(changed));
}

void PersonKeeper::notify() const
{
    // Runs the observers in the order they were added, before the setter returns. An observer must
    // not call observe from here, since growing the vector would invalidate this loop.
    for (const auto& observer : observers_)
        observer();
}

// Notifies on every assignment, even of the same identity, whereas the other setters return early
// when the value is equal.
void PersonKeeper::setIdentity(std::optional<PersonIdentity> identity)
{
    identity_ = std::move(identity);
    notify();
}

void PersonKeeper::setCard(std::optional<PersonCard> card)
{
    if (card == card_)
        return;
    card_ = std::move(card);
    notify();
}

void PersonKeeper::setOwn(std::optional<OwnPerson> own)
{
    if (own == own_)
        return;
    own_ = std::move(own);
    notify();
}

void PersonKeeper::setLastDevice(std::optional<PersonCard::Device> device)
{
    if (device == lastDevice_)
        return;
    lastDevice_ = std::move(device);
    notify();
}

// Each setter notifies on its own, so an observer called for the new identity still sees the
// former card and record. The three agree only once setOwn has run.
void PersonKeeper::adopt(Entry entry)
{
    setIdentity(std::move(entry.identity));
    setCard(std::move(entry.card));
    setOwn(std::move(entry.own));
}

PersonKeeper::Held PersonKeeper::held() const
{
    checkThread();
    Held held{std::nullopt, moved_};
    // An entry needs both the identity and the record; the move note is handed over even when
    // there is no entry.
    if (identity_ && own_)
        held.entry = Entry{*own_, identity_->copy(), card_};
    return held;
}

void PersonKeeper::takeUp(const PersonCard::Device& device, Held held)
{
    checkThread();
    setLastDevice(device);
    // The note has no notification of its own. Set before the identity, it is already in place for
    // observers that call moveNote while the entry is adopted.
    moved_ = std::move(held.moved);
    if (held.entry) {
        adopt(std::move(*held.entry));
        return;
    }
    setIdentity(std::nullopt);
    setCard(std::nullopt);
    setOwn(std::nullopt);
}

// ---- Reading the stores ----

std::vector<QByteArray> PersonKeeper::abandonedKeys(const SharedStore& shared)
{
    // The read stands outside the try, so an exception from the store reaches the caller instead
    // of passing for an empty list.
    const std::optional<QByteArray> stored = shared.read(key(abandonedKey));
    if (!stored)
        return {};
    try {
        const Json::Value array = Json::parse(*stored);
        if (!array.is_array())
            return {};
        std::vector<QByteArray> keys;
        for (const auto& item : array) {
            if (!item.is_string())
                return {};
            auto bytes = Base64Url::decodeStandard(QString::fromStdString(item.get<std::string>()));
            if (!bytes)
                return {};
            keys.push_back(std::move(*bytes));
        }
        return keys;
    } catch (const JsonError&) {
        return {};
    }
}

// Nothing stored gives nullopt, while a record that is there but does not parse throws. Callers
// rely on that difference.
std::optional<PersonKeeper::Entry> PersonKeeper::readShared(const SharedStore& shared)
{
    const auto bytes = shared.read(key(OwnPerson::storeKey));
    if (!bytes)
        return std::nullopt;
    return Entry::parse(*bytes);
}

std::optional<PersonKeeper::Entry> PersonKeeper::readLocal(const SecretStore& local)
{
    const auto bytes = local.load(key(usedKey));
    if (!bytes)
        return std::nullopt;
    return Entry::parse(*bytes);
}

// Hides abandoned entries from the caller without removing anything, so const queries can use it.
// The clean-up of an abandoned local identity happens only in storedEntriesForRefresh.
PersonKeeper::Stored PersonKeeper::storedEntries() const
{
    checkThread();
    const auto abandoned = abandonedKeys();
    Stored stored{readShared(), readLocal(), false};
    if (stored.shared && listed(abandoned, stored.shared->key()))
        stored.shared.reset();
    if (stored.local && listed(abandoned, stored.local->key()))
        stored.local.reset();
    return stored;
}

PersonKeeper::Reading PersonKeeper::read(const SharedStore& shared, const SecretStore& local)
{
    Reading reading;
    try {
        reading.abandoned = abandonedKeys(shared);
        reading.shared = readShared(shared);
        reading.local = readLocal(local);
        reading.moved = local.load(key(movedKey));
    } catch (...) {
        // Carries the exception over to the keeper's thread, where storedEntriesForRefresh
        // rethrows it. The fields after the failing read stay empty and say nothing about the
        // stores.
        reading.failure = std::current_exception();
    }
    return reading;
}

PersonKeeper::Stored PersonKeeper::storedEntriesForRefresh()
{
    checkThread();
    Reading reading{abandonedKeys(), readShared(), readLocal(), nullptr};
    reading.moved = local_.load(key(movedKey));
    return storedEntriesForRefresh(std::move(reading));
}

PersonKeeper::Stored PersonKeeper::storedEntriesForRefresh(Reading reading)
{
    checkThread();
    // Comes before anything else is used, since empty fields of a failed reading would look like
    // empty stores. Thrown here, it leaves the note and the identity as they were.
    if (reading.failure)
        std::rethrow_exception(reading.failure);
    moved_ = decodeMove(reading.moved);
    const auto& abandoned = reading.abandoned;
    Stored stored{std::move(reading.shared), std::move(reading.local), false};
    // The key to check is that of the local record or, without one, that of the identity held in
    // memory. This way a device also notices an abandonment that another device wrote to the
    // shared list.
    std::optional<Key32> check;
    if (stored.local)
        check = stored.local->key();
    else if (identity_)
        check = identity_->publicKey();
    if (check && listed(abandoned, *check)) {
        clearLocalRecords();
        stored.local.reset();
        // Tells settle that an identity was dropped, even if reconcile then finds nothing to do.
        stored.reset = true;
    }
    if (stored.shared && listed(abandoned, stored.shared->key()))
        stored.shared.reset();
    return stored;
}

// ---- Deciding the identity ----

PersonKeeper::Change PersonKeeper::update(const PersonCard::Device& device, const QString& name)
{
    // Set before the stores are read, so the device stays known for a later rename or edit even
    // when the reading throws.
    setLastDevice(device);
    return refresh(device, name, false);
}

PersonKeeper::Change PersonKeeper::update(const PersonCard::Device& device, const QString& name, Reading reading)
{
    setLastDevice(device);
    return settle(storedEntriesForRefresh(std::move(reading)), device, name, false);
}

PersonKeeper::Change PersonKeeper::rename(const QString& name)
{
    if (!lastDevice_)
        return Change::none;
    const PersonCard::Device device = *lastDevice_;
    return refresh(device, name, true);
}

PersonKeeper::Change PersonKeeper::refresh(const PersonCard::Device& device, const QString& name, bool rename)
{
    return settle(storedEntriesForRefresh(), device, name, rename);
}

PersonKeeper::Change PersonKeeper::settle(Stored stored, const PersonCard::Device& device, const QString& name,
                                          bool rename)
{
    const Change change = reconcile(std::move(stored.shared), std::move(stored.local), device, name, rename);
    // Dropping an abandoned identity is a change in itself. On a receiving device with both stores
    // then empty, reconcile answers none, and the caller gets switched instead.
    if (stored.reset && change == Change::none)
        return Change::switched;
    return change;
}

// Two cards with sequence 7, signed at 100 and at 90, give the first. The final comparison of
// bytes makes the choice depend on the cards alone, so devices holding the same two cards pick the
// same one; identical cards answer false.
bool PersonKeeper::prefersFirst(const Entry& a, const Entry& b)
{
    if (!a.card || !a.own.card)
        return false;
    if (!b.card || !b.own.card)
        return true;
    if (a.card->seq != b.card->seq)
        return a.card->seq > b.card->seq;
    if (a.card->at != b.card->at)
        return a.card->at > b.card->at;
    return a.own.card->bytes < b.own.card->bytes;
}

// Covers five situations: nothing stored, only a local record, only a shared one, the same key in
// both, and two different keys. The pointers passed on to refreshOwnCard tell it what each store
// holds now, and the last argument whether it may write the shared store.
PersonKeeper::Change PersonKeeper::reconcile(std::optional<Entry> shared, std::optional<Entry> local,
                                             const PersonCard::Device& device, const QString& name, bool rename)
{
    const std::int64_t now = nowSeconds();
    if (!shared && !local) {
        if (role_ == Role::receives)
            return Change::none;
        PersonIdentity made = PersonIdentity::make(now);
        OwnPerson own;
        // The record keeps the seed, from which Entry::parse derives the identity again. The birth
        // time has to be the one the identity was made with, because parse compares it with the
        // card's.
        own.key = made.privateKey().seed().view().toByteArray();
        own.born = now;
        const Entry entry{std::move(own), std::move(made), std::nullopt};
        refreshOwnCard(entry, nullptr, nullptr, device, name, false, now, true);
        return Change::created;
    }
    // A creating device puts its identity back into an empty shared store; a receiving one updates
    // its local record only.
    if (!shared)
        return refreshOwnCard(*local, nullptr, &*local, device, name, rename, now, role_ == Role::creates);
    if (!local) {
        const Change change = refreshOwnCard(*shared, &*shared, nullptr, device, name, rename, now, true);
        // Marks the key as taken from the shared store, which is the condition for following a
        // later switch there. It is written after the refresh, so a refresh that throws leaves no
        // mark.
        if (role_ == Role::receives)
            local_.write(bytesOf(shared->key()).toByteArray(), key(originKey));
        return change;
    }
    if (shared->key() == local->key()) {
        // The same person in both stores: the rest of the record comes from the shared store, and
        // only the card is taken from whichever side has the better one. The signed and the
        // decoded card must be replaced together.
        Entry base = shared->copy();
        const Entry& preferred = prefersFirst(*shared, *local) ? *shared : *local;
        base.own.card = preferred.own.card;
        base.card = preferred.card;
        return refreshOwnCard(base, &*shared, &*local, device, name, rename, now, true);
    }

    const Key32 sharedKey = shared->key();
    const Key32 localKey = local->key();
    // The earlier birth wins. With equal births the lower key wins, so two devices that meet from
    // opposite sides settle on the same identity.
    const bool sharedOlder = shared->identity.born() < local->identity.born()
                             || (shared->identity.born() == local->identity.born() && localKey < sharedKey);
    if (role_ == Role::creates) {
        // The local identity is the older one, so it overwrites the younger shared one.
        if (!sharedOlder)
            return refreshOwnCard(*local, &*shared, &*local, device, name, rename, now, true);
        // Recorded before the refresh, so observers that run while the shared identity is adopted
        // already find the note.
        recordMove(local->identity, sharedKey, now);
        refreshOwnCard(*shared, &*shared, &*local, device, name, rename, now, true);
        return Change::switched;
    }
    // A receiving device follows only an identity it took from the shared store itself, and only while
    // that one is young; otherwise it keeps its own and leaves the shared store alone.
    const bool young = now - local->identity.born() <= moveWindow;
    // The window includes its end: born at 1,000,000, the local identity may still be followed at
    // 1,604,800, but not a second later. The origin mark is read only when the two cheaper tests
    // hold.
    if (sharedOlder && young && local_.read(key(originKey)) == bytesOf(localKey).toByteArray()) {
        recordMove(local->identity, sharedKey, now);
        refreshOwnCard(*shared, &*shared, &*local, device, name, rename, now, true);
        // Moves the mark to the new key, so that this device can follow a further switch as well.
        local_.write(bytesOf(sharedKey).toByteArray(), key(originKey));
        return Change::switched;
    }
    return refreshOwnCard(*local, &*shared, &*local, device, name, rename, now, false);
}

// The whole hand-over is checked before the role or the stores are looked at, so an inconsistent
// one throws even where a consistent one would be ignored. The private key has to produce exactly
// the public key that the card names.
PersonKeeper::Change PersonKeeper::receiveIdentity(const std::optional<QByteArray>& personKey,
                                                   const QByteArray& privateKey, const SignedPersonCard& card)
{
    checkThread();
    const auto invalid = [] { return PersonKeeperError(PersonKeeperError::Case::invalidKey); };
    if (!personKey)
        throw invalid();
    const auto verified = card.verified();
    if (!verified || bytesOf(verified->person) != *personKey || privateKey.size() != Ed25519::keySize)
        throw invalid();
    PersonIdentity identity{Ed25519::PrivateKey::fromSeed(privateKey), verified->born};
    if (bytesOf(identity.publicKey()) != *personKey)
        throw invalid();

    if (role_ == Role::creates || !lastDevice_)
        return Change::none;
    // Abandoned entries are left out here, so a leftover record of an abandoned identity does not
    // stop the hand-over.
    const Stored stored = storedEntries();
    if (stored.shared || stored.local)
        return Change::none;

    OwnPerson own;
    own.key = privateKey;
    own.born = verified->born;
    own.card = card;
    const Entry entry{std::move(own), std::move(identity), verified};
    const PersonCard::Device device = *lastDevice_;
    // Null pointers make the refresh write the local record in any case, and the final false keeps
    // the shared store untouched.
    refreshOwnCard(entry, nullptr, nullptr, device, verified->name, false, nowSeconds(), false);
    // Without an origin mark reconcile never moves this device to a different shared identity, so
    // the one from the phone stays. The move note belonged to a former identity and goes too.
    local_.remove(key(originKey));
    local_.remove(key(movedKey));
    moved_.reset();
    return Change::cardChanged;
}

void PersonKeeper::abandonIdentity()
{
    checkThread();
    // A list that cannot be read is not an empty one: writing over it would let abandoned identities
    // come back.
    std::vector<QByteArray> abandoned = abandonedKeys();
    // A record that does not read has no key to list, and that must not stop the owner from
    // abandoning the identity.
    const auto orNothing = [](auto read) -> std::optional<Key32> {
        try {
            if (auto entry = read())
                return entry->key();
        } catch (const std::exception&) {
        }
        return std::nullopt;
    };
    const std::optional<Key32> keys[] = {
        orNothing([this] { return readShared(); }),
        orNothing([this] { return readLocal(); }),
        identity_ ? std::optional(identity_->publicKey()) : std::nullopt,
    };
    // The three sources usually name the same key; the check against the growing list adds it
    // once.
    for (const auto& each : keys)
        if (each && !listed(abandoned, *each))
            abandoned.push_back(bytesOf(*each).toByteArray());
    // Drops from the front, where the oldest entries are: with 34 keys the first two go.
    if (abandoned.size() > maxAbandoned)
        abandoned.erase(abandoned.begin(), abandoned.end() - std::ptrdiff_t(maxAbandoned));

    Json::Value array = Json::Value::array();
    for (const auto& each : abandoned)
        array.push_back(Base64Url::encodeStandard(each).toStdString());
    // The list is written before any record is removed. If this throws, nothing has changed; if a
    // later removal fails, the key is already listed and the leftover record is passed over.
    shared_.write(Json::dump(array), key(abandonedKey));
    shared_.remove(key(OwnPerson::storeKey));
    clearLocalRecords();
    // Without a device entry, rename and the card edits do nothing until the next update.
    setLastDevice(std::nullopt);
}

// lastDevice_ stays, since this also runs in the middle of a refresh for that device.
void PersonKeeper::clearLocalRecords()
{
    for (const char* each : {usedKey, movedKey, originKey, listedKey, findKey})
        local_.remove(key(each));
    moved_.reset();
    setIdentity(std::nullopt);
    setCard(std::nullopt);
    setOwn(std::nullopt);
    naming_.reset();
    // A waiting edit was meant for the identity being dropped. Left here, the same refresh would
    // apply it to the card of the identity that comes next.
    edit_.reset();
}

void PersonKeeper::recordMove(const PersonIdentity& from, const Key32& to, std::int64_t now)
{
    // An identity older than the window gets no note, and an earlier note goes as well, since it
    // describes a different move.
    if (now - from.born() > moveWindow) {
        local_.remove(key(movedKey));
        moved_.reset();
        return;
    }
    const Moved note{Who::Moved::make(from, to), now};
    local_.write(Json::encode(note), key(movedKey));
    moved_ = note;
}

std::optional<PersonKeeper::Moved> PersonKeeper::decodeMove(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    try {
        return Json::decode<Moved>(*bytes);
    } catch (const JsonError&) {
        // Unlike a record, a note that does not decode counts as absent, so it cannot block a
        // refresh.
        return std::nullopt;
    }
}

std::optional<Who::Moved> PersonKeeper::moveNote() const
{
    // The end is exclusive: a note made at 1,000 is given out up to 605,799 and no longer at
    // 605,800.
    if (moved_ && nowSeconds() < moved_->at + moveWindow)
        return moved_->moved;
    return std::nullopt;
}

bool PersonKeeper::isWaitingForIdentity() const
{
    if (role_ != Role::receives)
        return false;
    try {
        const Stored stored = storedEntries();
        return !stored.shared && !stored.local;
    } catch (const std::exception&) {
        // A store that fails to read does not prove that an identity is missing, so the answer is
        // not "waiting".
        return false;
    }
}

// True when the shared identity is not abandoned and this device either has no record or already
// uses the same key.
bool PersonKeeper::canUseSharedIdentity() const
{
    checkThread();
    try {
        const auto abandoned = abandonedKeys();
        const auto shared = readShared();
        if (!shared || listed(abandoned, shared->key()))
            return false;
        const auto local = readLocal();
        return !local || local->key() == shared->key();
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<SignedPersonCard> PersonKeeper::ownSignedCard() const
{
    return own_ ? own_->card : std::nullopt;
}

std::optional<PersonCard> PersonKeeper::storedCard() const
{
    try {
        const Stored stored = storedEntries();
        // The shared record decides even when it has no card; the local one is asked only if there
        // is no shared record.
        if (stored.shared)
            return stored.shared->card;
        if (stored.local)
            return stored.local->card;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<PersonCard> PersonKeeper::listedCard(const PersonIdentity& identity) const
{
    const auto bytes = local_.read(key(listedKey));
    if (!bytes)
        return std::nullopt;
    try {
        const auto card = Json::decode<SignedPersonCard>(*bytes).verified();
        // The entry may remain from another identity, so a valid signature alone is not enough.
        if (card && card->person == identity.publicKey() && card->born == identity.born())
            return card;
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

void PersonKeeper::storeFindKeys(const std::vector<FindKey>& keys)
{
    if (keys.empty()) {
        local_.remove(key(findKey));
        return;
    }
    try {
        local_.write(Json::encode(keys), key(findKey));
    } catch (const std::exception&) {
        // Kept as it was; the next change of the list writes it again.
    }
}

std::vector<FindKey> PersonKeeper::findKeys() const
{
    const auto bytes = local_.read(key(findKey));
    if (!bytes)
        return {};
    try {
        const Json::Value value = Json::parse(*bytes);
        if (!value.is_array())
            return {};
        const Json::Options options;
        Json::Reader reader{options};
        // Items that do not read are skipped one by one, so a single bad one does not cost the
        // rest.
        return Json::skippingBad<FindKey>().read(value, reader);
    } catch (const JsonError&) {
    }
    return {};
}

void PersonKeeper::forgetFindKey(const FindKey& gone)
{
    checkThread();
    std::vector<FindKey> keys = findKeys();
    // Returns without writing when the key is not in the list.
    if (std::ranges::find(keys, gone) == keys.end())
        return;
    std::erase(keys, gone);
    storeFindKeys(keys);
}

} // namespace plivok
