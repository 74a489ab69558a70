/*
 * Lets Avahi wait on descriptors and times through Qt's event loop by filling its table of C
 * callbacks with functions over QSocketNotifier and QTimer. A watch goes from notifier signal to
 * dispatch(), which polls the descriptor and passes the result to Avahi's callback; a timeout goes
 * from timer signal to fire(). Both are deleted by their free function or, when freed during their
 * own callback, by the function that made the call, once it returns.
 */
#include "platform/QtAvahiPoll.h"

#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/time.h>

#include <chrono>
#include <cmath>
#include <memory>

// Avahi declares these as incomplete structures for each main loop to define.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent wanted = AvahiWatchEvent(0);
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    std::unique_ptr<QSocketNotifier> reading;
    std::unique_ptr<QSocketNotifier> writing;
    // Depth of callbacks now running on this watch. It is a count because a callback that runs a
    // nested event loop can enter dispatch() again; deletion waits until it is back at 0.
    int dispatching = 0;
    bool freed = false;
};

struct AvahiTimeout {
    QTimer timer;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    int dispatching = 0;
    bool freed = false;
};

namespace plivok {
namespace {

void arm(AvahiWatch* watch)
{
    // Interest in errors and hang-ups rides on the read notifier; a watch for AVAHI_WATCH_OUT
    // alone enables just the write one.
    watch->reading->setEnabled(!watch->freed && (watch->wanted & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP)));
    watch->writing->setEnabled(!watch->freed && (watch->wanted & AVAHI_WATCH_OUT));
}

// Asks the descriptor itself what happened, so that errors and hang-ups reach Avahi as such. The bits
// are Avahi's watch events.
int eventsOf(int fd, AvahiWatchEvent wanted)
{
    pollfd probe{fd, short(0), short(0)};
    if (wanted & AVAHI_WATCH_IN)
        probe.events |= POLLIN;
    if (wanted & AVAHI_WATCH_OUT)
        probe.events |= POLLOUT;
    // The zero timeout makes this return at once. poll() reports POLLERR and POLLHUP unasked, so
    // they are not requested above.
    if (::poll(&probe, 1, 0) <= 0)
        return 0;
    int events = 0;
    if (probe.revents & POLLIN)
        events |= AVAHI_WATCH_IN;
    if (probe.revents & POLLOUT)
        events |= AVAHI_WATCH_OUT;
    if (probe.revents & POLLERR)
        events |= AVAHI_WATCH_ERR;
    if (probe.revents & POLLHUP)
        events |= AVAHI_WATCH_HUP;
    return events;
}

void dispatch(AvahiWatch* watch)
{
    if (watch->freed)
        return;
    const auto events =
        AvahiWatchEvent(eventsOf(watch->fd, watch->wanted) & (watch->wanted | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP));
    if (events == AvahiWatchEvent(0))
        return;
    // watchGetEvents() answers from this field, which is set just for the length of the callback.
    watch->happened = events;
    ++watch->dispatching;
    watch->callback(watch, watch->fd, events, watch->userdata);
    --watch->dispatching;
    watch->happened = AvahiWatchEvent(0);
    if (watch->freed && watch->dispatching == 0)
        delete watch;
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata)
{
    auto* watch = new AvahiWatch;
    watch->fd = fd;
    watch->wanted = event;
    watch->callback = callback;
    watch->userdata = userdata;
    watch->reading = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    watch->writing = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(watch->reading.get(), &QSocketNotifier::activated, [watch] { dispatch(watch); });
    QObject::connect(watch->writing.get(), &QSocketNotifier::activated, [watch] { dispatch(watch); });
    arm(watch);
    return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent event)
{
    watch->wanted = event;
    arm(watch);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch)
{
    return watch->happened;
}

void watchFree(AvahiWatch* watch)
{
    watch->freed = true;
    // Both notifiers go quiet at once, even when the deletion has to wait for dispatch().
    arm(watch);
    if (watch->dispatching == 0)
        delete watch;
}

void schedule(AvahiTimeout* timeout, const timeval* when)
{
    if (!when) {
        timeout->timer.stop();
        return;
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    // For 11.2 s against a clock at 10.9 s this is 1e6 - 700000 = 300000 microseconds, so 300 ms.
    // A past time gives 0 and fires on the next pass of the loop; 1500 microseconds round up to 2
    // ms, so that the timer is not set short of the due time.
    const double micros = double(when->tv_sec - now.tv_sec) * 1e6 + double(when->tv_usec - now.tv_usec);
    const auto millis = micros <= 0 ? 0 : int(std::min(std::ceil(micros / 1000.0), double(INT32_MAX)));
    timeout->timer.start(millis);
}

void fire(AvahiTimeout* timeout)
{
    if (timeout->freed)
        return;
    ++timeout->dispatching;
    timeout->callback(timeout, timeout->userdata);
    --timeout->dispatching;
    if (timeout->freed && timeout->dispatching == 0)
        delete timeout;
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const timeval* when, AvahiTimeoutCallback callback, void* userdata)
{
    auto* timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    // A timeout fires once and then stays quiet until timeoutUpdate() sets a new time.
    timeout->timer.setSingleShot(true);
    timeout->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeout->timer, &QTimer::timeout, [timeout] { fire(timeout); });
    schedule(timeout, when);
    return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const timeval* when)
{
    schedule(timeout, when);
}

void timeoutFree(AvahiTimeout* timeout)
{
    timeout->freed = true;
    timeout->timer.stop();
    if (timeout->dispatching == 0)
        delete timeout;
}

} // namespace

// The initialisers are positional and must follow the member order of AvahiPoll.
QtAvahiPoll::QtAvahiPoll()
    : api_{this, watchNew, watchUpdate, watchGetEvents, watchFree, timeoutNew, timeoutUpdate, timeoutFree}
{
}

} // namespace plivok
