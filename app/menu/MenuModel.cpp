/*
 * Turns the station's state into values and row models that QML binds to, and the owner's clicks
 * into calls on the station and the desktop. A change in the station marks the model stale; a
 * queued refresh then fills the row models and emits changed(), upon which QML reads the other
 * getters, several of which ask the station anew. Items and sessions are looked up by id at the
 * moment of the click, so an id that has gone does nothing. The screen shown is kept separately,
 * with its own signal.
 */
#include "app/menu/MenuModel.h"

#include "app/menu/MenuDesktop.h"
#include "app/menu/MenuStation.h"
#include "app/menu/MoreMenu.h"
#include "app/menu/SessionRules.h"
#include "base/RawValue.h"
#include "base/Strings.h"

#include <QDrag>
#include <QMimeData>
#include <QQuickItem>

#include <algorithm>
#include <functional>

namespace plivok {

namespace {

QVariantMap incomingMap(const IncomingNow& now)
{
    // Without an estimate secondsLeft is an invalid QVariant, undefined in QML, so 0 seconds left
    // stays distinct from not knowing.
    return {{QStringLiteral("title"), now.title},
            {QStringLiteral("kind"), rawText(now.kind)},
            {QStringLiteral("fraction"), now.fraction},
            {QStringLiteral("detail"), now.detail},
            {QStringLiteral("secondsLeft"), now.secondsLeft ? QVariant(*now.secondsLeft) : QVariant()}};
}

} // namespace

MenuModel::MenuModel(MenuStation& station, MenuDesktop& desktop, Clock& clock, QObject* parent)
    : QObject(parent),
      station_(station),
      desktop_(desktop),
      clock_(clock),
      sent_([&desktop](std::filesystem::path file) { return desktop.videoLength(std::move(file)); }, this),
      sessions_(this),
      agents_(this),
      request_(clock, this)
{
    station.changed = [this] { stationChanged(); };
    // Called directly, not through stationChanged(), so the values are in place before QML first
    // binds to them.
    refresh();
    lookForAgents();
}

MenuModel::~MenuModel()
{
    // The callback captures this model, and the station is only referred to, so a change told
    // later must not reach it.
    station_.changed = nullptr;
}

void MenuModel::refresh()
{
    // Cleared before the station is read: a change told during the reading marks the model stale
    // again instead of being lost.
    stale_ = false;
    sent_.show(station_.inbox());
    showSessions();
    agents_.show(station_.agents());
    const auto link = station_.legacyPairingLink();
    pairingLink_ = link ? link->url().text() : QString();
    emit changed();
}

void MenuModel::opened()
{
    // MenuPopover calls this after setShown(true), which refreshes only when a change was waiting.
    // The rows are made again regardless, since their ages can be up to 30 seconds old.
    lookForAgents();
    showSessions();
}

void MenuModel::showSessions()
{
    // The sessions are kept beside the rows made from them, so that a clicked row's id is sought
    // in the same list.
    sessionList_ = station_.sessions();
    const auto now = clock_.now();
    std::vector<SessionRows::Row> rows;
    rows.reserve(sessionList_.size());
    for (const auto& session : sessionList_) {
        const auto state = station_.rowState(session);
        rows.push_back({session.id, session.name, SessionRules::detail(session, now), SessionRules::stateName(state),
                        SessionRules::stateWord(state), session.prompt,
                        session.attachments.empty() ? QString() : session.attachments.front()});
    }
    sessions_.show(std::move(rows));
    // One timer serves all calls: a refresh 10 seconds into the wait starts a new 30 seconds. With
    // no sessions it stays off until a later call finds some.
    ages_.cancel();
    if (!sessionList_.empty())
        ages_ = clock_.after(std::chrono::seconds{30}, [this] { showSessions(); });
}

void MenuModel::lookForAgents()
{
    // The model is a parameter, not a capture: the lambda object is gone after this statement,
    // while parameters live in the coroutine's frame across the co_await. An unchanged list emits
    // nothing, which spares QML a rebinding.
    scope_.spawn([](MenuModel& model) -> Task<void> {
        auto installed = co_await model.station_.installedAgents();
        if (installed == model.installed_)
            co_return;
        model.installed_ = std::move(installed);
        emit model.changed();
    }(*this));
}

const PlivSession* MenuModel::findSession(const QString& id) const
{
    // The pointer leads into sessionList_, so it holds only until showSessions() next replaces the
    // list.
    const auto found = std::ranges::find(sessionList_, id, &PlivSession::id);
    return found == sessionList_.end() ? nullptr : &*found;
}

int MenuModel::tab() const
{
    return station_.tab() == MenuStation::Tab::sessions ? 1 : 0;
}

int MenuModel::workingSessions() const
{
    return station_.workingSessionCount();
}

QString MenuModel::sessionsHint() const
{
    return SessionRules::emptyHint(installed_);
}

void MenuModel::openSession(const QString& id)
{
    if (const auto* session = findSession(id))
        station_.openSession(*session);
}

QVariantList MenuModel::sessionMenu(const QString& id) const
{
    QVariantList list;
    const auto* session = findSession(id);
    if (!session)
        return list;
    // Entries follow the state at this moment, which may be newer than the one the row shows. The
    // action number comes back to runSessionEntry().
    for (const auto& entry : SessionRules::menu(*session, station_.rowState(*session))) {
        const bool divider = entry.action == SessionRules::Entry::Action::separator;
        list.push_back(
            QVariantMap{{QStringLiteral("kind"), divider ? QStringLiteral("separator") : QStringLiteral("command")},
                        {QStringLiteral("text"), entry.text},
                        {QStringLiteral("action"), int(entry.action)}});
    }
    return list;
}

void MenuModel::runSessionEntry(const QString& id, int action)
{
    const auto* found = findSession(id);
    if (!found)
        return;
    const PlivSession session = *found; // the list changes under the calls
    using A = SessionRules::Entry::Action;
    switch (A(action)) {
    case A::open:
        // Asked again because the run may have failed since the menu was built; then nothing is
        // opened.
        if (station_.rowState(session) != SessionRowState::failed)
            station_.openSession(session);
        break;
    case A::openLink:
        station_.openSessionLink(session);
        break;
    case A::revealFolder:
        desktop_.reveal(std::filesystem::path(session.folder.toStdString()));
        break;
    case A::remove:
        station_.forgetSession(session);
        break;
    case A::separator:
        break;
    }
}

QVariantMap MenuModel::cursor(bool reduceMotion) const
{
    const auto now = SessionRules::cursor(clock_.now(), reduceMotion);
    return {{QStringLiteral("lit"), now.lit},
            {QStringLiteral("changesIn"), qint64(now.changesIn ? now.changesIn->count() : 0)}};
}

void MenuModel::setShown(bool shown)
{
    shown_ = shown;
    // Catches up at once. A refresh still queued from before then finds stale_ false and does
    // nothing.
    if (shown_ && stale_)
        refresh();
}

void MenuModel::stationChanged()
{
    // A burst of arrivals changes the station many times a second; each refresh rebinds the whole
    // menu, so it happens only where it can be seen, and once for all changes made in the same turn.
    stale_ = true;
    if (!shown_ || refreshQueued_)
        return;
    refreshQueued_ = true;
    // With this as the context object, Qt drops the queued call if the model is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before refresh(), so a change told during it can queue another. Both
            // conditions are tested again because the menu may have been hidden meanwhile, which
            // leaves the work to setShown().
            refreshQueued_ = false;
            if (shown_ && stale_)
                refresh();
        },
        Qt::QueuedConnection);
}

