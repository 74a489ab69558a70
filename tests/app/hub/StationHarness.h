#pragma once

#include "app/hub/Station.h"
#include "kit/link/Uplink.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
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
    void remove(const QString& key) noexcept override
    {
        note();
        inner.remove(key);
    }
    std::atomic<bool> locked = false;
    mutable std::atomic<int> onMainThread = 0;

private:
    void note() const
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMainThread;
    }
    MemorySecretStore inner;
};

// The Station with fakes around it and the real listener on loopback.
struct Harness {
    fs::path root = test::freshFolder("station");
    Settings settings{root / "settings.json"};
    WatchedKeys keys;
    MemorySharedStore shared;
    SystemClock clock;
    SystemClock linkClock;
    RecordingClipboard clipboard;
    std::unique_ptr<Station> station;
    std::vector<Arrival> announced;
    /// Plugged in before each start when set.
    RelaySide* relay = nullptr;

    Harness() { make(); }
    void make(bool waitUntilListening = true)
    {
        station = std::make_unique<Station>(Station::Parts{settings,
                                                           keys,
                                                           shared,
                                                           clock,
                                                           linkClock,
                                                           {root / "Downloads", root / "data", root / "cache"},
                                                           QStringLiteral("Biurko"),
                                                           false,
                                                           false,
                                                           true,
                                                           &clipboard,
                                                           nullptr,
                                                           nullptr});
        station->onArrival = [this](const Arrival& arrival) { announced.push_back(arrival); };
        if (relay)
            station->setRelay(relay);
        station->start(false);
        if (waitUntilListening)
            EXPECT_TRUE(test::waitFor([&] { return station->status() == Station::Status::listening; }));
    }
    Uplink::Endpoint endpoint() const { return {QStringLiteral("127.0.0.1"), *station->port()}; }
};

} // namespace plivok::test
