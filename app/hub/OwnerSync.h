#pragma once

#include "app/hub/AgentBook.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/SenderTrust.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/model/NameGift.h"
#include "kit/ownid/NameDirectory.h"
#include "kit/ownid/NameKeeper.h"
#include "kit/ownid/PersonKeeper.h"
#include "kit/people/CardOutcome.h"
#include "kit/people/PeopleStore.h"
#include "platform/KeyringWorker.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

class HttpClient;
class SecretStore;
class SharedStore;

/// The owner's world as this computer shares it with the owner's other devices: the person identity it
/// receives from a phone, the @name, the people list bound to the shared store exactly while the shared
/// identity can be used, and the paired agents. Nothing here makes an identity. Main thread.
class OwnerSync {
public:
    struct Parts {
        SharedStore& shared;
        SecretStore& secrets;
        Clock& clock;
        HttpClient& http;
        std::filesystem::path peopleFile;
        /// The service's public address for the @name directory; without it there is no @name keeper.
        std::optional<UrlText> nameServer;
        std::vector<QByteArray> trustedKeys;
        QString macName;
        /// May be null: then there are no agents.
        AgentBook* agents = nullptr;
        /// Where the stores are read; null gives this part a worker of its own. It must outlive this.
        KeyringWorker* keyring = nullptr;
    };

    /// What the relay side tells this part at the moment it asks.
    struct Relay {
        std::optional<DeviceCard> card;
        const DeviceIdentity* identity = nullptr;
        std::optional<BoxKeys> keys;
        std::optional<RelayAccount> account;
        CardSender* sender = nullptr;
    };

    struct Hooks {
        /// The mailbox or the owner's own card changed.
        std::function<void()> boxReady;
        std::function<void(std::vector<Person>)> peopleRemoved;
        /// The people store was replaced, or its list changed.
        std::function<void()> storeChanged;
        /// The list of agents changed.
        std::function<void()> agentsChanged;
        std::function<Relay()> relay;
    };

    OwnerSync(Parts parts, Hooks hooks);
    ~OwnerSync();
    OwnerSync(const OwnerSync&) = delete;
    OwnerSync& operator=(const OwnerSync&) = delete;

    [[nodiscard]] PersonKeeper& person() { return person_; }
    [[nodiscard]] const PersonKeeper& person() const { return person_; }
    [[nodiscard]] NameKeeper* names() { return names_.get(); }
    [[nodiscard]] PeopleStore& store() { return *store_; }
    [[nodiscard]] const PeopleStore& store() const { return *store_; }
    [[nodiscard]] bool storeIsShared() const { return storeIsShared_; }
    [[nodiscard]] const std::vector<AgentEntry>& agents() const { return agents_; }
    [[nodiscard]] const std::vector<QByteArray>& trustedKeys() const { return trustedKeys_; }
    [[nodiscard]] bool agentSyncing() const { return syncing_; }

    /// Tells the person keeper about this computer's own card, then rebinds the people list if needed.
    /// The stores are read on the keyring's thread first.
    void noteOwnDevice(bool announce, const std::optional<DeviceCard>& card);
    /// Binds the people list to the shared store exactly while the shared identity can be used. Asks
    /// the stores on the keyring's thread and rebinds later; a later call overrules an earlier one.
    void refreshStore();
    /// Takes in what the owner's other devices changed; the stores are read on the keyring's thread.
    void reloadPeople();
    /// The owner's card when the identity handed over by a phone was taken now. The stores are asked
    /// and written on the keyring's thread; the keeper here then takes up what they hold.
    Task<std::optional<SignedPersonCard>> takePerson(std::optional<QByteArray> person,
                                                     std::optional<QByteArray> personKey,
                                                     std::optional<SignedPersonCard> card);
    /// Whether the owner's identity is still awaited, asked of the stores on the keyring's thread.
    Task<bool> waitingForIdentity();
    /// The owner's card when the @name handed over was taken now for `proven`; taken on the keyring's
    /// thread, as the identity is.
    Task<std::optional<SignedPersonCard>> takeName(std::optional<NameGift> gift, std::optional<QByteArray> proven);
    Task<void> maintainNames(std::optional<BoxKeys> keys, std::optional<UrlText> server);

    void syncAgents();
    void disconnect(const AgentEntry& agent);
    [[nodiscard]] bool agentBoxGone(const QString& id) const;