QString MenuModel::title() const
{
    // Asks shownScreen(), not screen_, so the title stays while the screen slides away.
    if (shownScreen() == peopleScreen)
        return tx("Ludzie");
    return shownScreen() == devicesScreen ? tx("Urządzenia") : QString();
}

bool MenuModel::hasReceived() const
{
    return station_.hasReceived();
}

QString MenuModel::failure() const
{
    return station_.failure().value_or(QString());
}

QVariant MenuModel::incoming() const
{
    const auto now = station_.incoming();
    return now ? QVariant(incomingMap(*now)) : QVariant();
}

QString MenuModel::pairingLink() const
{
    return pairingLink_;
}

QString MenuModel::pendingLink() const
{
    const auto pending = station_.pendingDevice();
    if (!pending)
        return {};
    const auto link = station_.pairingLink(*pending);
    return link ? link->url().text() : QString();
}

QVariantList MenuModel::devices() const
{
    QVariantList list;
    for (const auto& device : station_.pairedDevices())
        list.push_back(QVariantMap{
            {QStringLiteral("id"), device.id},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("symbol"), device.isPad() ? QStringLiteral("ipad") : QStringLiteral("iphone")}});
    return list;
}

QVariantList MenuModel::moreEntries() const
{
    // The callbacks double as flags that their screens exist; hasShipments is not asked without
    // leavingSend.
    const MoreMenu::State state{station_.receiving(),       station_.copiesOnArrival(),
                                desktop_.launchesAtLogin(), request_.phones(),
                                bool(leavingPeople),        leavingSend && hasShipments && hasShipments()};
    // Indexed by the value of entry.kind, so the order must match that enum, and a new kind needs
    // its name here.
    static constexpr const char* kinds[] = {"note", "command", "toggle", "separator", "submenu", "header"};
    // A named std::function, because a lambda held in an auto variable cannot call itself by that
    // name. Submenus recurse; an entry without children gets an empty list, which ends it.
    const std::function<QVariantList(const std::vector<MoreMenu::Entry>&)> listOf = [&](const auto& entries) {
        QVariantList list;
        for (const auto& entry : entries)
            list.push_back(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(entry.kind)])},
                                       {QStringLiteral("command"), int(entry.command)},
                                       {QStringLiteral("text"), entry.text},
                                       {QStringLiteral("checked"), entry.checked},
                                       {QStringLiteral("shortcut"), entry.shortcut},
                                       {QStringLiteral("want"), int(entry.want)},
                                       {QStringLiteral("phone"), entry.phone},
                                       {QStringLiteral("entries"), listOf(entry.entries)}});
        return list;
    };
    return listOf(MoreMenu::entries(state));
}

