#include "app/hub/Station.h"

#include "app/hub/ArrivalFiler.h"
#include "app/hub/Hop.h"
#include "base/Await.h"
#include "base/CrossThread.h"
#include "base/Log.h"
#include "base/PrivateFile.h"
#include "base/Strings.h"
#include "base/Text.h"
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
constexpr Log throwLog{"rzut"};

constexpr auto visibleAfter = std::chrono::milliseconds{400};
constexpr auto enrolRestart = std::chrono::milliseconds{300};
constexpr double freshSeconds = 120;
/// While a batch is still arriving its clipboard entry is brought up to date this often; rewriting it
/// for every item would cost each item the whole batch so far. Its last item writes it at once.
constexpr auto clipboardEvery = std::chrono::milliseconds{250};

QString closingText()
{
    return tx("Plivok się zamyka");
}

// This computer's identifier: the stored one when it is well formed, else a new one, stored.
QString readMacID(Settings& settings)
{
    if (const auto stored = settings.text(u"macID"); stored && Pairing::isValidID(*stored))
        return *stored;
    auto made = Pairing::newID();
    try {
        settings.setText(u"macID", made);
    } catch (const std::exception&) {
    }
    return made;
}

} // namespace

Station::Station(Parts parts)
    : settings_(parts.settings),
      clock_(parts.clock),
      folders_(std::move(parts.folders)),
      macName_(parts.macName.isEmpty() ? QStringLiteral("Mac") : parts.macName),
      hasBattery_(parts.hasBattery),
      loopbackOnly_(parts.loopbackOnly),
      clipboard_(parts.clipboard),
      confirmations_(parts.confirmations),
      revealer_(parts.revealer),
      book_(parts.settings, parts.keys, parts.clock),
      devices_(book_),
      macID_(readMacID(parts.settings)),
      pairing_({devices_, parts.keys, parts.shared, parts.clock, macID_, macName_, parts.confirmations, parts.keyring}),
      life_({parts.clock, parts.linkClock, parts.advertise}),
      trust_(devices_, parts.clock, [this](QStringView id) { return pairing_.key(id); }),
      inbox_(folders_.support / "inbox.json", parts.settings),
      sessions_(parts.settings, parts.clock),
      sessionControl_(sessions_),
      actions_(folders_.downloads),
      home_(detail::homeOf(QThread::currentThread())),
      self_(std::make_shared<Station*>(this))
{
    filing_->setMaxThreadCount(8); // a long copy for one phone leaves a worker for each of several others
    // A copy or a save that a kill cut short left its hidden file; nothing of ours writes here yet.
    for (const auto& folder : {folders_.downloads, folders_.downloads / "Plivok", folders_.support, fallback()})
        PrivateFile::sweepTemporaries(folder);
    inbox_.load();
    inbox_.changed = [this] { notify(); };
    sweepStaging();
    sessions_.load();
    sessions_.changed = [this] { notify(); };
    sessionControl_.setConfirmations(confirmations_);
    actions_.setConfirmations(confirmations_);
    tab_ = settings_.text(u"tab") == u"sessions" ? Tab::sessions : Tab::sent;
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
}

