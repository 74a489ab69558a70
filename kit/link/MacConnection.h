#pragma once

#include "base/Clock.h"
#include "kit/link/LinkStream.h"
#include "kit/link/Once.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace plivok {

/// One dialled, ready connection to a Mac, good for exactly one exchange: a batch of items, a request with
/// its attachments, or one held throw. The first sender to take() it owns it for good; it lives on the
/// thread that dialled it, as its stream does.
class MacConnection {
public:
    /// Below this age a connection nobody has taken counts as fresh.
    static constexpr Duration maxAge = std::chrono::seconds{20};

    /// `clock` is what the connection's deadlines run on; it must outlive the connection.
    MacConnection(std::unique_ptr<LinkStream> stream, bool direct, Clock& clock);
    ~MacConnection();
    MacConnection(const MacConnection&) = delete;
    MacConnection& operator=(const MacConnection&) = delete;

    [[nodiscard]] WallTime opened() const { return opened_; }
    /// Came over the interface the caller named rather than the path the system chose.
    [[nodiscard]] bool direct() const { return direct_; }
    /// Younger than maxAge, not taken, and still connected.
    [[nodiscard]] bool isFresh() const;
    [[nodiscard]] std::optional<QString> interfaceName() const { return stream_->interfaceName(); }
    /// Connected, with the handshake done and nothing failed since.
    [[nodiscard]] bool ready() const { return stream_->ready() && !stream_->failed(); }

    /// Marks the connection used; false when someone already had it. Safe from any thread.
    [[nodiscard]] bool take();
    /// Marks it used and ends the connection.
    void cancel();

    [[nodiscard]] LinkStream& stream() { return *stream_; }
    [[nodiscard]] Clock& clock() { return clock_; }

private:
    std::unique_ptr<LinkStream> stream_;
    bool direct_;
    Clock& clock_;
    WallTime opened_;
    Uptime openedUptime_;
    Once used_;
};

} // namespace plivok
