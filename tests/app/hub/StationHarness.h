/*
 * Runs a real Station on loopback with in-memory stores and recording fakes around it, so that a
 * test can act as the phone and then read what reached each fake. Harness::make builds the parts
 * from the Harness's own members, hooks up the arrival callback and the optional relay, starts the
 * Station and normally waits until it listens. Stores, settings and folder belong to the Harness
 * and outlive a Station, so resetting it and calling make again plays a restart of the program.
 */
#pragma once

#include "app/hub/Station.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/link/Uplink.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/hub/StationParts.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace plivok::test {

namespace fs = std::filesystem;

class RecordingClipboard final : public Clipboard {
public:
    void write(std::span<const Arrival> arrivals) override
    {
        // Replaces the batch before, so `entries` shows what the last call alone carried, while
        // `writes` counts the calls.
        entries.assign(arrivals.begin(), arrivals.end());
        ++writes;
    }
    void writeConcealed(const QString& text) override { concealed = text; }
    std::vector<Arrival> entries;
    int writes = 0;
    QString concealed;
};

// Pairing keys in memory that count the calls made on the main thread, and can play a locked keyring.
class WatchedKeys final : public SecretStore {
public:
    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const override
    {
        // Counted before the lock is checked, so a refused attempt shows in `calls` too.
        note();
        if (locked)
            throw KeychainError(KeychainError::Case::locked, "locked");
        return inner.load(key);
    }
    void write(const QByteArray& value, const QString& key) override
    {
        note();
        if (locked)
            throw KeychainError(KeychainError::Case::locked, "locked");
        inner.write(value, key);
    }
    // Being noexcept it cannot report a lock, so a removal goes through even while `locked` is
    // set.
    void remove(const QString& key) noexcept override
    {
        note();
        inner.remove(key);
    }
    std::atomic<bool> locked = false;
    mutable std::atomic<int> onMainThread = 0;
    mutable std::atomic<int> calls = 0;

private:
    // Needs a living QCoreApplication, whose thread counts as the main one. The counters are
    // mutable because `load` is const, and atomic because calls may come from another thread.
    void note() const
    {
        ++calls;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMainThread;
    }
    MemorySecretStore inner;
};

// The relay side as far as the hand-over reaches it: what the phone gives is recorded.
class RecordingRelay final : public RelaySide {
public:
    DeviceIdentity key{X25519::PrivateKey::generate()};
    std::vector<QByteArray> nameKeys;
    bool needsAccount = true;
    std::optional<RelayAccount> adopted;
    // Each hand-over overwrites all of its fields, so an empty one means either that no call came
    // or that the call brought nothing.
    std::optional<QByteArray> person, personKey, provenKey;
    std::optional<SignedPersonCard> personCard;
    std::optional<NameGift> gift;

    [[nodiscard]] const DeviceIdentity* identity() const override { return &key; }
    [[nodiscard]] std::optional<DeviceCard> cardForPhones() const override
    {
        return DeviceCard(key, DeviceKind::mac, u"Biurko");
    }
    [[nodiscard]] bool wantsAccount() const override { return needsAccount; }
    Task<std::optional<RelayAccount>> mintAccount(QString, DeviceKind) override { co_return std::nullopt; }
    Task<PlivResponse> adopt(std::optional<RelayAccount> account) override
    {
        adopted = std::move(account);
        // Cleared even when `account` is empty: one call of adopt is enough for wantsAccount to
        // say no.
        needsAccount = false;
        co_return PlivResponse{};
    }
    Task<std::optional<SignedPersonCard>> adoptPerson(std::optional<QByteArray> p, std::optional<QByteArray> k,
                                                      std::optional<SignedPersonCard> card) override
    {
        person = std::move(p);
        personKey = std::move(k);
        personCard = std::move(card);
        co_return std::nullopt;
    }
    Task<std::optional<SignedPersonCard>> adoptName(std::optional<NameGift> g,
                                                    std::optional<QByteArray> proven) override
    {
        gift = std::move(g);
        provenKey = std::move(proven);
        co_return std::nullopt;
    }
    // The optional always holds a value here: true until adoptPerson has brought a person key,
    // false after.
    Task<std::optional<bool>> waitingForIdentity() override { co_return !personKey; }
    [[nodiscard]] std::vector<QByteArray> trustedNameKeys() const override { return nameKeys; }
    [[nodiscard]] std::optional<IncomingNow> incomingRow() const override { return std::nullopt; }
    void reloadPeople() override {}
    void attach(StationCalls) override {}
};

// The Station with fakes around it and the real listener on loopback.
struct Harness {
    fs::path root = test::freshFolder("station");
    Settings settings{root / "settings.json"};
    WatchedKeys keys;
    MemorySharedStore shared;
    SystemClock clock;
    SystemClock linkClock;
    /// The Station's own time; the phone's side keeps `clock`.
    Clock* stationClock;
    fs::path downloads;
    RecordingClipboard clipboard;
    // Declared after the stores, clocks and clipboard its parts refer to, so it is destroyed
    // before them.
    std::unique_ptr<Station> station;
    std::vector<Arrival> announced;
    /// Plugged in before each start when set.
    RelaySide* relay = nullptr;
    /// The keyring's queue the Station shares; none gives it one of its own.
    KeyringWorker* keyring = nullptr;

    struct Options {
        Clock* time = nullptr;
        std::optional<fs::path> downloads;
        KeyringWorker* keyring = nullptr;
    };
    // Delegates instead of using a default argument, which would need the member initializers of
    // Options before Harness is complete.
    Harness() : Harness(Options{}) {}
    explicit Harness(const Options& options)
        : stationClock(options.time ? options.time : &clock),
          downloads(options.downloads.value_or(root / "Downloads")),
          keyring(options.keyring)
    {
        make();
    }
    // Reset `station` before calling this again, since the new Station is built before the
    // assignment lets go of the old one. Pass false when the start is expected to fail.
    void make(bool waitUntilListening = true)
    {
        auto parts = stationParts(root, settings, keys, shared, *stationClock, linkClock, {.clipboard = &clipboard});
        parts.folders.downloads = downloads;
        parts.keyring = keyring;
        station = std::make_unique<Station>(std::move(parts));
        station->onArrival = [this](const Arrival& arrival) { announced.push_back(arrival); };
        if (relay)
            station->setRelay(relay);
        station->start(false);
        if (waitUntilListening)
            EXPECT_TRUE(test::waitFor([&] { return station->status() == Station::Status::listening; }));
    }
    // Reads the port afresh at each call, so it stays right after a restart. The Station must have
    // a port, as the optional is not checked.
    Uplink::Endpoint endpoint() const { return {QStringLiteral("127.0.0.1"), *station->port()}; }
};

} // namespace plivok::test
