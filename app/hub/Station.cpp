/*
 * Takes in what phones send over the local listener and what the relay delivers, and lands it in
 * the download folder or the fallback folder, the inbox and the clipboard. start() opens a new
 * generation, reads the pairing keys in a coroutine and then hands the listener a setup full of
 * callbacks. A received file is moved into place on a worker pool and then posted to the main
 * thread, while relay parcels come in through placer() and place(); both end in add() and land(),
 * which change the shared state. Callbacks that may run late hold a weak handle to self_, and do
 * nothing or report failure once it has expired. Changes of state reach the interface through
 * notify() and the hooks.
 */
#include "app/hub/Station.h"

#include "app/hub/ArrivalFiler.h"
#include "app/hub/Hop.h"
#include "app/hub/TransferLog.h"
#include "base/Await.h"
#include "base/CrossThread.h"
#include "base/Log.h"
#include "base/PrivateFile.h"
#include "base/Strings.h"
#include "base/UrlText.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivError.h"
#include "kit/link/PlivService.h"
#include "platform/Keychain.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "platform/TxtRecord.h"

#include <set>

namespace plivok {

namespace {

constexpr Log syncLog{"sync"};

// The limit, inclusive, for two separate values in place(): how far a parcel's sending time lies
// from now, and the age the parcel itself carries.
constexpr double freshSeconds = 120;

QString closingText()
{
    return tx("Plivok się zamyka");
}

// This computer's identifier: the stored one when it is well formed, else a new one, stored.
QString readMacID(Settings& settings)
{
    // A stored value that is malformed counts as missing and is replaced below.
    if (const auto stored = settings.text(u"macID"); stored && Pairing::isValidID(*stored))
        return *stored;
    auto made = Pairing::newID();
    try {
        // A failed write is swallowed: the new identifier then holds for this run only, and the
        // next start, finding none stored, makes another.
        settings.setText(u"macID", made);
    } catch (const std::exception&) {
    }
    return made;
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here. Several
// depend on it: book_ comes before devices_, macID_ before pairing_ and router_, and folders_
// before inbox_ and actions_. Keep these declarations in order when adding a member.
Station::Station(Parts parts)
    : settings_(parts.settings),
      clock_(parts.clock),
      folders_(std::move(parts.folders)),
      macName_(parts.macName.isEmpty() ? QStringLiteral("Mac") : parts.macName),
      hasBattery_(parts.hasBattery),
      loopbackOnly_(parts.loopbackOnly),
      confirmations_(parts.confirmations),
      revealer_(parts.revealer),
      book_(parts.settings, parts.keys, parts.clock),
      devices_(book_, parts.clock),
      macID_(readMacID(parts.settings)),
      pairing_({devices_, parts.keys, parts.shared, parts.clock, macID_, macName_, parts.confirmations, parts.keyring}),
      life_({parts.clock, parts.linkClock, parts.advertise}),
      trust_(devices_, parts.clock, [this](QStringView id) { return pairing_.key(id); }),
      router_({trust_, devices_, pairing_, parts.clock, macID_, macName_}),
      inbox_(folders_.support / "inbox.json", parts.settings),
      sessions_(parts.settings, parts.clock),
      sessionControl_(sessions_),
      actions_(folders_.downloads),
      clipboard_(parts.clipboard, parts.clock),
      transfers_(parts.clock),
      home_(detail::homeOf(QThread::currentThread())),
      self_(std::make_shared<Station*>(this))
{
    filing_->setMaxThreadCount(8); // a long copy for one phone leaves a worker for each of several others
    // A copy or a save that a kill cut short left its hidden file; nothing of ours writes here yet.
    for (const auto& folder : {folders_.downloads, folders_.downloads / "Plivok", folders_.support, fallback()})
        PrivateFile::sweepTemporaries(folder);
    inbox_.load();
    inbox_.changed = [this] { notify(); };
    // Must follow inbox_.load(): the sweep spares only what the inbox points at, so with an inbox
    // not yet loaded it would delete staged files that are still listed.
    sweepStaging();
    sessions_.load();
    sessions_.changed = [this] { notify(); };
    sessionControl_.setConfirmations(confirmations_);
    actions_.setConfirmations(confirmations_);
    // A missing or unknown stored value gives the tab for received items.
    tab_ = settings_.text(u"tab") == u"sessions" ? Tab::sessions : Tab::sent;
    // The stored flag is one of three proofs: an inbox or a session list with something in it
    // counts too, even if the flag was never written. Both lists must therefore be loaded before
    // this line, and devices_.load() below needs the result.
    hasReceived_ = settings_.boolean(u"hasReceived").value_or(false) || !inbox_.empty() || !sessions_.list().empty();
    devices_.load(hasReceived_);
    devices_.changed = [this] { notify(); };
    copiesOnArrival_ = settings_.boolean(u"copiesOnArrival").value_or(true);
    life_.changed = [this] { notify(); };
    life_.restartDue = [this] { start(false); };
    pairing_.restart = [this](bool keepConnections) {
        if (!keepConnections)
            life_.cutEverything(); // also what earlier listeners kept: a removed phone is cut off now
        start(keepConnections);
    };
    router_.restart = [this] { start(true); };
    transfers_.changed = [this] { updateIncoming(); };
    // The hook is looked up when an arrival is announced, not here, so the desktop may set
    // onArrival after construction.
    transfers_.announced = [this](const Arrival& arrival) {
        if (onArrival)
            onArrival(arrival);
    };
    transfers_.noSpace = [this](const ReceiveShortfall& shortfall) {
        if (onNoSpace)
            onNoSpace(shortfall);
    };
}

Station::~Station()
{
    // The strong reference goes before the scope is cancelled, so that a callback which finds its
    // weak handle expired drops its work instead of spawning into a scope that is shutting down.
    self_.reset();
    scope_.cancel();
}

void Station::notify()
{
    if (changed)
        changed();
}

void Station::setRelay(RelaySide* relay)
{
    relay_ = relay;
    trust_.setRelay(relay);
    // Null unplugs the relay: relay_ and trust_ have already been cleared, and there is nothing to
    // attach to.
    if (!relay)
        return;
    const std::weak_ptr<Station*> weak = self_;
    relay->attach({
        .place = placer(),
        .ownCards =
            [weak] {
                const auto alive = weak.lock();
                // With the Station gone the relay side gets an empty list, not an error.
                return alive ? (*alive)->confirmedCards() : std::vector<DeviceCard>{};
            },
        .incomingChanged =
            [weak] {
                if (const auto alive = weak.lock())
                    (*alive)->updateIncoming();
            },
        .damaged =
            [weak] {
                if (const auto alive = weak.lock(); alive && (*alive)->onParcelDamaged)
                    (*alive)->onParcelDamaged();
            },
        .stuck =
            [weak](const QString& headline) {
                if (const auto alive = weak.lock(); alive && (*alive)->onParcelStuck)
                    (*alive)->onParcelStuck(headline);
            },
    });
}

void Station::setAgents(AgentSessions* agents)
{
    agents_ = agents;
    router_.setAgents(agents);
    sessionControl_.setAgents(agents);
}

void Station::setDesktop(DesktopHandlers* desktop)
{
    sessionControl_.setDesktop(desktop);
    actions_.setDesktop(desktop);
}

void Station::setMenuOpen(bool open)
{
    // Computed before menuOpen_ is overwritten. Only the change from closed to open renews the
    // watch; a repeated call with true does not.
    const bool opened = open && !menuOpen_;
    menuOpen_ = open;
    if (opened)
        startSessionMonitor(true);
}

void Station::noteAppActivated()
{
    if (sessions_.anyLive())
        startSessionMonitor(true);
}

void Station::open(const QString& link)
{
    const auto url = UrlText::parse(link);
    if (!url || url->scheme().value_or(QString()).toLower() != u"vesmarick"
        || url->host().value_or(QString()).toLower() != u"card")
        return;
    if (!exchange_) {
        syncLog.info("link wizytówki: wymiana wizytówek jeszcze niedostępna");
        return;
    }
    const auto card = DeviceCard::fromUrl(*url);
    if (!card) {
        syncLog.info("link wizytówki: to nie jest wizytówka");
        exchange_->setMessage(tx("To nie jest wizytówka Plivoka."));
        reveal(Revealer::Screen::people);
        return;
    }
    // A card that cannot be added is explained on the people screen, and the owner is not asked
    // about it.
    if (const auto problem = exchange_->problemWith(*card)) {
        exchange_->setMessage(*problem);
        reveal(Revealer::Screen::people);
        return;
    }
    // The lambda captures nothing on purpose: it is a temporary that dies at the end of this
    // statement, while its coroutine goes on waiting for the owner. Parameters live in the
    // coroutine's frame, captures would not.
    scope_.spawn([](Station& station, DeviceCard card) -> Task<void> {
        // A link can come from anywhere: nobody is added without the owner's yes.
        if (!station.confirmations_
            || !co_await station.confirmations_->ask(
                {tx("Dodać %@ do ludzi?", card.name), {}, tx("Dodaj"), tx("Anuluj")}))
            co_return;
        // Checked again because setCardExchange() may have cleared the pointer while the question
        // was open.
        if (!station.exchange_)
            co_return;
        station.reveal(Revealer::Screen::people);
        co_await station.exchange_->addCard(std::move(card));
    }(*this, *card));
}

void Station::setCapsules(CapsuleKeeper* capsules)
{
    capsules_ = capsules;
    router_.setCapsules(capsules);
    if (capsules)
        capsules->onDue = [weak = std::weak_ptr(self_)](auto items) {
            if (const auto alive = weak.lock())
                (*alive)->deliverDueCapsules(std::move(items));
        };
}

RelaySide::Place Station::placer()
{
    // Failure has to be an exception here: a placer that simply returned would tell the relay side
    // that the parcel had been placed.
    return [weak = std::weak_ptr(self_)](ReceivedParcel parcel, ParcelFrom from, QString label,
                                         std::optional<WallTime> resumed) -> Task<void> {
        const auto alive = weak.lock();
        if (!alive)
            throw std::runtime_error("the Station is gone"); // the parcel stays on the relay
        co_await (*alive)->place(std::move(parcel), std::move(from), std::move(label), resumed);
    };
}

void Station::sweepStaging()
{
    std::error_code ignored;
    std::filesystem::create_directories(staging(), ignored);
    // Both this root and the arrivals' paths below are made canonical, so that a symbolic link on
    // the way does not make a staged file look as if it lay elsewhere.
    const auto root = std::filesystem::weakly_canonical(staging(), ignored);
    std::set<std::filesystem::path> kept;
    for (const auto& arrival : inbox_.items()) {
        if (!arrival.url)
            continue;
        // Only the first component counts. An arrival at root/a1/photo.jpg gives "a1/photo.jpg",
        // so the whole entry "a1" is kept; one in another folder gives a path that starts with
        // ".." and protects nothing here.
        const auto relative = std::filesystem::weakly_canonical(*arrival.url, ignored).lexically_relative(root);
        if (!relative.empty() && *relative.begin() != "..")
            kept.insert(*relative.begin());
    }
    for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
        if (!kept.contains(entry.path().filename()))
            std::filesystem::remove_all(entry.path(), ignored);
}

// ---- Listener ----

void Station::start(bool restart)
{
    // The number identifies this start. Reading the keys takes time, and a later start() may
    // overtake it; loadKeysAndListen() compares the number to notice that.
    const auto generation = life_.begin(restart);
    // Done before the keys are read, so that the new listener is not given devices that have gone
    // stale.
    for (const auto& id : devices_.pruneStale(clock_.now()))
        pairing_.forgetKey(id);
    // start() returns before the new listener exists; its progress shows through the listener's
    // state and `changed`.
    scope_.spawn(loadKeysAndListen(generation));
    startSessionMonitor(false);
}

Task<void> Station::loadKeysAndListen(std::uint64_t generation)
{
    PairingDesk::Read read;
    try {
        read = co_await pairing_.read();
    } catch (const KeychainError& error) {
        // An overtaken start must not report its failure, since the state now belongs to the newer
        // one.
        if (!life_.isCurrent(generation))
            co_return;
        // Without every key some phone would look cut off: wait for the keyring and try again.
        syncLog.error("klucze parowania niedostępne: %1", QString::fromUtf8(error.what()));
        life_.failed(generation);
        co_return;
    }
    if (!life_.isCurrent(generation))
        co_return; // a newer start reads them again
    // The keys read have to be taken in first: pairing_.key(), keys() and invite() are all asked
    // for below.
    pairing_.take(std::move(read));
    const auto legacy = std::ranges::find_if(devices_.list(), &PairedDevice::isLegacy);
    // Stays empty when no legacy device is listed or its key is missing; the advertised record is
    // then built from an empty key.
    const QByteArray legacyKey =
        legacy == devices_.list().end() ? QByteArray{} : pairing_.key(legacy->id).value_or(QByteArray{});
    auto keys = ListenerLife::keys(devices_.list(), pairing_.keys(), pairing_.invite());
    life_.listen(generation, listenerSetup(std::move(keys)), macName_,
                 ListenerLife::record(legacyKey, macID_, hasBattery_));
    notify(); // the codes can be shown now
}

PlivListener::Setup Station::listenerSetup(std::vector<DeviceKey> keys)
{
    PlivListener::Setup setup;
    setup.devices = std::move(keys);
    setup.staging = staging();
    setup.loopbackOnly = loopbackOnly_;
    setup.stallTimeout = std::chrono::seconds{60};
    setup.holdTimeout = std::chrono::seconds{180};
    // The callbacks run on the listener's thread and may outlive the Station, so they capture
    // copies and a weak handle, never `this`.
    const std::weak_ptr<Station*> weak = self_;
    QObject* home = home_;
    const LinkSide side{weak, home, folders_.downloads, fallback(), filing_};
    setup.onReceive = [side](ReceivedItem item) { return receive(side, std::move(item)); };
    setup.onRequest = [weak, home](PlivRequest request, std::vector<std::filesystem::path> attachments,
                                   QByteArray caller) -> Task<PlivResponse> {
        // The handle is locked inside the hop, on the main thread where the Station lives, not
        // before it. If the Station is gone the lambda returns false and the phone gets the
        // closing message as its reply; otherwise the request runs in the Station's scope.
        return Hop::toMain<PlivResponse>(
            home,
            [weak, request = std::move(request), attachments = std::move(attachments),
             caller = std::move(caller)](const auto& wrap) mutable {
                const auto alive = weak.lock();
                if (!alive)
                    return false;
                (*alive)->scope_.spawn(
                    wrap((*alive)->handle(std::move(request), std::move(attachments), std::move(caller))));
                return true;
            },
            PlivResponse::failure(closingText()));
    };
    setup.onStats = &Station::logTransfer;
    setup.onTransfer = [weak, home](ReceiveEvent event) {
        // transfers_ belongs to the main thread, so each event is posted there, and dropped if the
        // Station has gone meanwhile.
        CrossThread::post(home, [weak, event = std::move(event)]() mutable {
            if (const auto alive = weak.lock())
                (*alive)->transfers_.take(event);
        });
    };
    // The pointer is taken as it stands now: a keeper plugged in later is known only to listeners
    // made by a later start(). Without a keeper the callback returns false.
    CapsuleKeeper* capsules = capsules_;
    setup.onCapsule = [capsules](const ReceivedItem& item, const CapsuleTerm& term) {
        return capsules != nullptr && capsules->keep(item, term);
    };
    return setup;
}

void Station::logTransfer(const TransferStats& stats)
{
    TransferLog::write(stats);
}

void Station::updateIncoming()
{
    // A transfer on the local link takes precedence; the relay's row shows only when there is
    // none.
    std::optional<IncomingNow> row = transfers_.row();
    if (!row && relay_)
        row = relay_->incomingRow();
    if (row == incoming_)
        return;
    // Stored before the hook runs, so that a listener asking incoming() sees the new row.
    incoming_ = row;
    if (onIncomingChange)
        onIncomingChange(incoming_);
}

// ---- Arrivals ----

void Station::add(const Arrival& arrival, std::optional<BatchPosition> position, bool copy, bool announce)
{
    land(arrival, position, copy, announce, false);
}

void Station::land(const Arrival& arrival, std::optional<BatchPosition> position, bool copy, bool announce,
                   bool inInbox)
{
    // `copy` is only a request: the owner's switch has the last word for every caller.
    if (copy && copiesOnArrival_)
        clipboard_.copy(arrival, position);
    // keepText() has already put this arrival into the inbox, so it is not added a second time;
    // the listeners are told directly instead.
    if (inInbox)
        notify();
    else
        inbox_.add(arrival);
    markReceived();
    setTab(Tab::sent);
    // Within a batch the second argument is true only for the last item; an arrival without a
    // position counts as the last of its own.
    if (announce)
        transfers_.announce(arrival, !position || position->isLast());
}

Task<bool> Station::keepText(ReceivedItem item)
{
    const Arrival arrival = Arrival::inlineText(item.text.value_or(QString{}), clock_.now());
    // Added before the write because flushed() waits for the inbox's content to reach the disk.
    // The clipboard, the tab and the announcement wait until that has worked, so a refused text
    // leaves no trace.
    inbox_.add(arrival);
    try {
        co_await inbox_.flushed();
    } catch (const std::exception&) {
        inbox_.forget(arrival.id); // refused: the phone will send it again
        co_return false;
    }
    if (phoneRequests_)
        phoneRequests_->markAnswered();
    land(arrival, item.header.batch, true, true, true);
    co_return true;
}

Task<std::optional<std::filesystem::path>> Station::receive(LinkSide side, ReceivedItem item)
{
    if (!item.file) {
        // A text lives nowhere but in the inbox: the phone hears of it once the inbox is on disk, and a
        // text that cannot be kept there does not land at all.
        const bool kept = co_await Hop::toMain<bool>(
            side.home,
            [weak = side.station, item](const Hop::Wrap<bool>& wrap) {
                const auto alive = weak.lock();
                if (!alive)
                    return false;
                (*alive)->scope_.spawn(wrap((*alive)->keepText(item)));
                return true;
            },
            false);
        if (!kept)
            throw std::runtime_error("the text could not be kept");
        co_return std::nullopt;
    }
    // An absent flag compares unequal to true, so the item is treated as an ordinary file.
    const bool attachment = item.header.attachment == true;
    const auto folder = attachment ? side.downloads / "Plivok" : side.downloads;
    // Filed on a worker: a copy onto another disk holds up no other phone's session.
    Arrival arrival = co_await Hop::onPool<Arrival>(side.filing.get(), [item, folder, fallback = side.fallback] {
        // The system time is read directly because this runs on a pool thread, away from the
        // Station and its main-thread clock.
        return ArrivalFiler::file(item, folder, fallback, std::chrono::system_clock::now());
    });
    // An attachment does not land: it gets no inbox entry, clipboard copy or announcement, and
    // only its path goes back to the listener.
    if (attachment)
        co_return arrival.url;
    // Posted, not awaited: the file is already in its final place, so the path is returned whether
    // or not the landing has happened yet. If the Station is gone, the file stays where it was
    // filed.
    CrossThread::post(side.home, [weak = side.station, arrival, batch = item.header.batch] {
        const auto alive = weak.lock();
        if (!alive)
            return;
        Station& station = **alive;
        if (station.phoneRequests_)
            station.phoneRequests_->markAnswered();
        station.add(arrival, batch, true, true);
    });
    co_return arrival.url;
}

void Station::markReceived()
{
    if (hasReceived_)
        return;
    hasReceived_ = true;
    try {
        // If this write fails the flag still holds for the run, and at the next start the
        // constructor can conclude the same from a non-empty inbox or session list.
        settings_.setBoolean(u"hasReceived", true);
    } catch (const std::exception&) {
    }
}

void Station::setTab(Tab tab)
{
    const bool differs = tab != tab_;
    tab_ = tab;
    // The comparison below is with the stored text, not with tab_: after a failed write the two
    // differ, so the next call tries again even if the tab is unchanged.
    const auto text = tab == Tab::sessions ? QStringLiteral("sessions") : QStringLiteral("sent");
    // Every arrival sets the tab: writing the settings file each time would hold up the main thread.
    if (settings_.text(u"tab") != text)
        saveSwitch([&] { settings_.setText(u"tab", text); });
    if (differs)
        notify();
}

void Station::reveal(Revealer::Screen screen)
{
    if (relay_)
        relay_->reloadPeople();
    if (revealer_)
        revealer_->reveal(screen);
}

void Station::setCopiesOnArrival(bool copies)
{
    const bool differs = copies != copiesOnArrival_;
    // Set before the write, so the choice takes effect for this run even if it cannot be saved.
    copiesOnArrival_ = copies;
    saveSwitch([&] { settings_.setBoolean(u"copiesOnArrival", copies); });
    // What had arrived of the batch was the clipboard's before the switch.
    clipboard_.endBatch();
    if (differs)
        notify();
}

void Station::saveSwitch(const std::function<void()>& write)
{
    try {
        write();
        switchUnsaved_ = false;
    } catch (const std::exception& error) {
        syncLog.error("ustawienie: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
        // exchange() sets the flag and returns its former value. Three failed writes in a row thus
        // tell the owner once; after a write that works, the next failure tells him again.
        if (!std::exchange(switchUnsaved_, true) && confirmations_)
            confirmations_->tell(tx("Nie zapisano ustawienia"),
                                 tx("Nie da się zapisać w %@. Zmiana działa, dopóki Plivok jest włączony, a przy "
                                    "następnym włączeniu wróci poprzednie ustawienie. Pozwól na zapis do tego pliku.",
                                    QString::fromStdString(settings_.file().string())));
    }
}

void Station::setInClipboard(std::vector<QUuid> ids)
{
    if (clipboard_.replace(std::move(ids)))
        notify();
}

void Station::forgetArrival(const QUuid& id)
{
    inbox_.forget(id);
}

Task<void> Station::place(ReceivedParcel parcel, ParcelFrom from, QString label, std::optional<WallTime> resumed)
{
    const bool ownDevice = from.which() == ParcelFrom::Case::device;
    // Only a capsule from one of the owner's own devices goes to the keeper; from anyone else its
    // items go on below and land like those of any parcel.
    if (parcel.capsule && ownDevice) {
        if (!capsules_)
            throw std::runtime_error("no capsule keeper"); // stays on the relay until there is one
        capsules_->keep(parcel);
        co_return;
    }
    std::vector<ReceivedParcel::Item> items;
    if (phoneRequests_) {
        // Takes out the answers this computer was waiting for and returns what is left to land.
        // Without that side, items of kind `ask` are dropped in the branch below.
        items = phoneRequests_->take(parcel);
    } else {
        for (const auto& item : parcel.items)
            if (item.kind != ItemKind::ask)
                items.push_back(item);
    }
    // Nothing left to land is a success: returning normally lets the relay side treat the parcel
    // as placed.
    if (items.empty())
        co_return;

    // Read once, on the main thread, so that all items carry the same time, also when the fallback
    // folder is tried.
    const auto now = clock_.now();
    // All or nothing into Downloads, else all or nothing into the fallback; a failure there goes back
    // to the relay side, and the parcel stays on the relay.
    const bool again = resumed.has_value();
    // The lambda owns copies of all it uses, since it runs on another thread. Only a FilingError
    // leads to the second folder; any other exception leaves place() at once.
    auto arrivals = co_await offThread([items, downloads = folders_.downloads, other = fallback(), now, again] {
        try {
            return ArrivalFiler::file(items, downloads, now, again);
        } catch (const FilingError&) {
            return ArrivalFiler::file(items, other, now, again);
        }
    });
    if (resumed) {
        // What the interrupted placing already put into the inbox stays there once.
        const auto began = ReferenceTime::from(*resumed);
        // A file is recognised by its path, so this relies on filing with `again` giving the same
        // path as before. A text is recognised by its content and a date no earlier than the
        // interrupted placing: if that began at 10:00, an equal text from 9:30 is a different
        // message and the new one lands, while one from 10:01 is this parcel's own.
        std::erase_if(arrivals, [&](const Arrival& arrival) {
            return std::ranges::any_of(inbox_.items(), [&](const Arrival& kept) {
                return arrival.url ? kept.url == arrival.url
                                   : !kept.url && kept.text == arrival.text && kept.date >= began;
            });
        });
    }
    // The absolute value also covers a sender whose clock runs ahead: sent 90 seconds ago or 90
    // seconds from now both give 90, within the limit, while 130 either way is too far. A parcel
    // without a sending time gets 121, just beyond it.
    const double sentAgo =
        parcel.sent ? std::abs(UnixTime::from(clock_.now()).seconds - parcel.sent->seconds) : freshSeconds + 1;
    const bool fresh = parcel.sent && sentAgo <= freshSeconds && parcel.age <= freshSeconds;
    // land() tests the switch again; it is included here because the notice below reports this
    // value as whether the parcel went to the clipboard.
    const bool copy = ownDevice && fresh && copiesOnArrival_;
    // Counted after the duplicates are gone, so the batch positions run without gaps over what
    // really lands.
    const auto count = std::int64_t(arrivals.size());
    // The items are not announced one by one: onParcel speaks once for the whole parcel.
    for (std::int64_t i = 0; i < count; ++i)
        add(arrivals[std::size_t(i)], BatchPosition{i, count, 0}, copy, false);
    if (!arrivals.empty() && onParcel)
        onParcel(Notice{arrivals.front(), int(count), label, copy});
    // The relay hears that the parcel arrived only once the inbox is on disk: a text lives nowhere else.
    co_await inbox_.flushed();
}

void Station::deliverDueCapsules(std::vector<std::pair<ItemHeader, std::filesystem::path>> items)
{
    const auto count = std::int64_t(items.size());
    for (std::int64_t i = 0; i < count; ++i) {
        auto& [header, file] = items[std::size_t(i)];
        ReceivedItem item{header, file, std::nullopt};
        auto arrival = ArrivalFiler::file(item, folders_.downloads, fallback(), clock_.now());
        if (arrival.url == file)
            continue; // moved nowhere: it stays in its capsule, which tries it again later
        // Unlike place(), this makes no test of freshness: a capsule coming due is copied whenever
        // the owner's switch allows it.
        add(arrival, BatchPosition{i, count, 0}, true, true);
    }
}

// ---- Requests ----

Task<PlivResponse> Station::handle(PlivRequest request, std::vector<std::filesystem::path> attachments,
                                   QByteArray caller)
{
    return router_.handle(std::move(request), std::move(attachments), std::move(caller));
}

// ---- Pairing ----

void Station::copyLink(std::optional<PairingLink> link)
{
    if (!link)
        link = legacyPairingLink();
    // With no link given and no legacy link to be had, the clipboard is left as it is.
    if (link)
        clipboard_.writeConcealed(link->url().text());
}

} // namespace plivok
