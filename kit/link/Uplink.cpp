/*
 * Sends a batch of items over one connection, waits for their acknowledgements and, when asked,
 * sends a request and reads its reply. The entry points differ in how they fill a Transfer: from a
 * finished list with a byte total, or from a generator with an item count. transfer() then pulls
 * the items one by one, frames each header with Wire, streams the bodies and reports progress
 * through Fractions. Parameters taken by value live in the coroutine frames, while connections,
 * streams and clocks are borrowed and must outlast the task.
 */
#include "kit/link/Uplink.h"

#include "base/Log.h"
#include "kit/link/Dialer.h"
#include "kit/link/FileChunks.h"
#include "kit/link/Once.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivError.h"
#include "kit/link/Wire.h"

#include <algorithm>

namespace plivok::Uplink {

namespace {

constexpr Log log{"nadawanie"};

// Wraps a value that is already there in a task, so that a plain list can serve as a NextItem.
Task<std::optional<OutgoingItem>> given(std::optional<OutgoingItem> item)
{
    co_return item;
}

// std::function needs a copyable callable, hence the shared list. Each item is moved out as it is
// handed over, so the list can be walked once; after the last one every call yields nothing.
NextItem fromList(std::vector<OutgoingItem> items)
{
    auto list = std::make_shared<std::vector<OutgoingItem>>(std::move(items));
    return [list, index = std::size_t{0}]() mutable {
        if (index == list->size())
            return given(std::nullopt);
        return given(std::move((*list)[index++]));
    };
}

// Adds up the sizes announced in the headers; no file is looked at here.
std::uint64_t totalOf(const std::vector<OutgoingItem>& items)
{
    std::uint64_t total = 0;
    for (const auto& item : items)
        total += item.header.size;
    return total;
}

// The fraction reported after each body or piece of one.
class Fractions {
public:
    // An empty batch would otherwise divide by zero. The job is held by reference and must outlive
    // this object, as it does in transfer().
    explicit Fractions(const Transfer& job) : job_(job), divisor_(double(std::max<std::int64_t>(job.count, 1))) {}

    void report(double fraction) const
    {
        // The callback is optional. The cap keeps the value in range when more bytes go out than
        // were announced.
        if (job_.progress)
            job_.progress(std::min(fraction, 1.0));
    }

    // After `size - remaining` bytes of the item at `index` have gone out.
    void afterBody(std::int64_t index, std::uint64_t size, std::uint64_t remaining) const
    {
        // By items, half of the third item of four gives (2 + 0.5) / 4 = 0.625, and an empty item
        // counts as done. By bytes, the position arguments are ignored and bytesSent decides, so
        // callers must raise it before calling.
        if (job_.countsItems) {
            const double part = size == 0 ? 1.0 : double(size - remaining) / double(size);
            report((double(index) + part) / divisor_);
        } else {
            report(double(bytesSent) / double(job_.totalBytes == 0 ? 1 : job_.totalBytes));
        }
    }