Station::~Station()
{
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
    if (!relay)
        return;
    const std::weak_ptr<Station*> weak = self_;
    relay->attach({
        .place = placer(),
        .ownCards =
            [weak] {
                const auto alive = weak.lock();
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
    sessionControl_.setAgents(agents);
}

void Station::setDesktop(DesktopHandlers* desktop)
{
    sessionControl_.setDesktop(desktop);
    actions_.setDesktop(desktop);
}

void Station::setMenuOpen(bool open)
{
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
    if (const auto problem = exchange_->problemWith(*card)) {
        exchange_->setMessage(*problem);
        reveal(Revealer::Screen::people);
        return;
    }
    scope_.spawn([](Station& station, DeviceCard card) -> Task<void> {
        // A link can come from anywhere: nobody is added without the owner's yes.
        if (!station.confirmations_
            || !co_await station.confirmations_->ask(
                {tx("Dodać %@ do ludzi?", card.name), {}, tx("Dodaj"), tx("Anuluj")}))
            co_return;
        if (!station.exchange_)
            co_return;
        station.reveal(Revealer::Screen::people);
        co_await station.exchange_->addCard(std::move(card));
    }(*this, *card));
}

void Station::setCapsules(CapsuleKeeper* capsules)
{
    capsules_ = capsules;
    if (capsules)
        capsules->onDue = [weak = std::weak_ptr(self_)](auto items) {
            if (const auto alive = weak.lock())
                (*alive)->deliverDueCapsules(std::move(items));
        };
}

RelaySide::Place Station::placer()
{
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
    const auto root = std::filesystem::weakly_canonical(staging(), ignored);
    std::set<std::filesystem::path> kept;
    for (const auto& arrival : inbox_.items()) {
        if (!arrival.url)
            continue;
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
    const auto generation = life_.begin(restart);
    for (const auto& id : devices_.pruneStale(clock_.now()))
        pairing_.forgetKey(id);
    scope_.spawn(loadKeysAndListen(generation));
    startSessionMonitor(false);
}

Task<void> Station::loadKeysAndListen(std::uint64_t generation)
{
    PairingDesk::Read read;
    try {
        read = co_await pairing_.read();
    } catch (const KeychainError& error) {
        if (!life_.isCurrent(generation))
            co_return;
        // Without every key some phone would look cut off: wait for the keyring and try again.
        syncLog.error("klucze parowania niedostępne: %1", QString::fromUtf8(error.what()));
        life_.failed(generation);
        co_return;
    }
    if (!life_.isCurrent(generation))
        co_return; // a newer start reads them again
    pairing_.take(std::move(read));
    const auto legacy = std::ranges::find_if(devices_.list(), &PairedDevice::isLegacy);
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
    const std::weak_ptr<Station*> weak = self_;
    QObject* home = home_;
    const LinkSide side{weak, home, folders_.downloads, fallback(), filing_};
    setup.onReceive = [side](ReceivedItem item) { return receive(side, std::move(item)); };
    setup.onRequest = [weak, home](PlivRequest request,
                                   std::vector<std::filesystem::path> attachments) -> Task<PlivResponse> {
        return Hop::toMain<PlivResponse>(
            home,
            [weak, request = std::move(request), attachments = std::move(attachments)](const auto& wrap) mutable {
                const auto alive = weak.lock();
                if (!alive)
                    return false;
                (*alive)->scope_.spawn(wrap((*alive)->handle(std::move(request), std::move(attachments))));
                return true;
            },
            PlivResponse::failure(closingText()));
    };
    setup.onStats = &Station::logTransfer;
    setup.onTransfer = [weak, home](ReceiveEvent event) {
        CrossThread::post(home, [weak, event = std::move(event)]() mutable {
            if (const auto alive = weak.lock())
                (*alive)->takeTransferEvent(std::move(event));
        });
    };
    CapsuleKeeper* capsules = capsules_;
    setup.onCapsule = [capsules](const ReceivedItem& item, const CapsuleTerm& term) {
        return capsules != nullptr && capsules->keep(item, term);
    };
    return setup;
}

void Station::logTransfer(const TransferStats& stats)
{
    const QString suite = stats.cipherSuite ? QStringLiteral("0x%1")
                                                  .arg(*stats.cipherSuite, 4, 16, QLatin1Char('0'))
                                                  .toUpper()
                                                  .replace(QStringLiteral("0X"), QStringLiteral("0x"))
                                            : QStringLiteral("brak");
    const QString interface = stats.interface.value_or(QStringLiteral("?"));
    const double megabytes = double(stats.bytes) / 1e6;
    if (!stats.accepted) {
        throwLog.notice("odrzucone: szyfr %1, interfejs %2", suite, interface);
        return;
    }
    if (stats.items < 1)
        return;
    if (stats.heldSeconds) {
        throwLog.notice("rzut z wyprzedzeniem: %1 MB, po zwolnieniu %2 s, interfejs %3, szyfr %4",
                        QString::number(megabytes, 'f', 1), QString::number(*stats.heldSeconds, 'f', 3), interface,
                        suite);
        return;
    }
    const double rate = stats.seconds > 0 ? megabytes / stats.seconds : 0;
    throwLog.notice("rzut: %1 rzeczy, %2 MB w %3 s = %4 MB/s, interfejs %5, szyfr %6", stats.items,
                    QString::number(megabytes, 'f', 1), QString::number(stats.seconds, 'f', 2),
                    QString::number(rate, 'f', 1), interface, suite);
}

// ---- Transfers ----

void Station::takeTransferEvent(ReceiveEvent event)
{
    if (const auto* progress = std::get_if<ReceiveProgress>(&event)) {
        if (!progress->isComplete()) {
            if (auto found = transfers_.find(progress->transfer); found != transfers_.end()) {
                found->second.progress = *progress;
            } else {
                transfers_[progress->transfer] = IncomingTransfer{*progress, clock_.uptime(), false};
                scope_.spawn([](Station& station, QUuid id) -> Task<void> {
                    co_await station.clock_.sleep(visibleAfter);
                    if (auto found = station.transfers_.find(id); found != station.transfers_.end())
                        found->second.visible = true;
                    station.updateIncoming();
                }(*this, progress->transfer));
            }
        } else {
            transfers_.erase(progress->transfer);
        }
    } else if (const auto* full = std::get_if<ReceiveNoSpace>(&event)) {
        unannounced_.reset();
        if (onNoSpace)
            onNoSpace(full->shortfall);
    } else if (const auto* ended = std::get_if<ReceiveEnded>(&event)) {
        transfers_.erase(ended->transfer);
        if (transfers_.empty() && unannounced_) {
            const Arrival waiting = *std::exchange(unannounced_, std::nullopt);
            if (onArrival)
                onArrival(waiting);
        }
    }
    updateIncoming();
}

void Station::updateIncoming()
{
    std::optional<IncomingNow> row;
    const IncomingTransfer* first = nullptr;
    for (const auto& [id, transfer] : transfers_)
        if (transfer.visible && (!first || transfer.started < first->started))
            first = &transfer;
    if (first)
        row = IncomingNow::of(first->progress);
    else if (relay_)
        row = relay_->incomingRow();
    if (row == incoming_)
        return;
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
    const bool last = !position || position->isLast();
    if (copy && copiesOnArrival_) {
        const auto& batch = clipboardBatch_.add(arrival, position ? std::optional(position->index) : std::nullopt);
        if (batch.size() == 1 || !inClipboardIsBatch_) {
            inClipboard_.clear();
            for (const auto& copied : batch)
                inClipboard_.push_back(copied.id);
            inClipboardIsBatch_ = true;
        } else {
            inClipboard_.push_back(arrival.id);
        }
        if (last || batch.size() == 1)
            writeBatch();
        else if (!clipboardWrite_.pending())
            clipboardWrite_ = clock_.after(clipboardEvery, [this] { writeBatch(); });
    }
    if (inInbox)
        notify();
    else
        inbox_.add(arrival);
    markReceived();
    setTab(Tab::sent);
    if (!announce)
        return;
    if (!last && !transfers_.empty()) {
        unannounced_ = arrival;
        return;
    }
    unannounced_.reset();
    if (onArrival)
        onArrival(arrival);
}

Task<bool> Station::keepText(ReceivedItem item)
{
    const Arrival arrival = Arrival::inlineText(item.text.value_or(QString{}), clock_.now());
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
    const bool attachment = item.header.attachment == true;
    const auto folder = attachment ? side.downloads / "Plivok" : side.downloads;
    // Filed on a worker: a copy onto another disk holds up no other phone's session.
    Arrival arrival = co_await Hop::onPool<Arrival>(side.filing.get(), [item, folder, fallback = side.fallback] {
        return ArrivalFiler::file(item, folder, fallback, std::chrono::system_clock::now());
    });
    if (attachment)
        co_return arrival.url;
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

void Station::writeBatch()
{
    clipboardWrite_.cancel();
    if (clipboard_)
        clipboard_->write(clipboardBatch_.items());
}

void Station::markReceived()
{
    if (hasReceived_)
        return;
    hasReceived_ = true;
    try {
        settings_.setBoolean(u"hasReceived", true);
    } catch (const std::exception&) {
    }
}

void Station::setTab(Tab tab)
{
    const bool differs = tab != tab_;
    tab_ = tab;
    const auto text = tab == Tab::sessions ? QStringLiteral("sessions") : QStringLiteral("sent");
    // Every arrival sets the tab: writing the settings file each time would hold up the main thread.
    if (settings_.text(u"tab") != text) {
        try {
            settings_.setText(u"tab", text);
        } catch (const std::exception&) {
        }
    }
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
    copiesOnArrival_ = copies;
    try {
        settings_.setBoolean(u"copiesOnArrival", copies);
    } catch (const std::exception&) {
    }
    // What had arrived of the batch was the clipboard's before the switch.
    if (clipboardWrite_.pending())
        writeBatch();
    clipboardBatch_.clear();
    if (differs)
        notify();
}

void Station::setInClipboard(std::vector<QUuid> ids)
{
    // The owner's own copy replaced the batch, and a late write of it must not undo that.
    clipboardWrite_.cancel();
    inClipboardIsBatch_ = false;
    if (ids == inClipboard_)
        return;
    inClipboard_ = std::move(ids);
    notify();
}

void Station::forgetArrival(const QUuid& id)
{
    inbox_.forget(id);
}

Task<void> Station::place(ReceivedParcel parcel, ParcelFrom from, QString label, std::optional<WallTime> resumed)
{
    const bool ownDevice = from.which() == ParcelFrom::Case::device;
    if (parcel.capsule && ownDevice) {
        if (!capsules_)
            throw std::runtime_error("no capsule keeper"); // stays on the relay until there is one
        capsules_->keep(parcel);
        co_return;
    }
    std::vector<ReceivedParcel::Item> items;
    if (phoneRequests_) {
        items = phoneRequests_->take(parcel);
    } else {
        for (const auto& item : parcel.items)
            if (item.kind != ItemKind::ask)
                items.push_back(item);
    }
    if (items.empty())
        co_return;

    const auto now = clock_.now();
    // All or nothing into Downloads, else all or nothing into the fallback; a failure there goes back
    // to the relay side, and the parcel stays on the relay.
    const bool again = resumed.has_value();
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
        std::erase_if(arrivals, [&](const Arrival& arrival) {
            return std::ranges::any_of(inbox_.items(), [&](const Arrival& kept) {
                return arrival.url ? kept.url == arrival.url
                                   : !kept.url && kept.text == arrival.text && kept.date >= began;
            });
        });
    }
    const double sentAgo =
        parcel.sent ? std::abs(UnixTime::from(clock_.now()).seconds - parcel.sent->seconds) : freshSeconds + 1;
    const bool fresh = parcel.sent && sentAgo <= freshSeconds && parcel.age <= freshSeconds;
    const bool copy = ownDevice && fresh && copiesOnArrival_;
    const auto count = std::int64_t(arrivals.size());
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
        add(arrival, BatchPosition{i, count, 0}, true, true);
    }
}

// ---- Requests ----

Task<PlivResponse> Station::handle(PlivRequest request, std::vector<std::filesystem::path> attachments)
{
    using A = PlivRequest::Action;
    static const QString unrecognised = tx("Mac nie rozpoznał tego urządzenia. Zaktualizuj Plivok i połącz ponownie.");
    switch (request.action) {
    case A::folders: {
        if (!trust_.checkSession(request))
            co_return PlivResponse::failure(unrecognised);
        PlivResponse reply;
        if (agents_) {
            AgentSessions* agents = agents_;
            auto found =
                co_await offThread([agents] { return std::pair{agents->projectFolders(), agents->installedAgents()}; });
            reply.folders = std::move(found.first);
            reply.agents = std::move(found.second);
        } else {
            reply.folders = std::vector<ProjectFolder>{};
            reply.agents = std::vector<CodeAgent>{};
        }
        co_return reply;
    }
    case A::startSession: {
        const QString prompt = Text::trimmed(request.prompt.value_or(QString{}));
        if (prompt.isEmpty() || request.folder.value_or(QString{}).isEmpty())
            co_return PlivResponse::failure(tx("Brakuje promptu albo folderu"));
        if (!trust_.checkSession(request))
            co_return PlivResponse::failure(unrecognised);
        std::optional<CodeAgent> agent;
        if (!request.agent || *request.agent == u"claude")
            agent = CodeAgent::claude;
        else if (*request.agent == u"codex")
            agent = CodeAgent::codex;
        if (!agent || !agents_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        AgentSessions* agents = agents_;
        auto offered = co_await offThread([agents] { return agents->projectFolders(); });
        if (!agents_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        // Taken before the request is handed on: the arguments may be made in any order.
        QString folder = *request.folder;
        co_return co_await agents_->startSession(std::move(request), std::move(attachments), prompt, std::move(folder),
                                                 *agent, std::move(offered));
    }
    case A::hello:
        co_return trust_.hello(request);
    case A::sync:
        co_return co_await trust_.sync(std::move(request));
    case A::account:
        co_return co_await trust_.account(std::move(request));
    case A::enroll:
        co_return co_await enroll(std::move(request));
    case A::capsule:
        if (!capsules_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        co_return capsules_->answer(request.capsule);
    case A::handOver:
        if (!trust_.checkSession(request))
            co_return PlivResponse::failure(unrecognised);
        if (!agents_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        co_return co_await agents_->handOver(std::move(request), std::move(attachments));
    }
    co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
}

Task<PlivResponse> Station::enroll(PlivRequest request)
{
    const auto& invite = pairing_.invite();
    if (!invite || request.device != invite->invite || !request.proof
        || !Pairing::checkEnroll(*request.proof, invite->deviceKey()))
        co_return PlivResponse::failure(tx("Nieznane zaproszenie"));
    const auto now = clock_.now();
    for (const auto& id : devices_.pruneStale(now))
        pairing_.forgetKey(id);
    const auto waiting = [this] {
        return std::ranges::count_if(
            devices_.list(), [](const PairedDevice& device) { return device.viaInvite == true && !device.confirmed; });
    };
    if (waiting() >= 3)
        co_return PlivResponse::failure(tx("Za dużo prób naraz. Spróbuj za kilka minut."));
    PairedDevice made = DeviceBook::pendingEntry(now);
    QByteArray key;
    try {
        key = co_await pairing_.storeNewKey(made.id);
    } catch (const KeychainError& error) {
        syncLog.error("klucz nowego urządzenia: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
        co_return PlivResponse::failure(tx("Mac nie może zapisać klucza"));
    }
    if (waiting() >= 3) {
        pairing_.forgetKey(made.id); // another enrolment took the last place meanwhile
        co_return PlivResponse::failure(tx("Za dużo prób naraz. Spróbuj za kilka minut."));
    }
    made.viaInvite = true;
    devices_.append(made);
    syncLog.notice("enroll: nowe urządzenie z zaproszenia");
    scope_.spawn([](Station& station) -> Task<void> {
        co_await station.clock_.sleep(enrolRestart);
        station.start(true);
    }(*this));
    PlivResponse reply;
    reply.link = PairingLink{key, macName_, made.id, macID_}.url().text();
    co_return reply;
}

// ---- Pairing ----

void Station::copyLink(std::optional<PairingLink> link)
{
    if (!link)
        link = legacyPairingLink();
    if (link && clipboard_) {
        clipboardWrite_.cancel();
        clipboard_->writeConcealed(link->url().text());
    }
}

} // namespace plivok
