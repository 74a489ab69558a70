#pragma once

#include "app/hub/ArrivalClipboard.h"
#include "app/hub/DeviceBook.h"
#include "app/hub/Inbox.h"
#include "app/hub/IncomingNow.h"
#include "app/hub/IncomingTransfers.h"
#include "app/hub/ListenerLife.h"
#include "app/hub/MacInvite.h"
#include "app/hub/PairedDevices.h"
#include "app/hub/PairingDesk.h"
#include "app/hub/RequestRouter.h"
#include "app/hub/RequestTrust.h"
#include "app/hub/SessionBook.h"
#include "app/hub/SessionControl.h"
#include "app/hub/StationPorts.h"
#include "app/hub/SystemActions.h"
#include "base/Clock.h"
#include "base/Listeners.h"
#include "base/Task.h"
#include "kit/link/PairingLink.h"
#include "kit/link/PlivListener.h"
#include "kit/link/ReceiveProgress.h"
#include "kit/link/TransferStats.h"
#include "kit/model/ItemHeader.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace plivok {

class SecretStore;
class Settings;
class SharedStore;

/// The hub of what arrives: the inbox, the paired phones, this computer's invitation and the local
/// listener's life. Both roads, the local link and the relay, land through its one placing step. It is
/// a front over collaborators with one job each (the inbox, the filer, the device list, the trust in
/// requests and their routing, the clipboard, the transfers under way). Main thread; the listener's
/// callbacks reach it only through the main thread.
class Station {
public:
    using Status = ListenerLife::Status;
    enum class Tab { sent, sessions };

    /// Where things go; the Station makes the folders it needs when it needs them.
    struct Folders {
        std::filesystem::path downloads;
        /// This program's own data folder: "inbox.json", "Odebrane".
        std::filesystem::path support;
        /// Private scratch space: the listener's staging folder "Rzuty" lives in it.
        std::filesystem::path work;
    };

    struct Parts {
        Settings& settings;
        /// The pairing keys.
        SecretStore& keys;
        /// The store the owner's devices share: this computer's invitation lives there.
        SharedStore& shared;
        /// Main-thread time and timers.
        Clock& clock;
        /// Time for the listeners' own thread.
        Clock& linkClock;
        Folders folders;
        QString macName;
        bool hasBattery = false;
        /// Advertise the listener on the local network.
        bool advertise = true;
        /// Accept connections over loopback only.
        bool loopbackOnly = false;
        Clipboard* clipboard = nullptr;
        Confirmations* confirmations = nullptr;
        Revealer* revealer = nullptr;
        /// Where the pairing keys are asked; null gives the Station a worker of its own. It must outlive
        /// the Station.
        KeyringWorker* keyring = nullptr;
    };

    explicit Station(Parts parts);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // ---- What plugs in later. Each may stay absent; the Station then answers that it is not there.
    // Whatever is plugged in must outlive the Station.
    void setRelay(RelaySide* relay);
    void setCapsules(CapsuleKeeper* capsules);
    void setPhoneRequests(PhoneRequests* requests) { phoneRequests_ = requests; }
    void setAgents(AgentSessions* agents);
    [[nodiscard]] AgentSessions* agentSessions() const { return agents_; }
    void setDesktop(DesktopHandlers* desktop);
    void setLoginStart(LoginStart* login) { actions_.setLoginStart(login); }
    void setCardExchange(CardExchangeSide* exchange) { exchange_ = exchange; }

    /// The placing step for relay parcels, for the relay side. Fails, so that the parcel stays on the
    /// relay, when the Station is gone or nothing of the parcel could be stored.
    [[nodiscard]] RelaySide::Place placer();

    // ---- Listener
    /// Replaces the listener by a new one with the keys of the paired devices and the invitation. With
    /// `restart` the old listener's connections finish their work; without, they are closed.
    void start(bool restart);
    [[nodiscard]] Status status() const { return life_.status(); }
    [[nodiscard]] const QString& statusText() const { return life_.statusText(); }
    [[nodiscard]] bool isAdvertised() const { return life_.isAdvertised(); }
    /// The port of the current listener once it is ready.
    [[nodiscard]] std::optional<std::uint16_t> port() const { return life_.port(); }
    /// Connections open on the current listener and on those it replaced.
    [[nodiscard]] std::size_t openConnections() const { return life_.openConnections(); }

    // ---- Identity
    [[nodiscard]] const QString& macID() const { return macID_; }
    [[nodiscard]] const QString& macName() const { return macName_; }
    [[nodiscard]] const std::optional<MacInvite>& invite() const { return pairing_.invite(); }

