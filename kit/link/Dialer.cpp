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
    Scope paths; // last, so that it goes first

    void start(Completion<Winner> caller, Dialer::Connector normal, Dialer::Connector direct, Duration timeout)
    {
        done = std::move(caller);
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
        decided = true;
        waitEnd.cancel();
        deadline.cancel();
        heldNormal.reset();
        paths.cancel();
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

    void finish(std::unique_ptr<LinkStream> stream, bool direct)
    {
        if (decided)
            return;
        const auto keep = shared_from_this();
        decided = true;
        heldNormal.reset();
        done.succeed(std::make_unique<MacConnection>(std::move(stream), direct, clock));
    }

    void fail(std::exception_ptr error)
    {
        if (decided)
            return;
        const auto keep = shared_from_this();
        decided = true;
        done.fail(std::move(error));
    }
};

struct Stopper {
    std::shared_ptr<Race> race;
    explicit Stopper(std::shared_ptr<Race> race) : race(std::move(race)) {}
    Stopper(Stopper&& other) noexcept : race(std::move(other.race)) {}
    ~Stopper()
    {
        if (race)
            race->stop();
    }
};

} // namespace

Dialer::Dialer(Clock& clock, Duration waitForDirect) : clock_(clock), waitForDirect_(waitForDirect) {}

Task<std::unique_ptr<MacConnection>> Dialer::dial(Connector normal, Connector direct, Duration timeout)
{
    auto race = std::make_shared<Race>(clock_, waitForDirect_);
    co_return co_await suspend<Winner>([&](Completion<Winner> done) {
        race->start(std::move(done), std::move(normal), std::move(direct), timeout);
        return Stopper{race};
    });
}

} // namespace plivok