void MenuModel::setScreen(const QString& screen)
{
    if (screen == screen_)
        return;
    screen_ = screen;
    // Leave devices at 0 ms, open another at 300: the old timer would empty leaving_ at 700, and
    // the later return would slide an empty screen.
    leavingClear_.cancel();
    // The name is stored on the way in, so on return shownScreen() passes from screen_ to leaving_
    // with the same value. The timer's second screenChanged() tells QML when it becomes empty.
    if (screen != tabs)
        leaving_ = screen;
    else
        leavingClear_ = clock_.after(leavingFor, [this] {
            leaving_.clear();
            emit screenChanged();
        });
    emit screenChanged();
}

void MenuModel::open(const QString& screen)
{
    // A screen with a callback opens only once that callback is set; unknown names fall through.
    if (screen == tabs || screen == devicesScreen || (screen == sendScreen && leavingSend)
        || (screen == peopleScreen && leavingPeople))
        setScreen(screen);
}

void MenuModel::goBack()
{
    // With a device waiting, the first step back discards it and stays on the screen; the second
    // leaves.
    if (screen_ == devicesScreen && station_.pendingDevice()) {
        station_.cancelPendingDevice();
        return;
    }
    // Called while screen_ still names the screen being left. chooseTab() returns to the tabs
    // without these calls.
    if (screen_ == sendScreen && leavingSend)
        leavingSend();
    if (screen_ == peopleScreen && leavingPeople)
        leavingPeople();
    station_.cancelPendingDevice();
    setScreen(tabs);
}

