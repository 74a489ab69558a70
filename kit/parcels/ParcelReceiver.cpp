/*
 * Keeps the mailbox listed and sees each delivery through to its receipt. listLoop() queues new
 * deliveries, startPending() gives each a run(), and run() repeats receive() until it yields an
 * outcome, then sends the receipt. The sets keyed by delivery id are shared by all of these;
 * RunEnd clears a run's entries however it ends, and generation_ keeps a run from before a stop()
 * away from the entries of a later start(). Download slots and shares are handed out through
 * waiter lists at the end.
 */
#include "kit/parcels/ParcelReceiver.h"

#include "base/Log.h"
#include "kit/parcels/SendFailure.h"
#include "kit/parcels/ShareId.h"
#include "kit/relay/RelayAPIError.h"

#include <algorithm>

namespace plivok {

namespace {

constexpr Log log{"odbiornik"};

/// Who gives up a receipt for good: the relay no longer knows the delivery, or refuses it with a reason.
bool finalRefusal(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RelayAPIError& refusal) {
        // A 403 that carries a code is final, while a 403 without one or a 503 is tried again.
        return refusal.which() == RelayAPIError::Case::notFound
               || (refusal.which() == RelayAPIError::Case::status && refusal.httpStatus() <= 499 && refusal.code());
    } catch (...) {
        return false;
    }
}

} // namespace

/// The end of a run that was stopped before it could end itself: the parcel is told ended, the run
/// leaves the books, and the next delivery may start.
class ParcelReceiver::RunEnd {
public:
    RunEnd(ParcelReceiver& receiver, QString id, int generation)
        : receiver_(receiver), id_(std::move(id)), generation_(generation)
    {
    }
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;
    ~RunEnd()
    {
        // Reached with done_ unset when run() was cancelled or left by an exception. During
        // destruction of the receiver nothing is touched.
        if (!done_ && !receiver_.dying_)
            complete(true);
    }

    /// Ends what is left of the run; with `announce`, also tells the panel that the parcel ended.
    void complete(bool announce)
    {
        done_ = true;
        ParcelReceiver& r = receiver_;
        r.watching_.remove(id_);
        // The removal stands first in the condition, so the entry goes even when nothing is
        // announced.
        if (r.shown_.remove(id_) && announce && r.hooks_.incoming)
            r.scope_.spawn(r.hooks_.incoming(IncomingParcelEvent::endOf(id_)));
        // Erased whatever the generation, because startPending() holds back a delivery listed anew
        // until the old run with the same id has left.
        r.running_.erase(id_);
        // After a stop() and start() the same id may be queued again; an older run must not delete
        // the entries made for the new one.
        if (r.generation_ == generation_) {
            r.queued_.remove(id_);
            r.senders_.erase(id_);
            r.resting_.remove(id_);
        }
        r.startPending();
    }

private:
    ParcelReceiver& receiver_;
    QString id_;
    int generation_;
    bool done_ = false;
};

ParcelReceiver::ParcelReceiver(BoxKeys keys, DeviceIdentity identity, std::filesystem::path staging,
                               std::shared_ptr<BoxClient> client, Clock& clock, Hooks hooks, bool links)
    : keys_(std::move(keys)),
      identity_(std::move(identity)),
      staging_(std::move(staging)),
      client_(std::move(client)),
      clock_(clock),
      hooks_(std::move(hooks)),
      links_(links),
      scope_([](const std::exception_ptr& error) {
          try {
              std::rethrow_exception(error);
          } catch (const std::exception& failure) {
              log.error("zadanie odbiornika: %1", QString::fromUtf8(failure.what()));
          } catch (...) {
          }
      })
{
}

ParcelReceiver::~ParcelReceiver()
{
    // Must be set before the cancel, since the destructors that the cancel sets off read it.
    dying_ = true;
    scope_.cancel();
}

void ParcelReceiver::start()
{
    if (started_)
        return;
    started_ = true;
    // Marks the runs started from here on, so that those left from before the last stop() can be
    // told apart.
    ++generation_;
    loop_ = scope_.spawn(listLoop());
}

