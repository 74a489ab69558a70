/*
 * Runs the pairing of devices: it holds the pairing keys in memory, builds links from them, and
 * carries a new code from its key through its list entry to its expiry. A start awaits read and
 * hands the result to take; after that keys and links are answered from memory. Changes go to the
 * stores on the keyring's worker and to the device list here, and then the listener is asked to
 * restart. A new key is stored before the list changes, so a key that cannot be written leaves the
 * list as it was.
 */
#include "app/hub/PairingDesk.h"

#include "app/hub/DeviceBook.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "platform/Keychain.h"
#include "platform/SecretStore.h"

namespace plivok {

namespace {

constexpr Log log{"sync"};

} // namespace

PairingDesk::PairingDesk(Parts parts)
    : devices_(parts.devices),
      store_(parts.keys),
      shared_(parts.shared),
      clock_(parts.clock),
      macID_(std::move(parts.macID)),
      macName_(std::move(parts.macName)),
      confirmations_(parts.confirmations),
      ownKeyring_(parts.keyring ? nullptr : std::make_unique<KeyringWorker>()),
      keyring_(parts.keyring ? *parts.keyring : *ownKeyring_)
{
}

// Spawned tasks hold references to the desk, so they are cancelled before its members go.
PairingDesk::~PairingDesk()
{
    scope_.cancel();
}

Task<PairingDesk::Read> PairingDesk::read()
{
    // The ids are copied here because the device list belongs to the main thread and the reading
    // runs on the worker.
    std::vector<std::pair<QString, bool>> wanted;
    for (const auto& device : devices_.list())
        wanted.emplace_back(device.id, device.isLegacy());
    co_return co_await keyring_.run(
        [&store = store_, &shared = shared_, wanted, mac = macID_, name = macName_, now = clock_.now()] {
            Read found;
            for (const auto& [id, legacy] : wanted) {
                auto key = store.load(DeviceBook::keyName(id));
                if (!key && legacy)
                    key = DeviceBook::storeNewKey(store, id); // the store says there is none: the code needs one
                // A device without a usable key is left out of the map, so no link can be built
                // for it. Only the legacy device gets a key made on the spot.
                if (key && !key->isEmpty())
                    found.keys.emplace(id, std::move(*key));
            }
            found.invite = MacInviteStore(shared).current(mac, name, now);
            return found;
        });
}

void PairingDesk::take(Read read)
{
    keys_ = std::move(read.keys);
    invite_ = std::move(read.invite);
}

// An empty key counts as none.
std::optional<QByteArray> PairingDesk::key(QStringView deviceID) const
{
    const auto found = keys_.find(deviceID.toString());
    if (found == keys_.end() || found->second.isEmpty())
        return std::nullopt;
    return found->second;
}

void PairingDesk::forgetKey(QStringView deviceID)
{
    // Memory goes first, so links stop being built at once, before the worker has run.
    keys_.erase(deviceID.toString());
    // Nothing waits for the removal, but it keeps its place in the keychain's order.
    scope_.spawn([](SecretStore& store, QString name, KeyringWorker& keyring) -> Task<void> {
        co_await keyring.run([&store, name] { store.remove(name); });
    }(store_, DeviceBook::keyName(deviceID), keyring_));
}

Task<QByteArray> PairingDesk::storeNewKey(QString deviceID)
{
    // The worker's lambda takes the store itself, not the desk, so it does not depend on the desk
    // while it runs.
    SecretStore& store = store_;
    auto key = co_await keyring_.run([&store, deviceID] { return DeviceBook::storeNewKey(store, deviceID); });
    // Reached only when the store took the key; if it threw, the map keeps the old one.
    keys_[deviceID] = key;
    co_return key;
}

std::optional<PairingLink> PairingDesk::legacyLink() const
{
    const auto legacy = std::ranges::find_if(devices_.list(), &PairedDevice::isLegacy);
    if (legacy == devices_.list().end())
        return std::nullopt;
    const auto found = key(legacy->id);
    if (!found)
        return std::nullopt;
    // The legacy link carries no device id, which is how link() builds it for that device too.
    return PairingLink{*found, macName_, std::nullopt, macID_};
}

std::optional<PairingLink> PairingDesk::link(const PairedDevice& device) const
{
    const auto found = key(device.id);
    if (!found)
        return std::nullopt;
    return PairingLink{*found, macName_, device.isLegacy() ? std::nullopt : std::optional(device.id), macID_};
}

void PairingDesk::askRestart(bool keepConnections)
{
    if (restart)
        restart(keepConnections);
}

void PairingDesk::begin()
{
    const auto now = clock_.now();
    // A pending entry that has not expired keeps its code, so asking again changes nothing.
    if (const auto& pending = devices_.pending();
        pending && pending->expires && *pending->expires > ReferenceTime::from(now))
        return;
    if (makingCode_)
        return; // the code being made is the one to show
    makingCode_ = true;
    // The desk and the entry are passed as parameters, not captured: the coroutine outlives the
    // lambda object, and captures would go with it.
    scope_.spawn([](PairingDesk& desk, PairedDevice made) -> Task<void> {
        // Clears the flag on every way out, the early returns included; otherwise no further code
        // could be made.
        struct Done {
            bool& making;
            ~Done() { making = false; }
        } done{desk.makingCode_};
        try {
            (void)co_await desk.storeNewKey(made.id);
        } catch (const KeychainError& error) {
            log.error("klucz nowego urządzenia: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
            if (desk.confirmations_)
                desk.confirmations_->beep();
            co_return;
        }
        // The key is already stored, so an entry that cannot be saved takes its key away again and
        // no key is left without a device.
        if (!desk.devices_.append(made)) {
            desk.forgetKey(made.id);
            if (desk.confirmations_)
                desk.confirmations_->beep();
            co_return;
        }
        // Only a saved entry becomes pending. The restart lets the listener learn the new key
        // while open connections finish.
        desk.devices_.setPending(made);
        desk.askRestart(true);
        desk.watch(made);
    }(*this, DeviceBook::pendingEntry(now)));
}

void PairingDesk::watch(PairedDevice device)
{
    scope_.spawn([](PairingDesk& desk, PairedDevice device) -> Task<void> {
        co_await desk.clock_.sleep(std::chrono::duration_cast<Duration>(DeviceBook::pendingLifetime));
        // Looked up again after the sleep, since the device may have been confirmed or removed
        // meanwhile; then there is nothing to expire.
        const PairedDevice* listed = desk.devices_.find(device.id);
        if (!listed || listed->confirmed)
            co_return;
        if (desk.devices_.pending() && desk.devices_.pending()->id == device.id)
            desk.cancel();
        else
            desk.askRestart(true); // the stale rule of the start removes it
    }(*this, std::move(device)));
}

void PairingDesk::cancel()
{
    // A copy, because the id is still needed after setPending has cleared the original.
    const auto pending = devices_.pending();
    if (!pending)
        return;
    devices_.setPending(std::nullopt);
    const PairedDevice* listed = devices_.find(pending->id);
    // A device confirmed in the meantime keeps its key and entry; only its pending state ends.
    if (!listed || listed->confirmed)
        return;
    forgetKey(pending->id);
    devices_.remove(pending->id);
    askRestart(true);
}

// True also when the owner declines, so false always means something could not be written. The
// device is taken by value because its list entry may change while the question is open.
Task<bool> PairingDesk::unpair(PairedDevice device)
{
    if (confirmations_) {
        const bool yes = co_await confirmations_->ask(
            {tx("Odłączyć %@?", device.name),
             tx("To urządzenie przestanie widzieć tego Maca, dopóki nie sparujesz go ponownie. Inne urządzenia działają "
                "dalej."),
             tx("Odłącz"), tx("Anuluj")});
        if (!yes)
            co_return true;
    }
    // The legacy entry stays in the list, so it is cut off by replacing its key. Other devices
    // lose both key and entry.
    if (device.isLegacy()) {
        try {
            (void)co_await storeNewKey(device.id);
        } catch (const KeychainError& error) {
            // The old key would still open the link: say so instead of pretending the phone is cut off.
            log.error("odłączenie: nowego klucza nie da się zapisać (%1)", QString::fromUtf8(error.what()));
            if (confirmations_)
                confirmations_->beep();
            co_return false;
        }
    }
    // The removal stands in memory whether or not it was saved, and is saved again until it holds.
    if (!device.isLegacy())
        forgetKey(device.id);
    const bool saved = device.isLegacy() ? devices_.reset(device.id) : devices_.remove(device.id);
    askRestart(false); // a removed phone that is connected now is cut off now
    if (!saved && confirmations_)
        confirmations_->beep();
    co_return saved;
}

// Takes the same steps as unpairing the legacy device: new key, entry reset, all connections
// dropped. Declining gives true.
Task<bool> PairingDesk::renewLegacyCode()
{
    if (confirmations_) {
        const bool yes = co_await confirmations_->ask(
            {tx("Utworzyć nowy kod?"),
             tx("Sparowany iPhone przestanie widzieć tego Maca, dopóki nie zeskanujesz nowego kodu."), tx("Nowy kod"),
             tx("Anuluj")});
        if (!yes)
            co_return true;
    }
    try {
        (void)co_await storeNewKey(PairedDevice::legacyID.toString());
    } catch (const KeychainError& error) {
        log.error("nowy kod: klucza nie da się zapisać (%1)", QString::fromUtf8(error.what()));
        if (confirmations_)
            confirmations_->beep();
        co_return false;
    }
    // The new key is in force by now, so false from here on means only that the reset entry is not
    // yet saved.
    const bool saved = devices_.reset(PairedDevice::legacyID);
    askRestart(false);
    if (!saved && confirmations_)
        confirmations_->beep();
    co_return saved;
}

} // namespace plivok
