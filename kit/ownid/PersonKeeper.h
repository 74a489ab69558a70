#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/FindKey.h"
#include "kit/identity/PersonCard.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/identity/Who.h"
#include "kit/ownid/OwnPerson.h"
#include "kit/ownid/PersonKeeperError.h"
#include "platform/SecretStore.h"
#include "platform/SharedStore.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace plivok {

/// The owner's person identity on this device: the person key, the own signed card and the own
/// record, kept in the store the owner's devices share and in this device's secret store.
///
/// Every refresh reads the stores afresh and decides which identity this device uses. The oldest
/// identity wins between devices; an abandoned one is never taken up again. A device with the receiving
/// role never makes an identity: it takes the one the shared store or the owner's phone brings, and it
/// never publishes an identity of its own over a different shared one. A store that cannot be read is an
/// error, never "nothing there", so a locked store never leads to a new person.
///
/// Confined to the thread that made it. The calls are synchronous and touch the stores.
class PersonKeeper {
public:
    enum class Role { creates, receives };
    enum class Change { none, created, cardChanged, switched };

    /// A signed move away from a former key, kept for a week after it was made.
    struct Moved {
        Who::Moved moved;
        std::int64_t at = 0;

        static auto json() { return Json::fields(Json::field("moved", &Moved::moved), Json::field("at", &Moved::at)); }
        friend bool operator==(const Moved&, const Moved&) = default;
    };

    /// An edit of the own card that answers whether it changed anything.
    using CardEdit = std::function<bool(PersonCard&)>;
    /// An edit of the own card applied while re-signing.
    using CardChange = std::function<void(PersonCard&)>;
    /// An edit of the own record, applied to its current state.
    using OwnChange = std::function<void(OwnPerson&)>;

    /// A card signed beforehand and an edit of the own record, for the next refresh of that identity.
    struct Naming {
        Key32 person{};
        std::optional<SignedPersonCard> card;
        bool merge = false;
        OwnChange change;
        /// The own card `card` was signed from; none when it was signed from the card held now.
        std::optional<SignedPersonCard> from;
    };

    /// A stored own record that reads and holds together.
    struct Entry {
        OwnPerson own;
        PersonIdentity identity;
        std::optional<PersonCard> card;

        /// Throws PersonKeeperError unreadableEntry for anything that does not read or fit.
        [[nodiscard]] static Entry parse(QByteArrayView bytes);
        [[nodiscard]] Key32 key() const { return identity.publicKey(); }
        [[nodiscard]] Entry copy() const { return {own, identity.copy(), card}; }
    };

    static constexpr auto abandonedKey = "porzucone";
    static constexpr auto usedKey = "osoba.used";
    static constexpr auto originKey = "osoba.origin";
    static constexpr auto movedKey = "osoba.moved";
    static constexpr auto listedKey = "osoba.listed";
    static constexpr auto findKey = "osoba.find";
    /// How long a move note is shown, and how young an identity must be for a move to be noted.
    static constexpr std::int64_t moveWindow = 604'800;
    static constexpr std::size_t maxAbandoned = 32;

    /// The stores and the clock must outlive the keeper.
    PersonKeeper(SharedStore& shared, SecretStore& local, Role role, const Clock& clock);

    [[nodiscard]] Role role() const { return role_; }
    [[nodiscard]] const std::optional<PersonIdentity>& identity() const { return identity_; }
    [[nodiscard]] const std::optional<PersonCard>& card() const { return card_; }
    [[nodiscard]] const std::optional<OwnPerson>& own() const { return own_; }
    [[nodiscard]] const std::optional<PersonCard::Device>& lastDevice() const { return lastDevice_; }

    /// Called after the identity is assigned, and after the card, record or device entry changes.
    void observe(std::function<void()> changed);

    /// What a refresh reads of the stores, read beforehand by whoever may block on them.
    struct Reading {
        std::vector<QByteArray> abandoned;
        std::optional<Entry> shared;
        std::optional<Entry> local;
        std::exception_ptr failure;
        /// The stored move note as it stands, unread or not.
        std::optional<QByteArray> moved;
    };
    /// Reads what update(device, name, reading) needs. Blocks on the stores; any thread may call it,
    /// since it touches nothing but them.
    [[nodiscard]] static Reading read(const SharedStore& shared, const SecretStore& local);

    /// What a keeper holds after a refresh: the identity it uses, with its card and record, and the
    /// move note.
    struct Held {
        std::optional<Entry> entry;
        std::optional<Moved> moved;
    };
    [[nodiscard]] Held held() const;
    /// Takes up what a keeper of the same stores on another thread held after its refresh for
    /// `device`, so that the stores have one writer; touches no store.
    void takeUp(const PersonCard::Device& device, Held held);

    /// This device's entry and display name; the name is used only when a card is made from nothing.
    Change update(const PersonCard::Device& device, const QString& name);
    /// The same over what was read beforehand; throws what the reading met. Writes only what changes.
    Change update(const PersonCard::Device& device, const QString& name, Reading reading);
    /// Sets the person's name on the own card.
    Change rename(const QString& name);
    Change refresh(const PersonCard::Device& device, const QString& name, bool rename);

    /// Takes the identity the owner's phone hands over, unless one is already stored. Throws
    /// PersonKeeperError invalidKey when the key, the private key and the card do not agree.
    Change receiveIdentity(const std::optional<QByteArray>& personKey, const QByteArray& privateKey,
                           const SignedPersonCard& card);
    /// Lists every involved key as abandoned, removes the shared record and clears this device. Throws
    /// when the abandoned list cannot be read or written; nothing is changed then.
    void abandonIdentity();