void MenuModel::chooseTab(int tab)
{
    // Any number but 1 means the sent tab. On the main screen setScreen() then does nothing, yet
    // the tab is still set.
    station_.setTab(tab == 1 ? MenuStation::Tab::sessions : MenuStation::Tab::sent);
    station_.cancelPendingDevice();
    setScreen(tabs);
}

void MenuModel::retry()
{
    station_.retry();
}

void MenuModel::openItem(const QString& id)
{
    const auto* arrival = sent_.find(id);
    if (!arrival)
        return;
    // An arrival without a file has nothing to open, so its content is copied instead.
    if (arrival->url)
        desktop_.open(*arrival->url);
    else
        copyItem(id);
}

void MenuModel::revealItem(const QString& id)
{
    if (const auto* arrival = sent_.find(id); arrival && arrival->url)
        desktop_.reveal(*arrival->url);
}

void MenuModel::copyItem(const QString& id)
{
    if (const auto* arrival = sent_.find(id))
        station_.copy(*arrival);
}

void MenuModel::removeItem(const QString& id)
{
    if (const auto* arrival = sent_.find(id))
        station_.forget(arrival->id);
}

void MenuModel::dragItem(const QString& id, QQuickItem* source)
{
    const auto* arrival = sent_.find(id);
    if (!arrival || !source)
        return;
    // setMimeData() takes over the data that dragData() left to the caller, and Qt deletes the
    // QDrag after the drag. Events are handled while exec() runs, so arrival may be stale
    // afterwards.
    auto* drag = new QDrag(source);
    drag->setMimeData(desktop_.dragData(*arrival));
    drag->exec(Qt::CopyAction);
}

void MenuModel::copyLink(bool newDevice)
{
    std::optional<PairingLink> link;
    if (newDevice) {
        if (const auto pending = station_.pendingDevice())
            link = station_.pairingLink(*pending);
    } else {
        link = station_.legacyPairingLink();
    }
    // Stays empty when no device waits or the station gives no link; the clipboard is then left
    // alone.
    if (link)
        station_.copyLink(*link);
}

void MenuModel::newCode()
{
    scope_.spawn([](MenuStation& station) -> Task<void> { co_await station.renewLegacyCode(); }(station_));
}

void MenuModel::beginPairing()
{
    station_.beginPairing();
}

void MenuModel::removeDevice(const QString& id)
{
    const auto devices = station_.pairedDevices();
    const auto device = std::ranges::find(devices, id, &PairedDevice::id);
    if (device == devices.end())
        return;
    // The device is passed by value because the local list it was found in is gone once this
    // function returns.
    scope_.spawn([](MenuStation& station, PairedDevice device) -> Task<void> {
        co_await station.unpair(std::move(device));
    }(station_, *device));
}

void MenuModel::disconnectAgent(const QString& id)
{
    station_.disconnectAgent(id);
}

void MenuModel::run(int command)
{
    switch (MoreMenu::Command(command)) {
    case MoreMenu::Command::openDownloads:
        desktop_.openDownloads();
        break;
    case MoreMenu::Command::devices:
        // Goes through open(), as the next two do, so a screen without its callback stays closed
        // even if its command arrives.
        open(devicesScreen);
        break;
    case MoreMenu::Command::people:
        open(peopleScreen);
        break;
    case MoreMenu::Command::shipments:
        open(sendScreen);
        break;
    case MoreMenu::Command::copiesOnArrival:
        station_.setCopiesOnArrival(!station_.copiesOnArrival());
        break;
    case MoreMenu::Command::launchAtLogin:
        desktop_.setLaunchAtLogin(!desktop_.launchesAtLogin());
        // MenuDesktop has no change callback like the station's, so this signal is what makes QML
        // read moreEntries again with the new check mark.
        emit changed();
        break;
    case MoreMenu::Command::quit:
        quit();
        break;
    case MoreMenu::Command::ask: // runs through the request, which knows the phone
    case MoreMenu::Command::none:
        break;
    }
}

void MenuModel::quit()
{
    desktop_.quit();
}

} // namespace plivok