    // ---- Arrivals
    [[nodiscard]] const std::vector<Arrival>& inbox() const { return inbox_.items(); }
    [[nodiscard]] const std::vector<QUuid>& inClipboard() const { return clipboard_.ids(); }
    /// After the owner copied something of the inbox himself: the ids now on the clipboard.
    void setInClipboard(std::vector<QUuid> ids);
    [[nodiscard]] bool hasReceived() const { return hasReceived_; }
    /// Remembers for good that something came, also when it was a coding session.
    void markReceived();
    [[nodiscard]] bool copiesOnArrival() const { return copiesOnArrival_; }
    void setCopiesOnArrival(bool copies);
    void forgetArrival(const QUuid& id);
    /// Brings the menu up on a screen, with the people list brought up to date first.
    void reveal(Revealer::Screen screen);
    [[nodiscard]] Tab tab() const { return tab_; }
    void setTab(Tab tab);
    [[nodiscard]] const std::optional<IncomingNow>& incoming() const { return incoming_; }
    void updateIncoming();

    /// Lands a relay parcel: a capsule from one of the owner's devices goes to the capsule keeper,
    /// answers to this computer's request to the phone are settled, the rest lands in Downloads (else
    /// "Odebrane"). Throws when nothing could be stored.
    Task<void> place(ReceivedParcel parcel, ParcelFrom from, QString label, std::optional<WallTime> resumed);
    void deliverDueCapsules(std::vector<std::pair<ItemHeader, std::filesystem::path>> items);

    // ---- Coding sessions
    [[nodiscard]] const std::vector<PlivSession>& sessions() const { return sessions_.list(); }
    [[nodiscard]] const std::map<QString, SessionState>& sessionStates() const { return sessions_.states(); }
    /// Where the agent integration keeps and changes what it learns of the sessions.
    [[nodiscard]] SessionBook& sessionBook() { return sessions_; }
    [[nodiscard]] SessionRowState rowState(const PlivSession& session) const { return sessions_.rowState(session); }
    [[nodiscard]] int workingSessionCount() const { return sessions_.workingCount(); }
    void openSession(const PlivSession& session) { sessionControl_.open(session); }
    /// Takes the session off the list; its run, if any, is left alone.
    void forgetSession(const PlivSession& session) { sessions_.forget(session.backgroundID); }
    void startSessionMonitor(bool restart) { sessionControl_.startMonitor(restart); }
    [[nodiscard]] SessionControl& sessionControl() { return sessionControl_; }
    [[nodiscard]] bool isMenuOpen() const { return menuOpen_; }
    /// The status bar says so while the menu is shown; opening it renews the session watch.
    void setMenuOpen(bool open);
    /// Another application came to the front: while a session is live the watch looks again at once,
    /// so that a hand-off to the desktop app waits for no back-off step.
    void noteAppActivated();

    // ---- Small desktop actions
    [[nodiscard]] SystemActions& systemActions() { return actions_; }
    void openSessionLink(const PlivSession& session) { actions_.openSessionLink(session); }

    // ---- Links
    /// A card link asks the owner whether to add its person; any other link is left alone.
    void open(const QString& link);

    // ---- Requests from phones
    /// Every request gets a reply; refusals carry `error`. `caller` is the identity of the key the
    /// request's connection was opened with.
    Task<PlivResponse> handle(PlivRequest request, std::vector<std::filesystem::path> attachments, QByteArray caller);

    // ---- Devices and pairing codes
    [[nodiscard]] const std::vector<PairedDevice>& devices() const { return devices_.list(); }
    [[nodiscard]] const std::optional<PairedDevice>& pendingDevice() const { return devices_.pending(); }
    [[nodiscard]] std::vector<PairedDevice> confirmedDevices() const { return devices_.confirmed(); }
    [[nodiscard]] std::vector<DeviceCard> confirmedCards() const { return devices_.confirmedCards(); }
    /// The standing code for the first phone; nothing until the listener's first start has read the
    /// keys, or while the key cannot be had.
    [[nodiscard]] std::optional<PairingLink> legacyPairingLink() const { return pairing_.legacyLink(); }
    [[nodiscard]] std::optional<PairingLink> pairingLink(const PairedDevice& device) const
    {
        return pairing_.link(device);
    }
    /// Puts the link (the legacy one when none is given) on the clipboard, concealed.
    void copyLink(std::optional<PairingLink> link);
    /// Makes a code for a further device, valid ten minutes; the same one while it is valid. The code
    /// is there (pendingDevice(), `changed`) once its key is stored.
    void beginPairing() { pairing_.begin(); }
    void cancelPendingDevice() { pairing_.cancel(); }
    /// After the owner confirms. False when the key could not be changed: then nothing changed.
    Task<bool> unpair(PairedDevice device) { return pairing_.unpair(std::move(device)); }
    Task<bool> renewLegacyCode() { return pairing_.renewLegacyCode(); }

