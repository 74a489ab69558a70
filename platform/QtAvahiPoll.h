#pragma once

#include <avahi-common/watch.h>

namespace plivok {

/// Avahi's main-loop interface on the Qt event loop of the thread that creates it: watches become
/// socket notifiers and timeouts become timers. Every callback runs on that thread. Avahi may free a
/// watch or a timeout from inside its own callback; that is safe here. Outlives every Avahi object
/// made with it.
class QtAvahiPoll {
public:
    QtAvahiPoll();
    ~QtAvahiPoll() = default;
    QtAvahiPoll(const QtAvahiPoll&) = delete;
    QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

    [[nodiscard]] const AvahiPoll* api() const { return &api_; }

private:
    AvahiPoll api_;
};

} // namespace plivok