    std::uint64_t bytesSent = 0;

private:
    const Transfer& job_;
    double divisor_;
};

// Streams a file body in pieces of at most fileChunk: 1,200,000 bytes go out as 524,288, 524,288
// and 151,424 when each read comes back full. An empty file skips the loop, so its progress is
// reported separately.
Task<void> sendFile(LinkStream& stream, std::filesystem::path path, std::int64_t index, std::uint64_t size,
                    Fractions& fractions)
{
    auto file = co_await FileChunks::open(std::move(path), size);
    if (size == 0)
        fractions.afterBody(index, 0, 0);
    std::uint64_t remaining = size;
    while (remaining > 0) {
        // Only the announced size is read, so a file that grew since goes out as it was announced.
        QByteArray piece = co_await file.read(qsizetype(std::min<std::uint64_t>(remaining, fileChunk)));
        // The file ended before its announced size. The header is already out and the receiver
        // expects exactly that many bytes, so the exchange cannot go on.
        if (piece.isEmpty())
            throw PlivError(PlivError::Case::sourceChanged);
        // Taken before the move, which may leave the piece empty.
        const auto length = std::uint64_t(piece.size());
        co_await stream.sendAsync(std::move(piece));
        remaining -= length;
        fractions.bytesSent += length;
        fractions.afterBody(index, size, remaining);
    }
}

// Every acknowledgement comes only after the whole batch is out; the first byte that is not one ends it.
Task<void> readAcknowledgements(LinkStream& stream, std::int64_t count)
{
    while (count > 0) {
        // Asks for no more than the acknowledgements still due, so bytes of a later reply are not
        // requested here.
        const auto chunk = co_await stream.receiveChunk(qsizetype(std::min<std::int64_t>(count, 65'536)));
        if (chunk.complete)
            throw WireError(WireError::Case::truncated);
        for (const char byte : chunk.bytes)
            if (byte != Wire::ack)
                throw PlivError(PlivError::Case::rejected);
        count -= chunk.bytes.size();
    }
}

} // namespace

// Builds one set of TLS parameters for both paths and lets Dialer choose between them. Without
// `direct` the second connector stays empty.
Task<std::unique_ptr<MacConnection>> dial(Endpoint to, DeviceKey key, std::optional<QString> direct,
                                          Duration waitForDirect, Duration timeout, Clock& clock)
{
    const DeviceKey keys[] = {std::move(key)};
    const auto parameters = Pairing::tlsParameters(keys);
    Dialer dialer{clock, waitForDirect};
    // The connectors hold their own copies of the address and parameters, but the clock by
    // reference.
    Dialer::Connector normal = [to, parameters, &clock, timeout] {
        return LinkStream::dial(to.address, to.port, parameters, clock, timeout);
    };
    Dialer::Connector pinned;
    if (direct)
        pinned = [to, parameters, &clock, timeout, interface = *direct] {
            return LinkStream::dial(to.address, to.port, parameters, clock, timeout, interface);
        };
    // Awaiting here instead of handing the task on keeps the local dialer alive until the dial is
    // over.
    co_return co_await dialer.dial(std::move(normal), std::move(pinned), timeout);
}

// The count and total are read before the items are moved into the generator.
Task<void> send(std::vector<OutgoingItem> items, MacConnection& over, Progress progress)
{
    Transfer job;
    job.connection = &over;
    job.count = std::int64_t(items.size());
    job.totalBytes = totalOf(items);
    job.next = fromList(std::move(items));
    job.progress = std::move(progress);
    co_await transfer(std::move(job));
}

Task<void> send(std::vector<OutgoingItem> items, Endpoint to, DeviceKey key, Clock& clock, Progress progress)
{
    // This frame owns the connection, so it lasts until the batch is done or has failed.
    const auto connection =
        co_await dial(std::move(to), std::move(key), std::nullopt, Duration::zero(), dialTimeout, clock);
    co_await send(std::move(items), *connection, std::move(progress));
}

// The total stays 0 because the sizes are not known in advance. `count` is announced in every
// header but not compared with what `next` really yields.
Task<void> send(NextItem next, std::int64_t count, MacConnection& over, Progress progress)
{
    Transfer job;
    job.connection = &over;
    job.count = count;
    job.countsItems = true;
    job.next = std::move(next);
    job.progress = std::move(progress);
    co_await transfer(std::move(job));
}

Task<PlivResponse> request(PlivRequest request, std::vector<OutgoingItem> attachments, MacConnection& over,
                           Duration timeout, Progress progress)
{
    for (auto& item : attachments)
        item = item.asAttachment();
    Transfer job;
    job.connection = &over;
    job.count = std::int64_t(attachments.size());
    job.totalBytes = totalOf(attachments);
    job.next = fromList(std::move(attachments));
    job.request = std::move(request);
    job.replyTimeout = timeout;
    job.progress = std::move(progress);
    // The dereference holds because a job with a request either returns a reply or throws.
    co_return *co_await transfer(std::move(job));
}

Task<PlivResponse> request(PlivRequest request, std::vector<OutgoingItem> attachments, Endpoint to, DeviceKey key,
                           Clock& clock, Duration timeout, Progress progress)
{
    const auto connection =
        co_await dial(std::move(to), std::move(key), std::nullopt, Duration::zero(), dialTimeout, clock);
    // The qualified name is needed: the parameter `request` hides the function.
    co_return co_await Uplink::request(std::move(request), std::move(attachments), *connection, timeout,
                                       std::move(progress));
}

Task<std::optional<PlivResponse>> transfer(Transfer job)
{
    MacConnection& connection = *job.connection;
    // Outside the try block on purpose: a connection already taken belongs to another exchange,
    // and cancelling its stream would break that one.
    if (!connection.take())
        throw PlivError::connectionFailed(QStringLiteral("Połączenie już użyte"));
    LinkStream& stream = connection.stream();
    std::optional<PlivResponse> reply;
    try {
        // The connection is ours from here on, so this failure also passes through the handler
        // that cancels the stream.
        if (!connection.ready())
            throw PlivError::connectionFailed(QStringLiteral("Połączenie zamknięte"));
        Fractions fractions{job};
        fractions.report(0);
        std::int64_t sent = 0;
        while (auto item = co_await job.next()) {
            ItemHeader header = item->header;
            // Every header states its position in the batch. The third of five items has position
            // 2 and count 5.
            header.batch = BatchPosition{sent, job.count, job.countsItems ? 0 : job.totalBytes};
            QByteArray framed = Wire::header(header);
            if (auto* data = std::get_if<QByteArray>(&item->source)) {
                fractions.bytesSent += std::uint64_t(data->size());
                // A body in memory goes out in one send with its header; a file's header goes
                // ahead of its pieces.
                co_await stream.sendAsync(framed + *data);
                fractions.afterBody(sent, header.size, 0);
            } else {
                co_await stream.sendAsync(std::move(framed));
                co_await sendFile(stream, std::get<OutgoingItem::File>(item->source).path, sent, header.size,
                                  fractions);
            }
            ++sent;
        }
        // A request without attachments has no acknowledgements to wait for.
        if (sent > 0)
            co_await readAcknowledgements(stream, sent);
        fractions.report(1);
        if (job.request) {
            // The request follows as one more framed item, but it is answered by a reply and not
            // by an acknowledgement byte.
            auto [header, body] = Wire::request(*job.request);
            co_await stream.sendAsync(Wire::header(header) + body);
            reply = co_await readReply(stream, connection.clock(), job.replyTimeout);
        }
    } catch (...) {
        stream.cancel();
        throw;
    }
    // Everything was acknowledged, so the Mac has it all: a close that fails now loses nothing.
    try {
        co_await stream.finishSending();
    } catch (const std::exception& error) {
        log.info("zamknięcie po udanej wysyłce nie wyszło: %1", QString::fromUtf8(error.what()));
    }
    // Success ends with the stream closed too, whether or not the orderly finish worked.
    stream.cancel();
    co_return reply;
}

// One deadline covers both the prefix and the body. The timer and the error handler compete for a
// single claim: if the timer has it, the stream failed because time ran out and the error becomes
// a timeout; otherwise the stream's own error goes on and a late timer does nothing.
Task<PlivResponse> readReply(LinkStream& stream, Clock& clock, Duration timeout)
{
    const auto deadline = std::make_shared<Once>();
    Timer limit = clock.after(timeout, [deadline, &stream] {
        if (deadline->claim())
            stream.cancel();
    });
    try {
        const auto prefix = co_await stream.receive(4, false);
        // The length is checked against the limit before any of the body is requested.
        const auto length = Wire::replyLength(*prefix);
        const auto json = co_await stream.receive(length, false);
        co_return Wire::decodeReply(*json);
    } catch (...) {
        if (!deadline->claim())
            throw PlivError(PlivError::Case::timeout);
        throw;
    }
}

} // namespace plivok::Uplink
