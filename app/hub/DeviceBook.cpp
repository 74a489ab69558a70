/*
 * Keeps the list of paired devices as one JSON value in the settings, and each device's key in the
 * secret store under a name made from its id. The two are written separately, and the id is all
 * that ties them together: load() and save() touch the settings, storeNewKey() the secret store. A
 * new device goes through makePending(), which stores the key first and gives back an entry that
 * the caller still has to put in a list and save().
 */
#include "app/hub/DeviceBook.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "kit/link/Pairing.h"
#include "platform/Keychain.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"

#include <QDateTime>

namespace plivok {

namespace {

constexpr Log log{"sync"};

// The name carries the time in UTC to the second, such as "devices.unreadable-20300102T030405Z",
// so a change of the local time zone cannot make a later name sort before an earlier one.
QString asideKey(WallTime now)
{
    const auto when = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count(), Qt::UTC);
    return QStringLiteral("devices.unreadable-") + when.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace

DeviceBook::DeviceBook(Settings& settings, SecretStore& keys, Clock& clock)
    : settings_(settings), keys_(keys), clock_(clock)
{
}

QString DeviceBook::keyName(QStringView deviceID)
{
    if (deviceID == PairedDevice::legacyID)
        return legacyKeyName.toString();
    return QStringLiteral("device.") + deviceID.toString();
}

std::vector<PairedDevice> DeviceBook::load(bool legacyConfirmed)
{
    std::vector<PairedDevice> devices;
    if (const auto stored = settings_.value(settingsKey)) {
        try {
            devices = Json::fromValue<std::vector<PairedDevice>>(Json::Value(*stored));
        } catch (const JsonError& error) {
            // Starting empty must not cost the devices that were there: keep the old form for the owner.
            log.error("lista urządzeń nie daje się odczytać (%1), odkładam ją na bok", QString::fromUtf8(error.what()));
            try {
                // Has to come before the save() further down, which replaces the value under
                // settingsKey.
                settings_.setValue(asideKey(clock_.now()), *stored);
            } catch (const std::exception&) {
                log.error("listy urządzeń nie da się odłożyć; zostaje, jak była");
                // Leaving here skips that save(), which would overwrite the only copy; the caller
                // gets an empty list, without the legacy device.
                return {};
            }
        }
    }
    // Also reached with an empty list, on a first start or after an unreadable one was put aside;
    // the legacy entry is then added as the only device.
    if (std::ranges::any_of(devices, &PairedDevice::isLegacy))
        return devices;

    // Its key is made by the first start, which reads every key off the main thread anyway.
    PairedDevice legacy;
    legacy.id = PairedDevice::legacyID.toString();
    legacy.name = QStringLiteral("iPhone");
    legacy.added = ReferenceTime::from(clock_.now());
    legacy.confirmed = legacyConfirmed;
    devices.insert(devices.begin(), legacy);
    // The result is not looked at: if the write fails, the caller still gets the complete list,
    // and the next load() adds the entry again.
    save(devices);
    return devices;
}

bool DeviceBook::save(const std::vector<PairedDevice>& devices)
{
    try {
        settings_.setValue(settingsKey, nlohmann::json(Json::toValue(devices)));
        return true;
    } catch (const std::exception& error) {
        log.error("lista urządzeń: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
        return false;
    }
}

std::optional<QByteArray> DeviceBook::pairingKey(QStringView deviceID) const
{
    return keys_.load(keyName(deviceID));
}

std::optional<DeviceKey> DeviceBook::deviceKey(const PairedDevice& device) const
{
    auto key = pairingKey(device.id);
    if (!key)
        return std::nullopt;
    return device.isLegacy() ? DeviceKey::legacy(std::move(*key)) : DeviceKey::device(device.id, std::move(*key));
}

PairedDevice DeviceBook::pendingEntry(WallTime at)
{
    PairedDevice device;
    device.id = Pairing::newID();
    device.name = tx("Nowe urządzenie");
    device.added = ReferenceTime::from(at);
    // An entry made at 12:00:00 expires at 12:10:00.
    device.expires = ReferenceTime::from(at + pendingLifetime);
    return device;
}

QByteArray DeviceBook::storeNewKey(SecretStore& keys, QStringView deviceID)
{
    auto key = Pairing::newKey();
    // A failed write throws before the return, so no caller ever holds a key that the store did
    // not take.
    keys.write(key, keyName(deviceID));
    return key;
}

std::optional<PairedDevice> DeviceBook::makePending(WallTime at)
{
    PairedDevice device = pendingEntry(at);
    try {
        (void)storeNewKey(keys_, device.id);
    } catch (const KeychainError& error) {
        log.error("klucz nowego urządzenia: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    return device;
}

} // namespace plivok
