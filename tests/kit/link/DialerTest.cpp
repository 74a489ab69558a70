/*
 * Drives the dialer on a manual clock with two scripted paths, a normal and a direct one, and
 * records which wins, when, and what happens to the loser. Each path is a real socket pair: the
 * stream owns one end and the test watches the other, so a dropped stream shows as end of file.
 * Time moves only when a test advances the clock, which makes the expected times exact. The final
 * test checks the freshness rules of a finished connection on the same kind of clock.
 */
#include "MacPair.h"

#include "kit/link/Dialer.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivError.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <optional>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// One path of a dial: after `delay` it is ready, or fails with `error`; never, without a delay.
struct Path {
    std::optional<Duration> delay;
    QString error;
};

// A stream over one end of a socket pair whose other end the test keeps, to see whether it was closed.
struct Probe {
    int peer = -1;
    bool closed() const
    {
        char byte;
        // Zero means end of file, so the stream's end is closed; an open socket with nothing to
        // read gives -1 instead. The call takes a byte if one is waiting.
        return ::recv(peer, &byte, 1, MSG_DONTWAIT) == 0;
    }
};

// Builds a connector that plays one path. Clock and probe are held by reference and must outlive
// the dial, while the path is copied.
Dialer::Connector connector(ManualClock& clock, const Path& path, Probe& probe)
{
    return [&clock, path, &probe]() -> Task<std::unique_ptr<LinkStream>> {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends);
        probe.peer = ends[1];
        const DeviceKey keys[] = {DeviceKey::legacy(QByteArray(32, 'k'))};
        // The stream exists before the wait, so when the coroutine is destroyed or throws, the
        // stream goes with it and the peer sees the close.
        auto stream = std::make_unique<LinkStream>(ends[0], Pairing::tlsParameters(keys), LinkStream::Role::dialling);
        // A path without a delay sleeps an hour, far past the 5 s deadline used in these tests.
        co_await clock.sleep(path.delay.value_or(1h));
        if (!path.error.isEmpty())
            throw PlivError::connectionFailed(path.error);
        co_return stream;
    };
}

struct Outcome {
    std::optional<bool> direct; ///< which path won
    QString error;              ///< or why none did; "timeout" for the deadline
    Duration at{};
    // Keeps the winning connection alive, so that its socket is still open when the probes are
    // read.
    std::shared_ptr<MacConnection> winner;
};

} // namespace

TEST(Dialer, TakesTheRightPathAtTheRightTime)
{
    const Path never{};
    const struct {
        const char* what;
        Path normal;
        std::optional<Path> direct;
        // Counted from the start of the dial, not from when the normal path is ready: with 300ms
        // and a wait of 1500ms the normal path is handed over at 1500ms, not at 1800ms.
        Duration waitForDirect;
        Outcome expected;
    } cases[] = {
        {"no direct path", {300ms}, std::nullopt, 1500ms, {false, {}, 300ms}},
        {"direct within the wait", {300ms}, Path{900ms}, 1500ms, {true, {}, 900ms}},
        {"direct too slow", {300ms}, never, 1500ms, {false, {}, 1500ms}},
        // Ready only after the wait has ended: taken at once rather than held until the deadline.
        {"normal after the wait", {2000ms}, never, 1500ms, {false, {}, 2000ms}},
        {"no wait", {300ms}, never, 0ms, {false, {}, 300ms}},
        {"direct fails while normal waits", {300ms}, Path{500ms, "no route"}, 1500ms, {false, {}, 500ms}},
        {"normal fails, direct comes", {100ms, "refused"}, Path{500ms}, 1500ms, {true, {}, 500ms}},
        {"both fail", {200ms, "first"}, Path{400ms, "second"}, 1500ms, {std::nullopt, "second", 400ms}},
        {"only path fails", {200ms, "refused"}, std::nullopt, 1500ms, {std::nullopt, "refused", 200ms}},
        {"nothing in time", never, never, 1500ms, {std::nullopt, "timeout", 5000ms}},
    };
    for (const auto& row : cases) {
        ManualClock clock;
        Probe normalEnd, directEnd;
        Dialer dialer{clock, row.waitForDirect};
        std::optional<Outcome> outcome;
        const auto started = clock.uptime();
        // Declared after the clock, the probes and the outcome, so it is destroyed before the
        // things its task refers to.
        Scope scope;
        // The lambda captures nothing and takes everything as parameters. Parameters are kept in
        // the coroutine frame, whereas captures would vanish with the temporary lambda once this
        // statement ends.
        scope.spawn([](Dialer& dialer, Dialer::Connector normal, Dialer::Connector direct, ManualClock& clock,
                       Uptime started,
                       std::optional<Outcome>& outcome) -> Task<void> {
            Outcome seen;
            try {
                seen.winner = co_await dialer.dial(std::move(normal), std::move(direct), 5s);
                seen.direct = seen.winner->direct();
            } catch (const PlivError& error) {
                // A timeout is given a fixed word so that the table can tell it from a path's own
                // error text.
                seen.error = error.which() == PlivError::Case::timeout ? QStringLiteral("timeout") : error.detail();
            }
            seen.at = std::chrono::duration_cast<Duration>(clock.uptime() - started);
            // Set last, because the loop below stops as soon as there is an outcome.
            outcome = seen;
        }(dialer, connector(clock, row.normal, normalEnd),
                                                        row.direct ? connector(clock, *row.direct, directEnd)
                                                                   : Dialer::Connector{},
                                                        clock, started, outcome));
        // 100 steps of 100ms are 10 s, twice the deadline, so a dial that hangs fails the
        // assertion instead of looping forever. Table times must be multiples of 100ms to be hit
        // exactly.
        for (int step = 0; step < 100 && !outcome; ++step)
            clock.advance(100ms);
        ASSERT_TRUE(outcome) << row.what;
        EXPECT_EQ(outcome->direct, row.expected.direct) << row.what;
        EXPECT_EQ(outcome->error, row.expected.error) << row.what;
        EXPECT_EQ(outcome->at, row.expected.at) << row.what;
        // The path that was not handed over is closed; the winner is open until its owner drops it.
        EXPECT_EQ(normalEnd.closed(), outcome->direct != false) << row.what;
        if (row.direct)
            EXPECT_EQ(directEnd.closed(), outcome->direct != true) << row.what;
        // No sleep may be left behind, neither the loser's nor the deadline's.
        EXPECT_EQ(clock.pending(), 0u) << row.what;
        ::close(normalEnd.peer);
        // Without a direct path its connector never runs and the peer stays -1.
        if (directEnd.peer >= 0)
            ::close(directEnd.peer);
    }
}

