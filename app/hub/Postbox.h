#pragma once

#include "app/hub/AgentBook.h"
#include "app/hub/IncomingNow.h"
#include "app/hub/OwnerSync.h"
#include "app/hub/ParcelIntake.h"
#include "app/hub/RelaySession.h"
#include "app/hub/StationPorts.h"
#include "app/hub/UploadWatch.h"
#include "base/Await.h"
#include "base/Clock.h"
#include "base/Listeners.h"
#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/model/RelayAccount.h"
#include "kit/parcels/IncomingParcel.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/people/CardOutcome.h"
#include "kit/relay/BoxKeys.h"
#include "kit/relay/DirectUploader.h"
#include "platform/KeyringWorker.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace plivok {

class HttpClient;
class SecretStore;
class Settings;
class SharedStore;
class Power;

/// The hub of the relay road: this computer's device key, its relay account and mailbox, the parcel
/// receiver and sender, the owner's person, @name, people and agents. It never makes an account or a
/// person of its own: a phone hands both over, and until then it waits. Every parcel reaches the
/// Station's placing step once; one that cannot be placed stays on the relay. A front over the mailbox
/// session, the owner's shared world and the parcel intake. Main thread.
class Postbox final : public RelaySide {
public:
    static constexpr Duration retryDelay = std::chrono::seconds{60};
    static constexpr Duration mintPause = std::chrono::seconds{600};
    static constexpr Duration damagePause = std::chrono::seconds{600};

    struct Parts {
        Settings& settings;
        /// This computer's own secrets: "identity", "relay.account", "box".
        SecretStore& secrets;
        /// The store the owner's devices share: the person, the people, the agents.
        SharedStore& shared;
        HttpClient& http;
        Clock& clock;
        /// The program's data folder: "people.json".
        std::filesystem::path support;
        /// Private scratch space: "Incoming" and "Outgoing" live in it and are emptied at creation.
        std::filesystem::path work;
        QString macName;
        /// Tells of wakes from sleep; may be null.
        Power* power = nullptr;
        /// Cleans files before they leave; without one, cleaned sends fail.
        ParcelSender::Sanitizer sanitizer;
        /// May be null: then there are no agents.
        AgentBook* agents = nullptr;
        /// Where the keychain is asked; null gives the Postbox a worker of its own. It must outlive the
        /// Postbox.
        KeyringWorker* keyring = nullptr;
    };

    /// The fields whose changes are announced.
    enum class Field {
        receiving,
        uploads,
        incoming,
        identity,
        account,
        keys,
        sender,
        store,
        agents,
        accountRejected,
    };

    explicit Postbox(Parts parts);
    ~Postbox() override;
    Postbox(const Postbox&) = delete;
    Postbox& operator=(const Postbox&) = delete;

    // ---- Start
    /// Loads or makes the device key, reads the account and, with one, the mailbox keys, then connects.
    /// A keychain that cannot answer is tried again a minute later. Returns at once: the keychain is
    /// asked on its own thread, and a later start overrules what an earlier one has not yet applied.
    void start();
    /// After a wake: lists again when receiving, else starts afresh.
    void wake();
    [[nodiscard]] bool keychainReady() const { return keychainReady_; }
    /// keychainReady() once the keychain has answered the first start, which may not have come yet.
    Task<bool> keychainAnswer();

    // ---- State
    [[nodiscard]] bool receiving() const { return session_.receiving(); }
    [[nodiscard]] const std::optional<RelayAccount>& account() const { return account_; }
    [[nodiscard]] const std::optional<BoxKeys>& keys() const { return keys_; }
    [[nodiscard]] bool accountRejected() const { return accountRejected_; }
    [[nodiscard]] ParcelSender* sender() const { return sender_.get(); }
    [[nodiscard]] const IncomingParcels& incoming() const { return incoming_; }
    [[nodiscard]] const std::map<QString, double>& uploadProgress() const { return uploads_.progress(); }
    [[nodiscard]] const std::map<QString, QString>& uploadFailures() const { return uploads_.failures(); }
    [[nodiscard]] PeopleStore& store() { return owner_.store(); }
    [[nodiscard]] bool storeIsShared() const { return owner_.storeIsShared(); }
    [[nodiscard]] PersonKeeper& person() { return owner_.person(); }
    [[nodiscard]] NameKeeper* names() { return owner_.names(); }
    [[nodiscard]] const std::vector<AgentEntry>& agents() const { return owner_.agents(); }
    [[nodiscard]] std::int64_t connection() const { return session_.generation(); }
    [[nodiscard]] const DeliveredShares& delivered() const { return intake_.delivered(); }
    /// This computer's card; it names the mailbox only with a usable account and keys.
    [[nodiscard]] std::optional<DeviceCard> deviceCard() const;
    /// The account senders may use: none while it is refused.
    [[nodiscard]] std::optional<RelayAccount> activeAccount() const;
    /// Ends the bookkeeping of an upload; later reports of it change nothing.
    void settleUpload(const QString& id) { uploads_.settle(id); }

    // ---- Account
    /// Stores an account a phone handed over and connects with it; the reply for the phone. The
    /// keychain is written on its own thread meanwhile.
    Task<PlivResponse> saveAccount(std::optional<RelayAccount> account);
    /// The relay refused the token: stop receiving and ask the phones for a new account.
    void rejectAccount();

