#pragma once

#include <csignal>

namespace plivok {

/// SIGINT and SIGTERM, blocked in the calling thread and in every thread it starts afterwards, so that a
/// stand-in's program stops only where it waits for them.
class StopSignals {
public:
    StopSignals()
    {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }

    /// Returns when one of them arrives.
    void wait() const
    {
        int received = 0;
        sigwait(&set_, &received);
    }

private:
    sigset_t set_{};
};

} // namespace plivok