// Cancelling the caller must not cut the dial short: both paths stay open until a winner comes or
// the deadline passes, and only then are both closed.
TEST(Dialer, GoesOnToItsOwnEndWhenTheCallerStopsWaiting)
{
    const struct {
        const char* what;
        Path normal;
        Duration ends; // when both ends are closed: a winner nobody takes, or the deadline
    } cases[] = {
        {"a winner comes", {2000ms}, 2000ms},
        {"nothing comes", {}, 5000ms},
    };
    for (const auto& row : cases) {
        ManualClock clock;
        Probe normalEnd, directEnd;
        Dialer dialer{clock, 1500ms};
        bool resumed = false;
        Scope scope;
        const auto caller = scope.spawn(
            [](Dialer& dialer, Dialer::Connector normal, Dialer::Connector direct, bool& resumed) -> Task<void> {
                (void)co_await dialer.dial(std::move(normal), std::move(direct), 5s);
                resumed = true;
            }(dialer, connector(clock, row.normal, normalEnd), connector(clock, {}, directEnd), resumed));
        clock.advance(100ms);
        caller.cancel();
        Duration at = 100ms;
        // Checks before each step, so for an end at 2000ms the last check that both are open is at
        // 1900ms, and the final advance reaches 2000ms.
        for (; at < row.ends; at += 100ms) {
            ASSERT_FALSE(normalEnd.closed()) << row.what << " at " << at.count();
            ASSERT_FALSE(directEnd.closed()) << row.what << " at " << at.count();
            clock.advance(100ms);
        }
        EXPECT_TRUE(normalEnd.closed()) << row.what;
        EXPECT_TRUE(directEnd.closed()) << row.what;
        // The cancelled caller is not woken by the end of the dial.
        EXPECT_FALSE(resumed) << row.what;
        EXPECT_EQ(clock.pending(), 0u) << row.what;
        ::close(normalEnd.peer);
        ::close(directEnd.peer);
    }
}

TEST(MacConnection, IsFreshWhileYoungUntakenAndConnected)
{
    ManualClock clock;
    auto aging = test::MacPair::make(clock);
    // Freshness ends at exactly 20 s: at 19.9 s the connection still counts, and the next 100ms
    // end it.
    clock.advance(19'900ms);
    EXPECT_TRUE(aging.phone->isFresh());
    clock.advance(100ms);
    EXPECT_FALSE(aging.phone->isFresh());

    auto taken = test::MacPair::make(clock);
    // Taking works once; after that the connection is neither fresh nor to be had by a second
    // taker.
    EXPECT_TRUE(taken.phone->take());
    EXPECT_FALSE(taken.phone->isFresh());
    EXPECT_FALSE(taken.phone->take());

    auto cancelled = test::MacPair::make(clock);
    // A cancelled connection can no longer be taken, however young it is.
    cancelled.phone->cancel();
    EXPECT_FALSE(cancelled.phone->isFresh());
    EXPECT_FALSE(cancelled.phone->take());
}
