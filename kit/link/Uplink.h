#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/DeviceKey.h"
#include "kit/link/MacConnection.h"
#include "kit/link/OutgoingItem.h"
#include "kit/link/PlivRequest.h"
#include "kit/link/PlivResponse.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// The sending side of the local link. One connection carries one exchange: the items back to back, then
/// one acknowledgement per item, then for a request the request and its reply; then it is closed.
/// Nothing is retried. Everything runs on the thread of the connection.
namespace Uplink {

/// Hints for the caller that picks how to dial; nothing here reads them.
inline constexpr std::uint64_t largeTransfer = 33'554'432;
inline constexpr Duration shortWait = std::chrono::milliseconds{1500};
/// How long the dialling entry points give a connection to become ready.
inline constexpr Duration dialTimeout = std::chrono::seconds{8};
/// The largest piece of a file in memory at a time.
inline constexpr qsizetype fileChunk = 524'288;

/// Where a Mac listens: a numeric IPv4 or IPv6 address, a link-local one with its "%interface", and a port.
struct Endpoint {
    QString address;
    std::uint16_t port = 0;
};

/// The fraction done, 0 to 1; called on the sending task, never twice at once.
using Progress = std::function<void(double)>;
/// The next item of a batch still being made; nothing once the batch is complete.
using NextItem = std::function<Task<std::optional<OutgoingItem>>()>;

/// A ready connection with `key`. With `direct`, a second path through that network interface races the
/// one the system picks; see Dialer. Throws PlivError.
Task<std::unique_ptr<MacConnection>> dial(Endpoint to, DeviceKey key, std::optional<QString> direct,
                                          Duration waitForDirect, Duration timeout, Clock& clock);

/// The items as one batch; progress by bytes. Throws PlivError, WireError, or the file system's error.
Task<void> send(std::vector<OutgoingItem> items, MacConnection& over, Progress progress = {});
Task<void> send(std::vector<OutgoingItem> items, Endpoint to, DeviceKey key, Clock& clock, Progress progress = {});
/// A batch of exactly `count` items made while it goes out; progress by items.
Task<void> send(NextItem next, std::int64_t count, MacConnection& over, Progress progress = {});

/// The attachments as one batch, then the request; `timeout` bounds the wait for the reply once the
/// request is out. Throws as send() does, and PlivError::timeout.
Task<PlivResponse> request(PlivRequest request, std::vector<OutgoingItem> attachments, MacConnection& over,
                           Duration timeout, Progress progress = {});
Task<PlivResponse> request(PlivRequest request, std::vector<OutgoingItem> attachments, Endpoint to, DeviceKey key,
                           Clock& clock, Duration timeout, Progress progress = {});

/// What every entry point hands to transfer().
struct Transfer {
    MacConnection* connection = nullptr;
    NextItem next;
    std::int64_t count = 0;
    /// The sum of the items' sizes, announced in every batch position; 0 when counting items.
    std::uint64_t totalBytes = 0;
    bool countsItems = false;
    std::optional<PlivRequest> request;
    Duration replyTimeout{};
    Progress progress;
};

/// The one exchange behind every entry point: the reply, or nothing without a request. The connection
/// is taken for good and ends closed, whatever happens.
Task<std::optional<PlivResponse>> transfer(Transfer job);

/// One framed reply, within `timeout`; PlivError::timeout once the deadline has closed the stream.
Task<PlivResponse> readReply(LinkStream& stream, Clock& clock, Duration timeout);

} // namespace Uplink

} // namespace plivok
