#include "kit/link/MacConnection.h"

#include <csignal>
#include <mutex>

namespace plivok {

MacConnection::MacConnection(std::unique_ptr<LinkStream> stream, bool direct, Clock& clock)
    : stream_(std::move(stream)), direct_(direct), clock_(clock), opened_(clock.now()), openedUptime_(clock.uptime())
{
    // A Mac that closes while we write must fail the write, not end the process.
    static std::once_flag ignored;
    std::call_once(ignored, [] { std::signal(SIGPIPE, SIG_IGN); });
}

MacConnection::~MacConnection() = default;

bool MacConnection::isFresh() const
{
    return clock_.uptime() - openedUptime_ < maxAge && !used_.claimed() && ready();
}

bool MacConnection::take()
{
    return used_.claim();
}

void MacConnection::cancel()
{
    (void)used_.claim();
    stream_->cancel();
}

} // namespace plivok
