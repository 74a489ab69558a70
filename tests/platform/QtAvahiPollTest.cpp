/*
 * Calls the AvahiPoll function table that QtAvahiPoll provides, as the Avahi library would, and
 * lets the Qt event loop deliver the callbacks. One test covers a watch on a pipe, the other
 * covers timeouts that fire, are switched off, freed or set again. The callbacks are plain C
 * functions, so they reach their counters and the table through the opaque pointer.
 */
#include "platform/QtAvahiPoll.h"

#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

using namespace plivok;

namespace {

// An end of -1 counts as closed, so a test may close one early and put -1 in its place.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe()
    {
        for (int end : ends)
            if (end >= 0)
                ::close(end);
    }
};

timeval inMillis(int millis)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Adding in microseconds carries into the seconds: 10 s 998000 µs plus 5 ms is 11003000 µs,
    // split into 11 s and 3000 µs. A negative offset gives a time already past.
    const long long micros = (long long)now.tv_sec * 1000000 + now.tv_usec + millis * 1000LL;
    return {time_t(micros / 1000000), suseconds_t(micros % 1000000)};
}

} // namespace

TEST(QtAvahiPoll, WatchesReportWhatHappenedAndMayGoFromTheirOwnCallback)
{
    QtAvahiPoll poll;
    const auto* api = poll.api();
    Pipe pipe;
    struct Seen {
        const AvahiPoll* api;
        int calls = 0;
        AvahiWatchEvent events{};
        AvahiWatchEvent asked{};
    } seen{api};
    auto* watch = api->watch_new(
        api, pipe.ends[0], AVAHI_WATCH_IN,
        [](AvahiWatch* w, int, AvahiWatchEvent events, void* opaque) {
            auto* seen = static_cast<Seen*>(opaque);
            ++seen->calls;
            seen->events = events;
            // Must be asked before watch_free, after which the watch may not be used.
            seen->asked = seen->api->watch_get_events(w);
            seen->api->watch_free(w);
        },
        &seen);
    ASSERT_NE(watch, nullptr);
    ASSERT_EQ(::write(pipe.ends[1], "x", 1), 1);
    ::close(std::exchange(pipe.ends[1], -1)); // a hang-up too

    ASSERT_TRUE(test::waitFor([&] { return seen.calls > 0; }));
    EXPECT_TRUE(seen.events & AVAHI_WATCH_IN);
    EXPECT_EQ(seen.asked, seen.events);
    // Gives a second notification, for the hang-up or the unread byte, the chance to arrive before
    // the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.calls, 1) << "a freed watch never calls again";
}

TEST(QtAvahiPoll, TimeoutsFireOnceAtTheirTimeUnlessMovedOrFreed)
{
    QtAvahiPoll poll;
    const auto* api = poll.api();
    const auto count = [](AvahiTimeout*, void* opaque) { ++*static_cast<int*>(opaque); };
    int once = 0, moved = 0, freed = 0, last = 0;

    const auto soon = inMillis(5);
    auto* first = api->timeout_new(api, &soon, count, &once);
    auto* off = api->timeout_new(api, &soon, count, &moved);
    // A null time switches the timeout off but does not free it; that is done at the end.
    api->timeout_update(off, nullptr);
    api->timeout_free(api->timeout_new(api, &soon, count, &freed));
    // Frees itself from inside its own callback, as Avahi does.
    const auto later = inMillis(40);
    std::pair<const AvahiPoll*, int*> lastSeen{api, &last};
    api->timeout_new(
        api, &later,
        [](AvahiTimeout* t, void* opaque) {
            auto* seen = static_cast<std::pair<const AvahiPoll*, int*>*>(opaque);
            ++*seen->second;
            seen->first->timeout_free(t);
        },
        &lastSeen);

    // This one is due at 40 ms and the others at 5 ms, so when it fires they have had their turn
    // and the zeros below mean something.
    ASSERT_TRUE(test::waitFor([&] { return last > 0; }));
    EXPECT_EQ(once, 1) << "a timeout is off once it has fired";
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(freed, 0);

    const auto past = inMillis(-1000);
    // A fired timeout still exists and can be set again, until it is freed.
    api->timeout_update(first, &past);
    ASSERT_TRUE(test::waitFor([&] { return once == 2; })) << "a time already gone fires at once";
    api->timeout_free(first);
    api->timeout_free(off);
}