void ParcelReceiver::stop()
{
    if (!started_)
        return;
    // Cleared first, so that the runs ending below cannot start pending deliveries through
    // startPending().
    started_ = false;
    std::exchange(loop_, {}).cancel();
    // Cancelling a run can destroy its RunEnd, which erases from running_; walking a copy keeps
    // the iteration valid.
    std::vector<TaskRef> runs;
    runs.reserve(running_.size());
    for (const auto& [id, run] : running_)
        runs.push_back(run);
    for (const TaskRef& run : runs)
        run.cancel();
    for (const Completion<void>& waiter : std::exchange(slotWaiters_, {}))
        waiter.succeed();
    pending_.clear();
    queued_.clear();
    senders_.clear();
    resting_.clear();
    listingSince_.reset();
    // The next start() lists from the beginning again. finished_ is kept, so deliveries already
    // dealt with are not run twice.
    cursor_ = 0;
    wakeSleepers();
}

// Replaces the listing under way and cuts short the waits in pause(), so failed runs try again at
// once. The cursor and the queue stay; a run in pauseUntil() goes back to sleep until its
// deadline.
void ParcelReceiver::listNow()
{
    if (!started_)
        return;
    std::exchange(loop_, {}).cancel();
    loop_ = scope_.spawn(listLoop());
    wakeSleepers();
}

// A successful listing is followed by the next without a pause, so the pace is set by how long
// listDeliveries() takes. Only failures back off, and one success resets their count.
Task<void> ParcelReceiver::listLoop()
{
    int failures = 0;
    for (;;) {
        ++listsStarted_;
        const Uptime began = clock_.uptime();
        listingSince_ = began;
        std::vector<Delivery> listed;
        bool failed = false;
        bool gone = false;
        try {
            listed = co_await client_->listDeliveries(cursor_, keys_.box, keys_.readKey);
        } catch (const RelayAPIError& error) {
            failed = true;
            gone = error.which() == RelayAPIError::Case::notFound;
        } catch (...) {
            failed = true;
        }
        // listNow() may have started another loop meanwhile; its start time must not be wiped
        // here.
        if (listingSince_ == began)
            listingSince_.reset();
        if (failed) {
            if (gone) {
                log.notice("skrzynka zniknęła z przekaźnika");
                loop_ = {}; // this loop ends by itself, after its report
                stop();
                if (hooks_.problem)
                    co_await hooks_.problem(QString::fromUtf8(ReceiverText::mailboxGone));
                co_return;
            }
            ++failures;
            co_await pause(Timing::backoff(failures));
            continue;
        }
        for (const Delivery& delivery : listed) {
            // Moved on before the filters, so a skipped entry does not come back with the next
            // listing.
            cursor_ = std::max(cursor_, delivery.seq);
            if (!started_ || !isShareId(delivery.id))
                continue;
            if (queued_.contains(delivery.id) || finished_.contains(delivery.id))
                continue;
            queued_.insert(delivery.id);
            senders_[delivery.id] = delivery.from;
            pending_.emplace_back(delivery, clock_.uptime());
            startPending();
        }
        ++lists_;
        failures = 0;
    }
}

void ParcelReceiver::startPending()
{
    while (started_) {
        // A delivery whose earlier run is still winding up is passed over and others go ahead;
        // that run's RunEnd calls this again.
        const auto next =
            std::ranges::find_if(pending_, [&](const auto& entry) { return !running_.contains(entry.first.id); });
        if (next == pending_.end())
            return;
        auto [delivery, listed] = std::move(*next);
        pending_.erase(next);
        const QString id = delivery.id;
        // Entered before the task is spawned, so that a run which ends inside spawn() finds its
        // entry and removes it. The reference is then stored only if the entry is still there, or
        // a finished run would block its id for good.
        running_[id] = TaskRef{};
        const TaskRef ref = scope_.spawn(run(std::move(delivery), listed, generation_));
        if (const auto entry = running_.find(id); entry != running_.end())
            entry->second = ref;
    }
}