    // ---- Owner
    Task<void> maintainNames();
    void disconnect(const AgentEntry& agent) { owner_.disconnect(agent); }
    [[nodiscard]] bool agentBoxGone(const QString& id) const { return owner_.agentBoxGone(id); }

    // ---- Parcels
    /// Hands a finished parcel over to the placing step once. Throws PostboxError or the step's error.
    Task<void> deliver(ReceivedParcel parcel) { return intake_.deliver(std::move(parcel)); }
    [[nodiscard]] std::optional<ParcelFrom> lookUpSender(const QByteArray& key) const;
    [[nodiscard]] static QString sourceLabel(const ParcelFrom& from) { return ParcelIntake::label(from); }
    /// A card that came by parcel: the owner's own cards change nothing, any other goes to the people.
    void cardArrived(const DeviceCard& card, const std::optional<QString>& via);

    /// For the receivers this Postbox makes.
    void setReceiverTiming(Timing timing) { session_.receiverTiming = timing; }

    // ---- Hooks
    /// What became of a card that came by parcel.
    Listeners<const CardOutcome&> onCard;
    std::function<void(const QString&)> onUploadFailure;
    /// The relay confirmed the mailbox.
    Listeners<> onBoxReady;
    /// People the owner's other devices removed.
    Listeners<const std::vector<Person>&> onPeopleRemoved;
    Listeners<Field> changed;

    // ---- RelaySide
    [[nodiscard]] const DeviceIdentity* identity() const override { return identity_ ? &*identity_ : nullptr; }
    [[nodiscard]] std::optional<DeviceCard> cardForPhones() const override;
    [[nodiscard]] bool wantsAccount() const override;
    Task<std::optional<RelayAccount>> mintAccount(QString deviceID, DeviceKind kind) override;
    Task<PlivResponse> adopt(std::optional<RelayAccount> account) override { return saveAccount(std::move(account)); }
    Task<std::optional<SignedPersonCard>> adoptPerson(std::optional<QByteArray> person,
                                                      std::optional<QByteArray> personKey,
                                                      std::optional<SignedPersonCard> personCard) override;
    Task<std::optional<SignedPersonCard>> adoptName(std::optional<NameGift> gift,
                                                    std::optional<QByteArray> provenKey) override;
    Task<std::optional<bool>> waitingForIdentity() override;
    [[nodiscard]] std::vector<QByteArray> trustedNameKeys() const override { return owner_.trustedKeys(); }
    [[nodiscard]] std::optional<IncomingNow> incomingRow() const override;
    void reloadPeople() override;
    void attach(StationCalls calls) override;

private:
    /// What one start read from the keychain, as far as it got.
    struct KeychainRead;

    [[nodiscard]] static std::optional<RelayAccount> loadAccount(const SecretStore& secrets);
    [[nodiscard]] static KeychainRead readKeychain(SecretStore& secrets);
    Task<void> load(std::uint64_t run);
    void makeSender(const DeviceIdentity& identity);
    void connect();
    void scheduleRetry();
    void noteOwnDevice(bool announce);
    void boxReady();
    void clearIncoming();
    void noteProblem(const QString& text, std::int64_t generation);
    void noteIncoming(const IncomingParcelEvent& event, std::int64_t generation);
    void announce(Field field);
    [[nodiscard]] std::vector<DeviceCard> ownCards() const;
    [[nodiscard]] ParcelReceiver::Hooks receiverHooks(std::int64_t generation);
    Task<std::optional<RelayAccount>> mint(QString deviceID, DeviceKind kind, RelayAccount with);

    SecretStore& secrets_;
    std::unique_ptr<KeyringWorker> ownKeyring_;
    KeyringWorker& keyring_;
    HttpClient& http_;
    Clock& clock_;
    QString macName_;
    std::filesystem::path staging_;
    std::filesystem::path outbox_;
    Power* power_;
    ParcelSender::Sanitizer sanitizer_;

    bool keychainReady_ = false;
    /// The keychain answered a start, and who waited for that.
    bool keychainAnswered_ = false;
    std::vector<Completion<void>> awaitingKeychain_;
    /// Counts the starts: only the latest applies what it read.
    std::uint64_t starts_ = 0;
    std::optional<DeviceIdentity> identity_;
    std::optional<RelayAccount> account_;
    std::optional<BoxKeys> keys_;
    bool accountRejected_ = false;
    UploadWatch uploads_;
    std::unique_ptr<DirectUploader> uploader_;
    std::unique_ptr<ParcelSender> sender_;
    IncomingParcels incoming_;
    std::map<QString, WallTime> minted_;
    std::optional<WallTime> lastDamage_;
    std::unique_ptr<QObject> wakeWatch_;
    std::function<std::vector<DeviceCard>()> ownCards_;
    std::function<void()> incomingChanged_;
    std::function<void()> damaged_;
    std::function<void(const QString&)> stuck_;
    TaskRef retry_;

    OwnerSync owner_;
    ParcelIntake intake_;
    RelaySession session_;
    /// What the receiver's and the sleep watch's calls hold: empty once the Postbox is gone.
    std::shared_ptr<Postbox*> self_;
    Scope scope_;
};

} // namespace plivok
