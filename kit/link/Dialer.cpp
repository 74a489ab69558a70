#include "kit/link/Dialer.h"

#include "base/Await.h"
#include "kit/link/PlivError.h"

namespace plivok {

namespace {

using Winner = std::unique_ptr<MacConnection>;

// One dial: both paths, the two deadlines and the waiting caller. Every event runs on the dialler's thread.
struct Race : std::enable_shared_from_this<Race> {
    Race(Clock& clock, Duration waitForDirect) : clock(clock), waitForDirect(waitForDirect) {}

    Clock& clock;
    Duration waitForDirect;
    Completion<Winner> done;
    bool decided = false;
    bool directFailed = false;
    bool normalFailed = false;
    bool waitOver = false;
    std::unique_ptr<LinkStream> heldNormal; // ready, waiting for the direct path to win or lose
    std::exception_ptr lastError = std::make_exception_ptr(PlivError(PlivError::Case::timeout));
    Timer waitEnd;
    Timer deadline;
    std::shared_ptr<Race> running; // the race itself, until it is decided, whether anybody waits or not
    Scope paths;                   // last, so that it goes first

    void start(Completion<Winner> caller, Dialer::Connector normal, Dialer::Connector direct, Duration timeout)
    {
        done = std::move(caller);
        running = shared_from_this();
        const bool hasDirect = bool(direct);
        if (hasDirect)
            paths.spawn(run(shared_from_this(), std::move(direct), true));
        else
            directFailed = true;
        paths.spawn(run(shared_from_this(), std::move(normal), false));
        if (decided)
            return;
        const std::weak_ptr<Race> weak = weak_from_this();
        if (hasDirect && waitForDirect > Duration::zero())
            waitEnd = clock.after(waitForDirect, [weak] {
                if (const auto self = weak.lock())
                    self->onWaitOver();
            });
        else
            waitOver = true;
        deadline = clock.after(timeout, [weak] {
            if (const auto self = weak.lock())
                self->fail(std::make_exception_ptr(PlivError(PlivError::Case::timeout)));
        });
    }

    // Whatever was not handed over goes with the race.
    void stop()
    {
        const auto keep = std::move(running);
        decided = true;
        waitEnd.cancel();
        heldNormal.reset();
        paths.cancel();
        deadline.cancel();
    }

    static Task<void> run(std::shared_ptr<Race> self, Dialer::Connector connect, bool direct)
    {
        std::unique_ptr<LinkStream> stream;
        std::exception_ptr error;
        try {
            stream = co_await connect();
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            self->failed(direct, error);
        else
            self->ready(direct, std::move(stream));
    }

    void ready(bool direct, std::unique_ptr<LinkStream> stream)
    {
        if (decided)
            return;
        if (direct) {
            finish(std::move(stream), true);
            return;
        }
        if (directFailed || waitOver) {
            finish(std::move(stream), false);
            return;
        }
        heldNormal = std::move(stream);
    }

    void failed(bool direct, std::exception_ptr error)
    {
        if (decided)
            return;
        lastError = std::move(error);
        if (direct) {
            directFailed = true;
            if (heldNormal)
                finish(std::move(heldNormal), false);
            else if (normalFailed)
                fail(lastError);
        } else {
            normalFailed = true;
            if (directFailed)
                fail(lastError);
        }
    }

    void onWaitOver()
    {
        waitOver = true;
        if (!decided && heldNormal)
            finish(std::move(heldNormal), false);
    }

    // A winner that nobody waits for any more is closed here, as it goes.
    void finish(std::unique_ptr<LinkStream> stream, bool direct)
    {
        if (decided)
            return;
        const auto keep = shared_from_this();
        stop();
        done.succeed(std::make_unique<MacConnection>(std::move(stream), direct, clock));
    }

    void fail(std::exception_ptr error)
    {
        if (decided)
            return;
        const auto keep = shared_from_this();
        stop();
        done.fail(std::move(error));
    }
};

} // namespace

Dialer::Dialer(Clock& clock, Duration waitForDirect) : clock_(clock), waitForDirect_(waitForDirect) {}

// A caller that stops waiting leaves the race to run to its end: only a winner, the failure of every
// path or the deadline ends it, so that a dial behaves the same whoever still listens.
Task<std::unique_ptr<MacConnection>> Dialer::dial(Connector normal, Connector direct, Duration timeout)
{
    auto race = std::make_shared<Race>(clock_, waitForDirect_);
    co_return co_await suspend<Winner>(
        [&](Completion<Winner> done) { race->start(std::move(done), std::move(normal), std::move(direct), timeout); });
}

} // namespace plivok
