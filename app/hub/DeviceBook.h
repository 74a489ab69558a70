#pragma once

#include "app/hub/PairedDevice.h"
#include "base/Clock.h"
#include "kit/link/DeviceKey.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace plivok {

class SecretStore;
class Settings;

/// The list of paired phones and tablets in the settings ("devices"), and their pairing keys in the
/// secret store ("station" for the legacy device, "device." + id for the others). Main thread.
class DeviceBook {
public:
    static constexpr QStringView settingsKey = u"devices";
    static constexpr QStringView legacyKeyName = u"station";
    static constexpr auto pendingLifetime = std::chrono::seconds{600};

    DeviceBook(Settings& settings, SecretStore& keys, Clock& clock);

    [[nodiscard]] static QString keyName(QStringView deviceID);

    /// The stored list, with the legacy device put first when it is missing (confirmed as the caller
    /// says). A list that does not read starts empty, and its stored form is kept aside under a name of
    /// its own before anything replaces it. Touches only the settings, never the secret store: the
    /// legacy key is made where the keys are read, once the store says it is absent.
    [[nodiscard]] std::vector<PairedDevice> load(bool legacyConfirmed);
    /// False when the settings could not be written; the stored list is then the old one.
    bool save(const std::vector<PairedDevice>& devices);

    /// The pairing key stored for the device, or nothing when none is. Throws KeychainError when the
    /// store cannot say.
    [[nodiscard]] std::optional<QByteArray> pairingKey(QStringView deviceID) const;
    /// The listener's entry for the device; nothing when no key is stored. Throws as pairingKey().
    [[nodiscard]] std::optional<DeviceKey> deviceKey(const PairedDevice& device) const;

    /// A new unconfirmed device with a fresh key already stored, or nothing when the key could not be
    /// stored. The device is in no list yet.
    [[nodiscard]] std::optional<PairedDevice> makePending(WallTime at);
    /// The entry makePending() makes, without its key: touches no store, so the main thread may make it.
    [[nodiscard]] static PairedDevice pendingEntry(WallTime at);
    /// Stores a fresh key for the device and gives it. Throws KeychainError; nothing changed then. Any
    /// thread: it touches only the secret store.
    static QByteArray storeNewKey(SecretStore& keys, QStringView deviceID);

    [[nodiscard]] SecretStore& keys() const { return keys_; }

private:
    Settings& settings_;
    SecretStore& keys_;
    Clock& clock_;
};

} // namespace plivok
