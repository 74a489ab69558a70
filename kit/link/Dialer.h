#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/LinkStream.h"
#include "kit/link/MacConnection.h"

#include <functional>
#include <memory>

namespace plivok {

/// Reaches a Mac over two paths at once, the one the system picks (normal) and, when the caller has one,
/// the one through a named network interface (direct), and hands over the first to become ready. A ready
/// normal connection is held back for up to `waitForDirect` while the direct one may still come; once that
/// wait is over, the normal one is taken the moment it is ready. Whatever is not handed over is closed.
/// Lives on one thread; the connection it gives lives there too.
class Dialer {
public:
    /// Opens one path until the handshake is done; throws PlivError when it cannot.
    using Connector = std::function<Task<std::unique_ptr<LinkStream>>()>;

    Dialer(Clock& clock, Duration waitForDirect);

    /// Without `direct` the normal connection wins as soon as it is ready. Throws PlivError: `timeout` when
    /// nothing won within `timeout`, else the error of the path that failed last. A caller that stops
    /// waiting does not end the dial: it runs until a winner (then closed), a failure or `timeout`, on
    /// `clock`, which must outlive it.
    Task<std::unique_ptr<MacConnection>> dial(Connector normal, Connector direct, Duration timeout);

private:
    Clock& clock_;
    Duration waitForDirect_;
};

} // namespace plivok
