/*
 * Runs one current listener, replaces it on demand and asks for a new one after a failure. begin()
 * gives out a generation number, and the caller hands it back to listen(); a start result, failure
 * or timer that comes late is compared by that number and dropped when it belongs to an older one.
 * Replaced listeners are stopped but stay in retired_ until they have finished. After a failure
 * scheduleRestart() waits and calls restartDue; nothing here calls begin() by itself.
 */
#include "app/hub/ListenerLife.h"

#include "base/Await.h"
#include "base/CrossThread.h"
#include "base/Log.h"
#include "base/RawValue.h"
#include "base/Strings.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivError.h"
#include "kit/link/PlivService.h"

namespace plivok {

namespace {

constexpr Log log{"rzut"};
/// How often listeners put aside are looked at, in case one ended without anybody starting again.
constexpr auto reapEvery = std::chrono::seconds{5};

QString asText(std::string_view raw)
{
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

} // namespace

ListenerLife::ListenerLife(Parts parts)
    : clock_(parts.clock),
      linkClock_(parts.linkClock),
      advertise_(parts.advertise),
      self_(std::make_shared<ListenerLife*>(this))
{
    reaper_ = clock_.every(reapEvery, [this] { reapRetired(); });
}

ListenerLife::~ListenerLife()
{
    // The order matters. Without self_, callbacks already posted find their weak pointer expired;
    // cancelling the scope ends run(), which holds a bare pointer to a listener; only then do the
    // listeners go.
    self_.reset();
    scope_.cancel();
    current_ = {};
    retired_.clear();
}

std::size_t ListenerLife::openConnections() const
{
    // Retired listeners count too, since their sessions may still be running.
    std::size_t open = current_.listener ? current_.listener->openConnections() : 0;
    for (const auto& old : retired_)
        open += old.listener ? old.listener->openConnections() : 0;
    return open;
}

void ListenerLife::retire(Listening old, bool closeConnections)
{
    if (!old.listener)
        return;
    // With closeConnections false, sessions under way may run to their end; the listener then
    // waits in retired_ for reapRetired().
    old.listener->stop(closeConnections);
    retired_.push_back(std::move(old));
}

void ListenerLife::reapRetired()
{
    // Only one whose sessions are over and whose thread is done goes: letting go of it waits for nothing.
    std::erase_if(retired_, [](const Listening& old) { return !old.listener || old.listener->finished(); });
}

// Stops but removes nothing: current_ and the generation stay, and retired listeners leave through
// reapRetired().
void ListenerLife::cutEverything()
{
    for (auto& old : retired_)
        if (old.listener)
            old.listener->stop(true);
    if (current_.listener)
        current_.listener->stop(true);
}

void ListenerLife::setStatus(Status status, QString text)
{
    // Setting the same status and text again does not call `changed`.
    if (status == status_ && text == statusText_)
        return;
    status_ = status;
    statusText_ = std::move(text);
    if (changed)
        changed();
}

std::uint64_t ListenerLife::begin(bool keepConnections)
{
    // Emptied before the new number is given out, so the old listener is no longer current when
    // its late reports come in.
    retire(std::exchange(current_, {}), !keepConnections);
    reapRetired();
    const auto generation = ++generation_;
    port_.reset();
    if (advertised_ || status_ != Status::starting) {
        // Cleared before setStatus(), whose callback may already read it.
        advertised_ = false;
        setStatus(Status::starting);
    }
    restartTask_.cancel();
    return generation;
}

void ListenerLife::listen(std::uint64_t generation, PlivListener::Setup setup, QString name, TxtRecord txt)
{
    // If begin() gave 4 and then, while the setup was being gathered, 5, listen(4) does nothing
    // and only listen(5) starts a listener.
    if (generation != generation_)
        return;
    current_.listener = std::make_unique<PlivListener>(std::move(setup), linkClock_);
    current_.generation = generation;
    // The bare pointer stays valid when the listener is retired: moving the Listening moves the
    // owning pointer, not the listener itself.
    scope_.spawn(
        run(current_.listener.get(), generation, advertise_ ? std::optional(name) : std::nullopt, std::move(txt)));
}

Task<void> ListenerLife::run(PlivListener* listener, std::uint64_t generation, std::optional<QString> name,
                             TxtRecord txt)
{
    // The callbacks hold this weak pointer instead of `this`, as they may come after the object is
    // gone. It is locked only on the home thread, where the object lives, so the object cannot
    // vanish between the check and the use.
    const std::weak_ptr<ListenerLife*> weak = self_;
    // Read before the first suspension, while the caller's thread is surely the current one.
    QObject* home = detail::homeOf(QThread::currentThread());
    // Both are heard on the listener's thread; what they change is changed here.
    auto onAdvertised = [weak, home, generation](bool on) {
        CrossThread::post(home, [weak, generation, on] {
            const auto alive = weak.lock();
            if (!alive || (*alive)->current_.generation != generation || (*alive)->advertised_ == on)
                return;
            (*alive)->advertised_ = on;
            if ((*alive)->changed)
                (*alive)->changed();
        });
    };
    auto onFailure = [weak, home, generation](const QString&) {
        CrossThread::post(home, [weak, generation] {
            if (const auto alive = weak.lock())
                (*alive)->scheduleRestart(generation);
        });
    };
    try {
        const auto port =
            co_await listener->start(std::move(name), std::move(txt), std::move(onAdvertised), std::move(onFailure));
        // begin() may have run during the wait; the port of a replaced listener must not be
        // published as the current one.
        if (current_.generation != generation)
            co_return;
        port_ = port;
        // A successful start lets the next failure begin again with the shortest place in the list
        // of waits, index 0.
        restartAttempt_ = 0;
        setStatus(Status::listening);
        co_return;
    } catch (const PlivError& error) {
        // A cancelled start is no failure: it is neither logged nor tried again.
        if (error.which() == PlivError::Case::cancelled)
            co_return;
        log.error("nasłuch nie wystartował: %1", error.detail());
    } catch (const std::exception& error) {
        log.error("nasłuch nie wystartował: %1", QString::fromUtf8(error.what()));
    }
    if (current_.generation == generation)
        failed(generation);
}

// For a listener that never started. One that fails later goes straight to scheduleRestart() and
// leaves the status as it was.
void ListenerLife::failed(std::uint64_t generation)
{
    if (generation != generation_)
        return;
    setStatus(Status::failed, tx("Nie mogę nasłuchiwać w sieci lokalnej."));
    scheduleRestart(generation);
}

void ListenerLife::scheduleRestart(std::uint64_t generation)
{
    if (generation != generation_)
        return;
    // The first failure takes index 0, the next index 1, and those past the end keep to the last
    // wait.
    const auto wait = restartWaits[std::min<std::size_t>(std::size_t(restartAttempt_), restartWaits.size() - 1)];
    ++restartAttempt_;
    // A second report for the same generation replaces the timer, so only one restart is pending,
    // though with the next wait in the list.
    restartTask_.cancel();
    restartTask_ = scope_.spawn([](ListenerLife& life, std::uint64_t generation, Duration wait) -> Task<void> {
        co_await life.clock_.sleep(wait);
        // Checked again after the sleep, since a begin() in the meantime has made this restart
        // pointless.
        if (life.generation_ == generation && life.restartDue)
            life.restartDue();
    }(*this, generation, std::chrono::duration_cast<Duration>(wait)));
}

// Builds the listener's entries from keys read beforehand, so it touches no store. A device whose
// key is missing or empty is left out, and the others still get in; an open invitation adds its
// own entry at the end.
std::vector<DeviceKey> ListenerLife::keys(const std::vector<PairedDevice>& devices,
                                          const std::map<QString, QByteArray>& known,
                                          const std::optional<MacInvite>& invite)
{
    std::vector<DeviceKey> keys;
    for (const auto& device : devices) {
        const auto found = known.find(device.id);
        if (found == known.end() || found->second.isEmpty())
            continue;
        keys.push_back(device.isLegacy() ? DeviceKey::legacy(found->second)
                                         : DeviceKey::device(device.id, found->second));
    }
    if (invite)
        keys.push_back(invite->deviceKey());
    return keys;
}

// Puts into the record an id derived from the legacy key, not the key itself. The battery only
// chooses between the laptop and desktop forms; the last two entries are the same for every
// computer.
TxtRecord ListenerLife::record(const QByteArray& legacyKey, const QString& macID, bool hasBattery)
{
    TxtRecord txt;
    txt[asText(PlivService::txtID)] = Pairing::keyID(legacyKey).toLatin1();
    txt[asText(PlivService::txtMac)] = macID.toLatin1();
    txt[asText(PlivService::txtForm)] =
        QByteArrayView(rawValue(hasBattery ? MacForm::laptop : MacForm::desktop)).toByteArray();
    txt[asText(PlivService::txtHold)] = "1";
    txt[asText(PlivService::txtCap)] = "1";
    return txt;
}

} // namespace plivok
