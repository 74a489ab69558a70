#pragma once

#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "platform/Power.h"
#include "platform/ScreenLock.h"
#include "platform/UserSession.h"

#include "tests/kit/console/ConsoleTesting.h"

#include <QThreadPool>

#include <map>
#include <mutex>

namespace plivok::test {

class TestScreenLock final : public ScreenLock {
public:
    void lock(bool locked) { set(locked); }
};

class TestUserSession final : public UserSession {
public:
    void activate(bool active) { set(active); }
};

class TestSleep final : public SleepSignals {
public:
    void watch(std::function<void(bool)> changed) override { changed_ = std::move(changed); }
    void delay(std::function<void(SleepDelay)>) override {}
    void sleep() { changed_(true); }

private:
    std::function<void(bool)> changed_;
};

/// Secrets in memory, of which those named in `locked` sit behind a locked keyring: reading or writing
/// them fails.
class PartlyLockedStore final : public SecretStore {
public:
    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const override;
    void write(const QByteArray& value, const QString& key) override;
    void remove(const QString& key) noexcept override { inner.remove(key); }

    MemorySecretStore inner;
    std::vector<QString> locked;
};

/// The console model against a console server of the test's own: an operator key in memory, a manual
/// clock for the session's timer, secrets in memory, and fakes of the screen lock, sleep and the seat.
class ModelRig {
public:
    using Reply = ConsoleServer::Reply;

    /// The login's answer: the owner with every right.
    static Reply login();

    explicit ModelRig(bool storedServer = true);
    ~ModelRig();

    /// Makes the model and lets it load its key and server; with `keys`, those in place of the rig's own.
    void make(SecretStore* store = nullptr, std::optional<Reruvu::Environment::Keys> keys = {});
    /// Makes the model and opens a session; waits until the first refresh and chain check are done.
    void open();
    using Answer = std::function<Reply(const ConsoleServer::Seen&)>;
    /// The answer for requests to `path` (without query; "POST /v1/polecenia" for a new command) from now on.
    void answer(const std::string& path, Reply reply);
    void answer(const std::string& path, Answer answer);
    /// Requests seen whose target begins with `prefix`.
    [[nodiscard]] std::vector<ConsoleServer::Seen> seen(const std::string& prefix) const;
    /// Starts an operation of the model as a view does, without waiting for it.
    void spawn(Task<void> task) { tasks_.spawn(std::move(task)); }
    /// Runs the loop until every request the model sent has had its answer handled, and every operation
    /// spawn() started has ended.
    void settle();

    std::shared_ptr<MemoryKey> chip = std::make_shared<MemoryKey>();
    ConsoleServer console{chip->pub()};
    ManualClock clock;
    SystemClock realClock;
    CurlHttpClient http{realClock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    TestScreenLock screen;
    TestUserSession seat;
    TestSleep* sleep = nullptr;
    std::unique_ptr<Power> power;
    int windows = 0;
    /// The key loader finds the secret store locked, for as long as this is true.
    bool keyStoreLocked = false;
    /// The key loader finds a stored key that does not load, for as long as this is true.
    bool keyDamaged = false;
    /// The key loader fails so, for as long as this holds a case.
    std::optional<KluczBlad::Case> loadFails;
    int loads = 0;
    /// The key the loader finds, none when null; the one made is always `chip`.
    std::shared_ptr<MemoryKey> storedKey = chip;
    /// While true, a key load waits until `releaseLoad` is called.
    bool holdLoad = false;
    Completion<void> releaseLoad;
    /// While true, making a key waits until `releaseMake` is called, as its prompt would.
    bool holdMake = false;
    Completion<void> releaseMake;
    int made = 0;
    int replaced = 0;
    /// What each replacement was given as the forgotten key's public key.
    std::vector<std::optional<QByteArray>> givenUp;
    /// A replacement ends so, once past its hold, and makes nothing.
    std::optional<KluczBlad::Case> replaceFails;
    std::unique_ptr<Reruvu> model;

private:
    mutable std::mutex lock_;
    std::map<std::string, Answer> answers_;
    Scope tasks_;
};

} // namespace plivok::test