    /// How far to trust a sender; an agent another device removed is noticed here, the book read on the
    /// keyring's thread.
    Task<SenderTrust> trust(Key32 key, std::vector<DeviceCard> ownCards);
    /// Takes a card that came by parcel into the people list.
    CardOutcome takeCard(const DeviceCard& card, const std::optional<QString>& via);

private:
    Task<void> note(bool announce, DeviceCard card);
    /// Brings the keeper up to date with the stores: a keeper of its own on the keyring's thread reads
    /// them and writes what that changes, and the keeper here takes up what that one holds after.
    Task<PersonKeeper::Change> settle(PersonCard::Device device);
    /// What the keeper on the keyring's thread changed and holds after, or the failure it met instead.
    /// It holds something whenever it read the stores, even when the step after failed.
    struct Settled {
        PersonKeeper::Change change = PersonKeeper::Change::none;
        std::optional<PersonKeeper::Held> held;
        std::exception_ptr failure;
    };
    /// On the keyring's thread: a keeper brought up to date with the stores, and then `step` on it.
    [[nodiscard]] static Settled settled(SharedStore& shared, SecretStore& local, const Clock& clock,
                                         const PersonCard::Device& device, const QString& name,
                                         const NameKeeper::Step& step = {});
    /// The name keeper's steps over the stores, on the keyring's thread, in its one order with every other
    /// write of the owner's entries; the keeper here takes up what the keeper there holds after.
    Task<void> onStores(NameKeeper::Step step);
    /// Which binding the shared identity allows, and the stores read for it when it is not the one in use.
    struct Binding {
        /// What the reading needs, none of it owned by this part, which may go meanwhile.
        struct Stores {
            SharedStore* shared;
            SecretStore* secrets;
            Clock* clock;
            std::filesystem::path file;
        };
        bool shared = false;
        std::optional<PeopleStore::Opening> opening;
        /// On the keyring's thread; the stores for a store of the binding found unless it is `bound`.
        [[nodiscard]] static Binding read(const Stores& stores, std::optional<bool> bound);
    };
    [[nodiscard]] Binding::Stores stores() const;
    /// Reads the stores on the keyring's thread and puts the first real store in place of the waiting one.
    Task<void> open();
    Task<void> rebind(std::uint64_t run);
    void rebindTo(bool shared, PeopleStore::Opening opening);
    Task<void> reload();
    /// Forgets long-removed agents and reads the list on the keyring's thread, then takes it up here.
    Task<void> reloadAgents();
    /// The list read, or removed from, on the keyring's thread: taken up, and the agents told.
    void takeAgents(std::vector<AgentEntry> list);
    Task<void> exchange(AgentBook::Exchange with);
    /// A store for the binding; in place of `previous`, when given, which writes nothing after it.
    [[nodiscard]] std::unique_ptr<PeopleStore> makeStore(bool shared, PeopleStore::Opening opening,
                                                         PeopleStore* previous = nullptr);
    /// The store with this part listening to its changes and write problems.
    [[nodiscard]] std::unique_ptr<PeopleStore> watched(std::unique_ptr<PeopleStore> store);

    SharedStore& shared_;
    SecretStore& secrets_;
    Clock& clock_;
    std::filesystem::path peopleFile_;
    std::vector<QByteArray> trustedKeys_;
    QString macName_;
    AgentBook* book_;
    std::unique_ptr<KeyringWorker> ownKeyring_;
    KeyringWorker& keyring_;
    Hooks hooks_;

    PersonKeeper person_;
    std::unique_ptr<NameDirectory> directory_;
    std::unique_ptr<NameKeeper> names_;
    /// This computer's entry as last noted: what is written on the keyring's thread after a note is made
    /// for it, not for an older one that the keeper here holds until that note has been taken up.
    std::optional<PersonCard::Device> noted_;
    bool storeIsShared_ = false;
    /// Counts the rebinding checks: only the latest applies what it found.
    std::uint64_t rebinds_ = 0;
    /// Counts the rebindings themselves: a reading made for the store before is of no use to the next.
    std::uint64_t swaps_ = 0;
    /// Counts what the person keeper told of changes: a reading from before one is read again.
    std::uint64_t personChanges_ = 0;
    std::unique_ptr<PeopleStore> store_;
    std::vector<AgentEntry> agents_;
    /// A rebinding came while the first store was still being read: it is checked again after.
    bool rebindWhenOpen_ = false;
    bool syncing_ = false;
    bool syncAgain_ = false;
    Scope scope_;
};

} // namespace plivok
