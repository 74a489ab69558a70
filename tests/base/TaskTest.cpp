#include "base/Task.h"
#include "base/Clock.h"

#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

Task<int> answer()
{
    co_return 42;
}

Task<int> doubled()
{
    co_return 2 * co_await answer();
}

Task<void> fails()
{
    co_await answer();
    throw std::runtime_error("broken");
}

// Counts its own lifetime, so a test can see that a frame holding it was freed.
struct Witness {
    int* alive;
    explicit Witness(int* count) : alive(count) { ++*alive; }
    ~Witness() { --*alive; }
};

struct Owner {
    ManualClock& clock;
    int resumed = 0;
    int* alive;
    Scope scope; // last, so that its tasks go before the owner's fields

    Owner(ManualClock& clock, int* alive) : clock(clock), alive(alive) {}

    Task<void> waitThenCount()
    {
        Witness held{alive};
        co_await clock.sleep(5s);
        ++resumed;
    }
};

} // namespace

TEST(Task, ReturnsValuesThroughNestedAwaits)
{
    EXPECT_EQ(test::run(doubled()), 84);
}

TEST(Task, ErrorsReachTheAwaiter)
{
    EXPECT_THROW(test::run(fails()), std::runtime_error);
}

TEST(Task, NeverResumesIntoADestroyedOwner)
{
    ManualClock clock;
    int alive = 0;
    auto owner = std::make_unique<Owner>(clock, &alive);
    owner->scope.spawn(owner->waitThenCount());
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(clock.pending(), 1u);

    owner.reset();
    EXPECT_EQ(alive, 0) << "the suspended frame was freed with its owner";
    EXPECT_EQ(clock.pending(), 0u) << "its timer went with it";
    clock.advance(10s);
}

TEST(Task, CancelledTaskStopsAtItsWait)
{
    ManualClock clock;
    int alive = 0;
    Owner owner{clock, &alive};
    const auto first = owner.scope.spawn(owner.waitThenCount());
    const auto second = owner.scope.spawn(owner.waitThenCount());
    first.cancel();
    EXPECT_FALSE(first.running());
    EXPECT_TRUE(second.running());
    clock.advance(5s);
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_FALSE(second.running());
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(owner.scope.running(), 0u);
}

TEST(Task, CancellingItselfTakesEffectAtTheNextWait)
{
    ManualClock clock;
    Scope scope;
    int steps = 0;
    TaskRef self;
    self = scope.spawn([](ManualClock& clock, TaskRef& self, int& steps) -> Task<void> {
        co_await clock.sleep(1s);
        ++steps;
        self.cancel(); // the frame is on the stack: it may not be destroyed here
        ++steps;
        co_await clock.sleep(1s);
        ++steps;
    }(clock, self, steps));
    clock.advance(3s);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(self.running());
}

TEST(Task, OffThreadWorkResumesOnTheCallingThread)
{
    QThread* const main = QThread::currentThread();
    const auto result = test::run([](QThread* main) -> Task<bool> {
        const QThread* worker = co_await offThread([] { return QThread::currentThread(); });
        co_return worker != main&& QThread::currentThread() == main;
    }(main));
    EXPECT_TRUE(result);
}

TEST(Task, OffThreadWorkThatEndsAfterItsCallersThreadReportsNothing)
{
    // Work on a pool that nobody waits for, such as a read of a file that may be a pipe, comes back
    // after the thread that started it has ended, and with it the home its result was to go to.
    QThreadPool pool;
    std::binary_semaphore release{0};
    std::atomic<bool> resumed{false};
    std::unique_ptr<QThread> caller{QThread::create([&] {
        Scope scope;
        scope.spawn([](QThreadPool& pool, std::binary_semaphore& release, std::atomic<bool>& resumed) -> Task<void> {
            co_await offThread(
                [&release] {
                    release.acquire();
                    return 1;
                },
                &pool);
            resumed = true;
        }(pool, release, resumed));
    })};
    caller->start();
    ASSERT_TRUE(caller->wait(QDeadlineTimer(20s)));
    release.release();
    pool.waitForDone();
    EXPECT_FALSE(resumed);
}

TEST(Task, DroppedOffThreadWorkIsAskedToStop)
{
    std::atomic<bool> stopped{false};
    std::atomic<bool> started{false};
    {
        Scope scope;
        scope.spawn([](std::atomic<bool>& started, std::atomic<bool>& stopped) -> Task<void> {
            co_await offThread([&](const std::stop_token& stop) {
                started = true;
                while (!stop.stop_requested())
                    QThread::msleep(1);
                stopped = true;
            });
            ADD_FAILURE() << "resumed after its scope ended";
        }(started, stopped));
        ASSERT_TRUE(test::waitFor([&] { return started.load(); }));
    }
    ASSERT_TRUE(test::waitFor([&] { return stopped.load(); }));
    QCoreApplication::processEvents(); // the dropped result is delivered to nobody
}
