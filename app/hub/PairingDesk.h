#pragma once

#include "app/hub/MacInvite.h"
#include "app/hub/PairedDevices.h"
#include "app/hub/StationPorts.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/PairingLink.h"
#include "platform/KeyringWorker.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace plivok {

class SecretStore;
class SharedStore;

/// Pairing, behind the Station: the pairing keys as the store holds them, the links built from them, a
/// code for a further device with its ten minutes, cancelling it, unpairing a device and a new code for
/// the first phone. Every call on the secret store and the shared store goes through the keyring's
/// worker, in the order made; the main thread only awaits it. Main thread.
class PairingDesk {
public:
    struct Parts {
        PairedDevices& devices;
        SecretStore& keys;
        /// The store the owner's devices share: this computer's invitation lives there.
        SharedStore& shared;
        Clock& clock;
        QString macID;
        QString macName;
        Confirmations* confirmations = nullptr;
        /// Where the stores are asked; null gives the desk a worker of its own. It must outlive the desk.
        KeyringWorker* keyring = nullptr;
    };

    explicit PairingDesk(Parts parts);
    ~PairingDesk();
    PairingDesk(const PairingDesk&) = delete;
    PairingDesk& operator=(const PairingDesk&) = delete;

    /// What a start reads: the key of every listed device (the legacy one made when the store says it has
    /// none) and the invitation. Throws KeychainError; take() then keeps what it had.
    struct Read {
        std::map<QString, QByteArray> keys;
        std::optional<MacInvite> invite;
    };
    Task<Read> read();
    void take(Read read);

    [[nodiscard]] const std::map<QString, QByteArray>& keys() const { return keys_; }
    /// The device's key as last read or written; nothing when it has none or none is known yet.
    [[nodiscard]] std::optional<QByteArray> key(QStringView deviceID) const;
    [[nodiscard]] const std::optional<MacInvite>& invite() const { return invite_; }
    /// Drops the key from memory and removes it from the store in the background.
    void forgetKey(QStringView deviceID);
    /// Stores a fresh key for the device and gives it; throws KeychainError.
    Task<QByteArray> storeNewKey(QString deviceID);

    [[nodiscard]] std::optional<PairingLink> legacyLink() const;
    [[nodiscard]] std::optional<PairingLink> link(const PairedDevice& device) const;

    /// A code for a further device, valid ten minutes; the same one while it is valid.
    void begin();
    void cancel();
    /// After the owner confirms. False when the key could not be changed: then nothing changed.
    Task<bool> unpair(PairedDevice device);
    Task<bool> renewLegacyCode();

    /// The listener must learn of changed keys: `keepConnections` lets open connections finish; without,
    /// every connection goes, also those earlier listeners kept.
    std::function<void(bool keepConnections)> restart;

private:
    void watch(PairedDevice device);
    void askRestart(bool keepConnections);

    PairedDevices& devices_;
    SecretStore& store_;
    SharedStore& shared_;
    Clock& clock_;
    QString macID_;
    QString macName_;
    Confirmations* confirmations_;
    /// The pairing keys as the store holds them, read at every start and kept in step with each change,
    /// so that requests and pairing screens never wait for the keychain.
    std::map<QString, QByteArray> keys_;
    std::optional<MacInvite> invite_;
    bool makingCode_ = false;
    /// Its own waits for the call in flight when the desk goes.
    std::unique_ptr<KeyringWorker> ownKeyring_;
    KeyringWorker& keyring_;
    Scope scope_;
};

} // namespace plivok
