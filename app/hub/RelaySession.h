#pragma once

#include "app/hub/RelayReach.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/model/RelayAccount.h"
#include "kit/parcels/ParcelReceiver.h"
#include "kit/parcels/Timing.h"
#include "kit/relay/BoxKeys.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace plivok {

class HttpClient;
class KeyringWorker;
class SecretStore;

/// This computer's link to its mailbox on the relay: registers the mailbox at every connect, replaces one
/// the relay no longer knows, retries a passing failure every minute, and keeps one parcel receiver
/// running for the current mailbox. Every connect and every rejection starts a new generation; work of an
/// older generation starts no receiver and calls no hook. When the relay stops answering, and when it
/// answers again, the log says so once. Main thread.
class RelaySession {
public:
    static constexpr Duration retryDelay = std::chrono::seconds{60};

    /// What the session tells its owner. None is called after the session is gone.
    struct Hooks {
        /// The relay refused the account's token, in the current generation.
        std::function<void()> refused;
        /// A new mailbox was made and registered because the relay did not know the old one.
        std::function<void(const BoxKeys&)> replaced;
        /// The whole start should run again a minute from now.
        std::function<void()> startLater;
        /// A retry found the mailbox unknown: connect afresh, which replaces it.
        std::function<void()> reconnect;
        /// The relay confirmed the mailbox, in the current generation.
        std::function<void()> boxReady;
        /// The receiver's hooks for one generation.
        std::function<ParcelReceiver::Hooks(std::int64_t generation)> receiverHooks;
        /// The parcels shown as arriving belong to a receiver that went.
        std::function<void()> clearIncoming;
        /// The current account and keys, for a retry; nothing when there is none or it was refused.
        std::function<std::optional<std::pair<RelayAccount, BoxKeys>>()> current;
        /// `receiving()` changed.
        std::function<void()> receivingChanged;
    };

    /// `http`, `clock`, `secrets` and `keyring` must outlive the session; `secrets` is asked only on
    /// `keyring`. Each receiver works in its own folder below `staging`.
    RelaySession(HttpClient& http, Clock& clock, SecretStore& secrets, KeyringWorker& keyring,
                 std::filesystem::path staging, Hooks hooks);
    ~RelaySession();
    RelaySession(const RelaySession&) = delete;
    RelaySession& operator=(const RelaySession&) = delete;

    /// For the receivers this session makes.
    std::optional<Timing> receiverTiming;

    /// A new generation and one refresh run for it.
    void connect(RelayAccount account, BoxKeys keys, DeviceIdentity identity);
    /// Nothing to connect with: the receiver is no longer counted as running.
    void idle();
    /// The account is refused: a new generation, no retry, and the receiver stops.
    void drop();
    /// The receiver of `generation` found its mailbox gone and stopped itself.
    void mailboxGone(std::int64_t generation);
    /// Lists the mailbox again now; false when no receiver runs.
    bool listNow();

    [[nodiscard]] std::int64_t generation() const { return generation_; }
    [[nodiscard]] bool receiving() const { return receiving_; }
    [[nodiscard]] bool retryPending() const { return boxRetry_.running(); }

private:
    Task<void> refresh(RelayAccount account, BoxKeys keys, std::int64_t generation, DeviceIdentity identity);
    Task<void> retry(std::int64_t generation);
    void scheduleRetry(std::int64_t generation);
    void startReceiver(const RelayAccount& account, const BoxKeys& keys, std::int64_t generation,
                       const DeviceIdentity& identity);
    /// Stops and frees the receiver in a later turn of the event loop, never inside one of its own calls.
    void retire(std::unique_ptr<ParcelReceiver> receiver);
    void setReceiving(bool on);
    [[nodiscard]] std::shared_ptr<BoxClient> client(const RelayAccount& account);

    Clock& clock_;
    SecretStore& secrets_;
    KeyringWorker& keyring_;
    std::filesystem::path staging_;
    Hooks hooks_;
    /// Every request of the session goes through it; it outlives the clients and receivers made on it.
    RelayReach reach_;

    std::int64_t generation_ = 0;
    bool receiving_ = false;
    std::unique_ptr<ParcelReceiver> receiver_;
    TaskRef boxRetry_;
    std::unique_ptr<QObject> home_;
    Scope scope_;
};

} // namespace plivok