    [[nodiscard]] bool isWaitingForIdentity() const;
    [[nodiscard]] bool canUseSharedIdentity() const;
    [[nodiscard]] std::optional<SignedPersonCard> ownSignedCard() const;
    [[nodiscard]] std::optional<PersonCard> storedCard() const;
    /// The card last listed at the name directory, when it verifies and belongs to `identity`.
    [[nodiscard]] std::optional<PersonCard> listedCard(const PersonIdentity& identity) const;
    void storeFindKeys(const std::vector<FindKey>& keys);
    /// The move note while it is less than a week old, as last read or written; reads no store.
    [[nodiscard]] std::optional<Who::Moved> moveNote() const;

    /// The own device's card presenting itself under the person's name with a sender proof: short when
    /// asked or when there is no signed card yet, else the full card with any recent move note.
    [[nodiscard]] DeviceCard who(DeviceCard card, bool shortForm) const;
    [[nodiscard]] DeviceCard shortWhoKeepingName(const DeviceCard& card) const;
    /// Takes a newer own card signed on another device; creating role only.
    Change adoptCard(const SignedPersonCard& card);

    /// A new signed own card with `change` applied, stored nowhere. With `merging` (a newer own card
    /// that the directory holds), the changes since the listed card are replayed onto it.
    [[nodiscard]] std::optional<std::pair<PersonCard, SignedPersonCard>>
    resignedCard(const std::optional<SignedPersonCard>& merging, const CardChange& change) const;
    /// A refresh that adopts `card` (signed beforehand) and applies `change` to the own record. `from`
    /// is the own card that `card` was signed from: when the record holds another one by now, what was
    /// signed into it since is replayed onto `card` rather than lost under it.
    Change withNaming(const std::optional<SignedPersonCard>& card, bool merge, OwnChange change,
                      std::optional<SignedPersonCard> from = std::nullopt);
    /// A refresh with an edit of the own card.
    Change withEdit(CardEdit edit);
    /// Never goes back to a lower `seq`; nothing given removes it. Never fails.
    void setListedCard(const std::optional<SignedPersonCard>& card);
    [[nodiscard]] std::vector<FindKey> findKeys() const;
    void forgetFindKey(const FindKey& key);

    [[nodiscard]] bool isMainDevice() const;
    [[nodiscard]] std::optional<PersonCard::Device> mainDevice() const;
    Change makeThisDeviceMain();
    /// Never removes this device; removing the main device makes this one the main device.
    Change removeDevice(const Key32& pub);

private:
    struct Stored {
        std::optional<Entry> shared;
        std::optional<Entry> local;
        bool reset = false;
    };

    [[nodiscard]] std::int64_t nowSeconds() const;
    void checkThread() const;

    [[nodiscard]] std::vector<QByteArray> abandonedKeys() const { return abandonedKeys(shared_); }
    [[nodiscard]] std::optional<Entry> readShared() const { return readShared(shared_); }
    [[nodiscard]] std::optional<Entry> readLocal() const { return readLocal(local_); }
    [[nodiscard]] static std::vector<QByteArray> abandonedKeys(const SharedStore& shared);
    [[nodiscard]] static std::optional<Entry> readShared(const SharedStore& shared);
    [[nodiscard]] static std::optional<Entry> readLocal(const SecretStore& local);
    [[nodiscard]] static std::optional<Moved> decodeMove(const std::optional<QByteArray>& bytes);
    [[nodiscard]] Stored storedEntriesForRefresh(Reading reading);
    [[nodiscard]] Stored storedEntries() const;
    [[nodiscard]] Stored storedEntriesForRefresh();
    Change settle(Stored stored, const PersonCard::Device& device, const QString& name, bool rename);
    Change reconcile(std::optional<Entry> shared, std::optional<Entry> local, const PersonCard::Device& device,
                     const QString& name, bool rename);
    /// Whether `a` holds the better own card of the two: one that is there, then the higher sequence,
    /// then the later time, then the lower bytes.
    [[nodiscard]] static bool prefersFirst(const Entry& a, const Entry& b);
    Change refreshOwnCard(const Entry& base, const Entry* shared, const Entry* local, const PersonCard::Device& device,
                          const QString& name, bool rename, std::int64_t now, bool publish);
    void recordMove(const PersonIdentity& from, const Key32& to, std::int64_t now);
    void clearLocalRecords();
    void adopt(Entry entry);

    void setIdentity(std::optional<PersonIdentity> identity);
    void setCard(std::optional<PersonCard> card);
    void setOwn(std::optional<OwnPerson> own);
    void setLastDevice(std::optional<PersonCard::Device> device);
    void notify() const;

    SharedStore& shared_;
    SecretStore& local_;
    Role role_;
    const Clock& clock_;
    std::thread::id thread_;

    std::optional<PersonIdentity> identity_;
    std::optional<PersonCard> card_;
    std::optional<OwnPerson> own_;
    std::optional<PersonCard::Device> lastDevice_;
    /// The stored move note, kept with every reading and write, so that a card presented with it never
    /// waits for the secret store.
    std::optional<Moved> moved_;
    std::optional<CardEdit> edit_;
    std::optional<Naming> naming_;
    std::vector<std::function<void()>> observers_;
};

} // namespace plivok