    // ---- Hooks for the desktop
    std::function<void(const Arrival&)> onArrival;
    struct Notice {
        Arrival first;
        int count = 0;
        QString sender;
        bool inClipboard = false;
    };
    std::function<void(const Notice&)> onParcel;
    /// What the relay side tells of parcels from people the owner knows: one that was damaged, and the
    /// headline of one that could not be received yet.
    std::function<void()> onParcelDamaged;
    std::function<void(const QString&)> onParcelStuck;
    std::function<void(const ReceiveShortfall&)> onNoSpace;
    /// A coding session started from the phone, and the reason when one did not start.
    std::function<void(const PlivSession&)> onSession;
    std::function<void(const QString&)> onSessionFailed;
    /// The menu, the status bar and the first run each listen to these two.
    Listeners<const std::optional<IncomingNow>&> onIncomingChange;
    /// After a change of the devices, the pending device, the listener's state or the inbox.
    Listeners<> changed;

    /// The log line of one finished connection.
    static void logTransfer(const TransferStats& stats);

private:
    /// What the listener's callbacks need of the Station, copied onto the listener's thread.
    struct LinkSide {
        std::weak_ptr<Station*> station;
        QObject* home = nullptr;
        std::filesystem::path downloads;
        std::filesystem::path fallback;
        std::shared_ptr<QThreadPool> filing;
    };

    void add(const Arrival& arrival, std::optional<BatchPosition> position, bool copy, bool announce);
    /// add(), for an arrival that may already be in the inbox.
    void land(const Arrival& arrival, std::optional<BatchPosition> position, bool copy, bool announce, bool inInbox);
    /// Lands a text from a phone once the inbox holding it is on disk; false, and nothing of it stays,
    /// when it cannot be saved.
    Task<bool> keepText(ReceivedItem item);
    /// The listener's receive callback: on the listener's thread, waiting elsewhere.
    static Task<std::optional<std::filesystem::path>> receive(LinkSide side, ReceivedItem item);
    void sweepStaging();
    void notify();
    /// Writes a switch the owner made. One that cannot be written holds for this run, and the owner is
    /// told that it will not survive a restart: once, until a write holds again.
    void saveSwitch(const std::function<void()>& write);
    /// Reads the pairing keys and the invitation off the main thread, then starts the listener.
    Task<void> loadKeysAndListen(std::uint64_t generation);
    [[nodiscard]] PlivListener::Setup listenerSetup(std::vector<DeviceKey> keys);
    [[nodiscard]] std::filesystem::path staging() const { return folders_.work / "Rzuty"; }
    [[nodiscard]] std::filesystem::path fallback() const { return folders_.support / "Odebrane"; }

    Settings& settings_;
    Clock& clock_;
    Folders folders_;
    QString macName_;
    bool hasBattery_;
    bool loopbackOnly_;
    Confirmations* confirmations_;
    Revealer* revealer_;
    RelaySide* relay_ = nullptr;
    CapsuleKeeper* capsules_ = nullptr;
    PhoneRequests* phoneRequests_ = nullptr;
    AgentSessions* agents_ = nullptr;
    CardExchangeSide* exchange_ = nullptr;

    DeviceBook book_;
    PairedDevices devices_;
    QString macID_;
    PairingDesk pairing_;
    ListenerLife life_;
    RequestTrust trust_;
    RequestRouter router_;
    Inbox inbox_;
    SessionBook sessions_;
    SessionControl sessionControl_;
    SystemActions actions_;
    bool menuOpen_ = false;

    bool hasReceived_ = false;
    bool copiesOnArrival_ = true;
    bool switchUnsaved_ = false;
    Tab tab_ = Tab::sent;
    ArrivalClipboard clipboard_;
    IncomingTransfers transfers_;
    std::optional<IncomingNow> incoming_;

    QObject* home_;
    /// Where received files are moved into place, a copy onto another disk among them, away from the
    /// listener's thread. Shared with the listeners, which may outlive the Station by a moment.
    std::shared_ptr<QThreadPool> filing_ = std::make_shared<QThreadPool>();
    /// What the listener's callbacks hold: empty once the Station is gone.
    std::shared_ptr<Station*> self_;
    Scope scope_;
};

} // namespace plivok