// Two kinds of waiting alternate here: short backoffs through pause(), and the long wait until
// retryAt that noteFailure() sets. The run leaves the loop only with an outcome or by being
// cancelled.
Task<void> ParcelReceiver::run(Delivery delivery, Uptime listed, int generation)
{
    RunEnd end{*this, delivery.id, generation};
    int attempt = 0;
    std::optional<ReceiveOutcome> outcome;
    for (;;) {
        // stuck_ outlasts a stop(), so a delivery that kept failing waits out its time even in a
        // new run.
        if (const auto record = stuck_.find(delivery.id); record != stuck_.end() && record->second.retryAt) {
            resting_.insert(delivery.id);
            co_await pauseUntil(*record->second.retryAt);
            resting_.remove(delivery.id);
        }
        std::exception_ptr failure;
        try {
            outcome = co_await receive(delivery, listed);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            clearStuck(delivery.id);
            break;
        }
        log.warning("próba paczki nieudana: %1", SendFailure::logReason(failure));
        // Transient failures are not counted by noteFailure(), so they never lead to a long wait
        // or a problem text.
        if (SendFailure::isTransient(failure)) {
            co_await pause(Timing::backoff(++attempt));
            continue;
        }
        if (co_await noteFailure(delivery, failure))
            continue;
        co_await pause(Timing::backoff(++attempt));
    }

    watching_.remove(delivery.id);
    // The end is announced before the receipt is sent, so a relay that cannot be reached does not
    // keep the parcel on screen.
    if (shown_.remove(delivery.id) && hooks_.incoming)
        co_await hooks_.incoming(IncomingParcelEvent::endOf(delivery.id));

    // Discarded and held deliveries get no receipt.
    if (outcome == ReceiveOutcome::received || outcome == ReceiveOutcome::rejected) {
        const DeliveryResult result =
            outcome == ReceiveOutcome::received ? DeliveryResult::received : DeliveryResult::rejected;
        for (int tries = 1;; ++tries) {
            std::exception_ptr failure;
            try {
                co_await client_->sendDeliveryReceipt(delivery.id, result, keys_.box, keys_.readKey);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure || finalRefusal(failure))
                break;
            co_await pause(Timing::backoff(tries));
        }
    }
    // A held delivery is not marked finished and can be taken up when it is listed again. A run
    // from before a restart marks nothing either.
    if (outcome && outcome != ReceiveOutcome::held && generation_ == generation)
        finished_.insert(delivery.id);
    end.complete(false);
}

// Returns false while the failures are below quickTries, which leaves the caller to a short
// backoff. From then on each failure adds a round, sets retryAt further ahead and returns true.
// The count falls back only through clearStuck() or when the record is pushed out.
Task<bool> ParcelReceiver::noteFailure(Delivery delivery, std::exception_ptr error)
{
    const QString id = delivery.id;
    if (!stuck_.contains(id)) {
        // stuckOrder_ lists the keys of stuck_ from oldest to newest, and the two must change
        // together. A delivery pushed out here starts counting afresh if it fails again.
        if (qsizetype(stuckOrder_.size()) >= stuckLimit) {
            stuck_.erase(stuckOrder_.front());
            stuckOrder_.pop_front();
        }
        stuckOrder_.push_back(id);
    }
    Stuck& record = stuck_[id];
    ++record.failures;
    if (record.failures < timing.quickTries)
        co_return false;
    ++record.rounds;
    record.retryAt = clock_.uptime() + Timing::longBackoff(record.rounds);
    // Set before anything is awaited, so a record leads to at most one problem text, and to none
    // if the sender is neither known nor an agent.
    const bool reported = std::exchange(record.reported, true);
    if (!reported && hooks_.trust && hooks_.problem) {
        const SenderTrust trust = co_await hooks_.trust(delivery.from);
        if (trust == SenderTrust::known || trust == SenderTrust::agent) {
            bool space = false;
            try {
                std::rethrow_exception(error);
            } catch (const ReceiveError&) {
                space = true;
            } catch (...) {
            }
            co_await hooks_.problem(space ? ReceiverText::noSpace() : ReceiverText::receiveFailed());
        }
    }
    co_return true;
}

void ParcelReceiver::clearStuck(const QString& id)
{
    if (stuck_.erase(id) > 0)
        std::erase(stuckOrder_, id);
}

