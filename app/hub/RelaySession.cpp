/*
 * Registers a mailbox with the relay and runs a parcel receiver on it. connect() raises
 * generation_ and spawns refresh(), which sorts the registration result with classify() and
 * normally ends in startReceiver(); a passing failure also schedules retry(). Coroutines carry the
 * generation they began with and compare it after waiting, because connect() or drop() may have
 * run meanwhile. Results reach the owner through hooks_, and the owner supplies the account and
 * keys again when a retry asks for them.
 */
#include "app/hub/RelaySession.h"

#include "app/hub/OwnSecrets.h"

#include "base/Log.h"
#include "kit/parcels/SendFailure.h"
#include "kit/relay/RelayAPIError.h"
#include "platform/Http.h"
#include "platform/KeyringWorker.h"
#include "platform/SecretStore.h"

#include <QMetaObject>
#include <QUuid>

#include <cstdint>

namespace plivok {

namespace {

constexpr Log log{"skrzynka"};

enum class Outcome : std::uint8_t { done, refused, unknownBox, passing, other };

// A null pointer means success. RelayAPIError cases other than the two tested leave the try block
// normally and are judged by isTransient(), like any other exception.
Outcome classify(const std::exception_ptr& failure)
{
    if (!failure)
        return Outcome::done;
    try {
        std::rethrow_exception(failure);
    } catch (const RelayAPIError& error) {
        if (error.which() == RelayAPIError::Case::unauthorized)
            return Outcome::refused;
        if (error.which() == RelayAPIError::Case::notFound)
            return Outcome::unknownBox;
    } catch (...) {
    }
    return SendFailure::isTransient(failure) ? Outcome::passing : Outcome::other;
}

// Turns a thrown failure into a returned value, because C++ forbids co_await inside a catch block
// and callers need to wait again while handling one. Null means success, so a plain truth test on
// the result is true on failure.
Task<std::exception_ptr> attempt(Task<void> request)
{
    try {
        co_await std::move(request);
    } catch (...) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

// Both parameters are taken by value: this runs as its own task and may outlast the refresh() that
// spawned it.
Task<void> deleteQuietly(std::shared_ptr<BoxClient> client, BoxKeys keys)
{
    co_await attempt(client->deleteBox(keys.box, keys.readKey)); // best effort: an old box may linger
}

} // namespace

RelaySession::RelaySession(HttpClient& http, Clock& clock, SecretStore& secrets, KeyringWorker& keyring,
                           std::filesystem::path staging, Hooks hooks)
    : clock_(clock),
      secrets_(secrets),
      keyring_(keyring),
      staging_(std::move(staging)),
      hooks_(std::move(hooks)),
      reach_(http,
             [](bool answering, const QString& reason) {
                 if (!answering)
                     log.warning("przekaźnik nie odpowiada (%1); paczki przez internet poczekają, aż wróci", reason);
                 else
                     log.notice("przekaźnik znów odpowiada");
             }),
      home_(std::make_unique<QObject>())
{
}

RelaySession::~RelaySession()
{
    // The tasks are cancelled before the receiver stops, as they use this object's members. stop()
    // is called directly here, not through retire(), because a call queued on home_ would be
    // discarded when home_ is destroyed.
    scope_.cancel();
    if (receiver_)
        receiver_->stop();
}

std::shared_ptr<BoxClient> RelaySession::client(const RelayAccount& account)
{
    return std::make_shared<BoxClient>(account.server, reach_, clock_);
}

void RelaySession::setReceiving(bool on)
{
    if (receiving_ == on)
        return;
    receiving_ = on;
    if (hooks_.receivingChanged)
        hooks_.receivingChanged();
}

void RelaySession::connect(RelayAccount account, BoxKeys keys, DeviceIdentity identity)
{
    // Raising the generation makes an earlier refresh() or retry() stale at its next check. The
    // receiver already running is left alone until startReceiver() replaces it.
    const auto generation = ++generation_;
    std::exchange(boxRetry_, {}).cancel();
    scope_.spawn(refresh(std::move(account), std::move(keys), generation, std::move(identity)));
}

void RelaySession::idle()
{
    setReceiving(false);
}

void RelaySession::drop()
{
    ++generation_;
    std::exchange(boxRetry_, {}).cancel();
    retire(std::move(receiver_));
    hooks_.clearIncoming();
    setReceiving(false);
}

void RelaySession::mailboxGone(std::int64_t generation)
{
    // A late report from a replaced receiver is ignored: if generation 3 reports after connect()
    // has made 4, the new receiver stays.
    if (generation != generation_)
        return;
    retire(std::move(receiver_));
    hooks_.clearIncoming();
    setReceiving(false);
    hooks_.startLater();
}

bool RelaySession::listNow()
{
    // Both are tested because idle() clears receiving_ but leaves receiver_ in place.
    if (!receiving_ || !receiver_)
        return false;
    receiver_->listNow();
    return true;
}

void RelaySession::retire(std::unique_ptr<ParcelReceiver> receiver)
{
    if (!receiver)
        return;
    // The lambda owns the receiver, so it lives until stop() has run and is freed along with the
    // queued call. The caller's receiver_ is already null by then.
    QMetaObject::invokeMethod(
        home_.get(), [gone = std::shared_ptr<ParcelReceiver>(std::move(receiver))] { gone->stop(); },
        Qt::QueuedConnection);
}

Task<void> RelaySession::refresh(RelayAccount account, BoxKeys keys, std::int64_t generation, DeviceIdentity identity)
{
    const auto box = client(account);
    BoxKeys working = keys;
    bool confirmed = false;
    const auto failure = co_await attempt(box->registerBox(working, account.token));
    switch (classify(failure)) {
    case Outcome::done:
        confirmed = true;
        break;
    case Outcome::refused:
        if (generation == generation_)
            hooks_.refused();
        co_return;
    case Outcome::unknownBox: {
        if (generation != generation_)
            co_return;
        const BoxKeys fresh = BoxKeys::generate();
        // The new keys are stored before the relay hears of them, so a crash never leaves a mailbox
        // that this computer cannot name.
        bool stored = true;
        try {
            co_await keyring_.run([secrets = &secrets_, fresh] { fresh.save(*secrets, OwnSecrets::box); });
        } catch (const std::exception&) {
            stored = false;
        }
        // A failed save short-circuits the test, so the relay is not asked to register keys that
        // were not stored. A non-null result from attempt() means that registration failed.
        if (!stored || co_await attempt(box->registerBox(fresh, account.token))) {
            log.error("skrzynka: nowej nie da się założyć");
            setReceiving(false);
            hooks_.startLater();
            co_return;
        }
        // The old mailbox is deleted only once its replacement is registered, and in a separate
        // task, so the receiver's start does not wait for it.
        scope_.spawn(deleteQuietly(box, working));
        working = fresh;
        hooks_.replaced(fresh);
        confirmed = true;
        break;
    }
    case Outcome::passing:
        if (generation != generation_)
            co_return;
        // The receiver still starts below with the existing keys, but confirmed stays false. If
        // registration times out now and succeeds on the retry 60 seconds later, boxReady() is
        // called then, from retry().
        scheduleRetry(generation);
        break;
    case Outcome::other:
        log.error("skrzynka: serwer jej nie odświeżył (%1)", SendFailure::logReason(failure));
        break;
    }
    if (generation != generation_)
        co_return;
    startReceiver(account, working, generation, identity);
    // The generation is compared again because startReceiver() calls the owner's hooks, which may
    // have begun another one.
    if (confirmed && generation == generation_)
        hooks_.boxReady();
}

void RelaySession::startReceiver(const RelayAccount& account, const BoxKeys& keys, std::int64_t generation,
                                 const DeviceIdentity& identity)
{
    // The old receiver is stopped before the new one is built, so two never work one mailbox at once.
    if (receiver_)
        receiver_->stop();
    // The queued call stops this receiver a second time, so stop() has to tolerate being repeated.
    retire(std::move(receiver_));
    hooks_.clearIncoming();
    // A fresh folder name keeps the new receiver's files apart from those of the old one, which
    // may not be freed yet.
    const auto folder = staging_ / QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    receiver_ = std::make_unique<ParcelReceiver>(keys, identity.copy(), folder, client(account), clock_,
                                                 hooks_.receiverHooks(generation));
    if (receiverTiming)
        receiver_->timing = *receiverTiming;
    receiver_->start();
    setReceiving(true);
}

void RelaySession::scheduleRetry(std::int64_t generation)
{
    // When retry() schedules its successor, the handle cancelled here is that of the task still
    // running, so retry() must not wait on anything after this call.
    std::exchange(boxRetry_, {}).cancel();
    boxRetry_ = scope_.spawn(retry(generation));
}

Task<void> RelaySession::retry(std::int64_t generation)
{
    co_await clock_.sleep(retryDelay);
    if (generation != generation_)
        co_return;
    // Account and keys are fetched after the sleep, so the retry uses those valid now and not
    // those of the failed attempt.
    const auto current = hooks_.current();
    if (!current)
        co_return;
    const auto& [account, keys] = *current;
    const auto failure = co_await attempt(client(account)->registerBox(keys, account.token));
    // A stale result is at most logged; it calls no hook and schedules nothing.
    if (generation != generation_) {
        if (classify(failure) == Outcome::other)
            log.error("skrzynka: serwer jej nie odświeżył (%1)", SendFailure::logReason(failure));
        co_return;
    }
    switch (classify(failure)) {
    case Outcome::done:
        hooks_.boxReady();
        break;
    case Outcome::refused:
        hooks_.refused();
        break;
    case Outcome::unknownBox:
        // The mailbox is not replaced here: the owner is asked to connect again, which leaves
        // making new keys to refresh() alone.
        hooks_.reconnect();
        break;
    case Outcome::passing:
        scheduleRetry(generation);
        break;
    case Outcome::other:
        log.error("skrzynka: serwer jej nie odświeżył (%1)", SendFailure::logReason(failure));
        break;
    }
}

} // namespace plivok