// Ends when the timer fires or when wakeSleepers() completes it, whichever comes first, so callers
// must not take its return as proof that the time has passed.
Task<void> ParcelReceiver::pause(Duration duration)
{
    const std::uint64_t id = ++nextSleeper_;
    co_await suspend<void>([this, id, duration](const Completion<void>& done) {
        sleepers_[id] = done;
        struct Sleeper {
            ParcelReceiver* receiver;
            std::uint64_t id;
            Timer timer;
            Sleeper(ParcelReceiver* r, std::uint64_t i, Timer t) : receiver(r), id(i), timer(std::move(t)) {}
            // Moving empties the source, so that only the last holder erases the entry and not a
            // temporary on its way.
            Sleeper(Sleeper&& other) noexcept
                : receiver(std::exchange(other.receiver, nullptr)), id(other.id), timer(std::move(other.timer))
            {
            }
            ~Sleeper()
            {
                if (receiver && !receiver->dying_)
                    receiver->sleepers_.erase(id);
            }
        };
        return Sleeper{this, id, clock_.after(duration, [done] { done.succeed(); })};
    });
}

Task<void> ParcelReceiver::pauseUntil(Uptime deadline)
{
    for (;;) {
        const Uptime now = clock_.uptime();
        if (now >= deadline)
            co_return;
        // Rounded up, because a remainder below one unit of Duration would otherwise become a wait
        // of 0 and the loop would spin until the deadline.
        co_await pause(std::chrono::ceil<Duration>(deadline - now));
    }
}

void ParcelReceiver::wakeSleepers()
{
    // The map is emptied first: a woken task may erase its own entry or pause again while this
    // loop is still going.
    for (const auto& [id, done] : std::exchange(sleepers_, {}))
        done.succeed();
}

Task<void> ParcelReceiver::acquireSlot()
{
    // Being woken is no promise of a slot, as another task may take it before this one resumes, so
    // the count is looked at again.
    for (;;) {
        if (downloading_ < slotCount) {
            ++downloading_;
            co_return;
        }
        co_await suspend<void>([this](Completion<void> done) { slotWaiters_.push_back(std::move(done)); });
    }
}

void ParcelReceiver::releaseSlot()
{
    --downloading_;
    // Passes over waiters that no longer wait, for a wake-up spent on one of them would leave the
    // free slot unused while others queue.
    while (!slotWaiters_.empty()) {
        const Completion<void> next = slotWaiters_.front();
        slotWaiters_.pop_front();
        if (next.waiting()) {
            next.succeed();
            return;
        }
    }
}

// Nothing suspends between the last look at busyShares_ and the insert, so two tasks cannot both
// take the share.
Task<void> ParcelReceiver::acquireShare(QString share)
{
    while (busyShares_.contains(share))
        co_await suspend<void>(
            [this, share](Completion<void> done) { shareWaiters_[share].push_back(std::move(done)); });
    busyShares_.insert(share);
}

void ParcelReceiver::releaseShare(const QString& share)
{
    busyShares_.remove(share);
    // Every waiter looks again; the first to resume takes the share and the others queue anew.
    auto waiters = shareWaiters_.extract(share);
    if (waiters.empty())
        return;
    // The list was taken out of the map beforehand, so a waiter that queues again lands in a new
    // one and is not woken twice by this loop.
    for (const Completion<void>& waiter : waiters.mapped())
        waiter.succeed();
}

// Waits until every queued delivery rests and the mailbox has been looked at since the call, or
// until time runs out. Returns the senders of the deliveries still busy, one key for each, so a
// sender can appear more than once.
Task<std::vector<QByteArray>> ParcelReceiver::settle(Duration within)
{
    const Uptime deadline = clock_.uptime() + within;
    const int lists0 = lists_;
    const int started0 = listsStarted_;
    while (started_ && clock_.uptime() < deadline) {
        // A listing begun after the call and unanswered for quietList counts as having nothing
        // new.
        const bool quiet =
            listsStarted_ > started0 && listingSince_ && clock_.uptime() - *listingSince_ >= timing.quietList;
        const bool allResting = std::ranges::all_of(queued_, [&](const QString& id) { return resting_.contains(id); });
        if (allResting && (lists_ > lists0 || quiet))
            break;
        co_await clock_.sleep(std::chrono::milliseconds{100});
    }
    std::vector<QString> busy;
    for (const QString& id : queued_)
        if (!resting_.contains(id))
            busy.push_back(id);
    // A QSet has no fixed order; sorting by id gives the same keys in the same order each time.
    std::ranges::sort(busy);
    std::vector<QByteArray> keys;
    for (const QString& id : busy)
        if (const auto sender = senders_.find(id); sender != senders_.end())
            keys.push_back(sender->second);
    co_return keys;
}

} // namespace plivok
