/*
 * Runs one phone connection from handshake to close. session() waits for the handshake, then
 * items() reads one header after another and passes each to the coroutine for its kind. Text, file
 * and plain held items follow one order: receive, handOver(), acknowledge(), passed(); a request
 * gets a reply instead, and a held item with a term skips handOver(). Errors travel up to
 * session(), which flushes queued acknowledgements, takes back the count of items whose
 * acknowledgement never left, and reports the outcome. The steps share the Session object in
 * session()'s frame.
 */
#include "base/Strings.h"
#include "kit/link/ListenerCore.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivError.h"
#include "kit/link/Wire.h"
#include "kit/model/FileNames.h"

#include <limits>

namespace plivok {

namespace {

double secondsBetween(Uptime from, Uptime to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

Task<void> ListenerCore::session(std::unique_ptr<LinkStream> owned, std::uint64_t id, std::string peer)
{
    LinkStream& stream = *owned;
    Session state{clock_};
    // live_ holds a bare pointer into this coroutine's frame, so the entry has to be erased before
    // session() returns.
    live_[id].session = &state;
    // Counted from the accept until the handshake is over, however it ends, the session's frame included.
    struct Handshaking {
        ListenerCore& core;
        const std::string& peer;
        bool over = false;
        void end()
        {
            // end() runs at the explicit call and again in the destructor; the exchange makes the
            // count drop only once.
            if (!std::exchange(over, true))
                core.handshakeEnded(peer);
        }
        ~Handshaking() { end(); }
    } handshaking{*this, peer};
    // C++ forbids co_await inside a catch handler, so the error is stored and the waiting below
    // happens after it.
    std::exception_ptr error;
    try {
        co_await stream.startAndWaitUntilReady(clock_, PlivListener::readinessTimeout);
        handshaking.end();
        state.ready = true;
        state.stats.interface = stream.interfaceName();
        state.stats.cipherSuite = stream.cipherSuite();
        state.keyIdentity = stream.keyIdentity().value_or(QByteArray{});
        // ready is already set here, so a connection refused for its cipher suite still reaches
        // onStats.
        if (state.stats.cipherSuite != Pairing::cipherSuite)
            throw PlivError(PlivError::Case::rejected);
        state.stats.accepted = true;
        co_await items(stream, state);
    } catch (...) {
        error = std::current_exception();
    }

    // Acknowledgements still queued go out before the connection closes, but a phone that never reads them
    // does not keep the session.
    if (!stream.failed()) {
        try {
            Timer limit = clock_.after(setup_.stallTimeout, [&stream] { stream.cancel(); });
            co_await stream.finishSending();
        } catch (...) {
        }
    }

    // An item whose acknowledgement never reached the network is not taken, whatever else went out.
    while (!state.unsent.empty() && state.unsent.front().through <= stream.taken())
        state.unsent.pop_front();
    const bool allAcknowledged = state.unsent.empty();
    if (!allAcknowledged) {
        // Say the acknowledgements of a three-item session end at bytes 10, 20 and 30 and the
        // network took 25: the first two are popped, the third stays, and its snapshot puts items
        // back to 2.
        state.stats = state.unsent.front().before;
        state.items = state.stats.items;
        state.bytes = state.stats.bytes;
        state.unsent.clear();
    }

    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const PlivListener::NoSpace& full) {
            if (setup_.onTransfer)
                setup_.onTransfer(ReceiveNoSpace{state.tracker.transfer(), full.shortfall});
        } catch (...) {
        }
    }
    stream.cancel();
    {
        std::lock_guard lock{shared_->lock};
        shared_->open.erase(id);
    }
    live_.erase(id);
    if (state.ready && setup_.onStats)
        setup_.onStats(state.stats);
    // A connection that ended without an error still counts as failed when an acknowledgement
    // stayed behind.
    if (state.tracker.reported() && setup_.onTransfer)
        setup_.onTransfer(ReceiveEnded{state.tracker.transfer(), error == nullptr && allAcknowledged});
    idleIfDone();
}

Task<std::optional<std::filesystem::path>> ListenerCore::handOver(Session& state, ReceivedItem item)
{
    // Stays set after a successful return until passed() clears it, so the acknowledgement falls
    // inside the protected stretch. A throw clears it at once, because no acknowledgement will
    // follow.
    state.handingOver = true;
    try {
        co_return co_await setup_.onReceive(std::move(item));
    } catch (...) {
        state.handingOver = false;
        throw;
    }
}

// Must run after acknowledge(). A cut noted in the meantime turns into an exception here, which
// leaves items() before another header is read.
void ListenerCore::passed(Session& state)
{
    state.handingOver = false;
    if (state.cut)
        throw PlivError(PlivError::Case::cancelled); // the acknowledgement still goes out before the close
}

Task<void> ListenerCore::items(LinkStream& stream, Session& state)
{
    for (;;) {
        const auto prefix = co_await stream.receive(4, true);
        if (!prefix)
            co_return; // the phone finished between two items
        // Timed from the first header, so the wait between the handshake and the first item is not
        // part of the seconds.
        if (!state.start)
            state.start = clock_.uptime();
        const auto length = Wire::headerLength(*prefix);
        ItemHeader header = Wire::decodeHeader(*co_await stream.receive(length, false));
        // The name comes from the phone and later becomes a file name in staging, so it is
        // replaced before a handler sees it.
        header.name = FileNames::safe(header.name);
        switch (header.kind) {
        case ItemKind::text:
            co_await textItem(stream, state, std::move(header));
            break;
        case ItemKind::request:
            co_await requestItem(stream, state, std::move(header));
            break;
        case ItemKind::photo:
        case ItemKind::video:
        case ItemKind::file:
            co_await fileItem(stream, state, std::move(header));
            break;
        case ItemKind::hold:
            // A hold is only a marker without a body of its own; the real item's header follows,
            // and heldItem() reads it.
            if (header.size != 0)
                throw WireError(WireError::Case::malformedHeader);
            co_await heldItem(stream, state);
            break;
        case ItemKind::card:
        case ItemKind::agentHello:
        case ItemKind::ask:
            throw WireError(WireError::Case::malformedHeader);
        }
    }
}

Task<void> ListenerCore::textItem(LinkStream& stream, Session& state, ItemHeader header)
{
    // Checked before receive(), which returns the whole body as one block in memory.
    if (header.size > Wire::maxText)
        throw WireError(WireError::Case::textTooLarge);
    announce(state.tracker.begin(header));
    const auto body = co_await stream.receive(qsizetype(header.size), false);
    (void)state.tracker.add(header.size);
    (void)co_await handOver(state, ReceivedItem{header, std::nullopt, QString::fromUtf8(*body)});
    announce(state.tracker.finishItem());
    acknowledge(stream, state, header, std::nullopt);
    passed(state);
}

Task<void> ListenerCore::fileItem(LinkStream& stream, Session& state, ItemHeader header)
{
    announce(state.tracker.begin(header));
    // Comes after begin(), since it is given the tracker, and before receiveBody(), so a refusal
    // costs no body bytes.
    PlivListener::checkSpace(state.tracker, header.kind, setup_.freeSpace(setup_.staging));
    const auto staged = co_await receiveBody(stream, state, header);
    std::optional<std::filesystem::path> location;
    try {
        location = co_await handOver(state, ReceivedItem{header, staged, std::nullopt});
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(staged.parent_path(), ignored); // refused: nothing of it stays
        throw;
    }
    std::error_code ignored;
    // remove() deletes a directory only when it is empty, so a file the receiver left in place
    // keeps its folder; that error is dropped.
    std::filesystem::remove(staged.parent_path(), ignored); // only when the receiver took the file
    // Collected for the next request on this connection; requestItem() passes the list on and
    // clears it once the reply is sent.
    if (header.attachment == true && location)
        state.attachments.push_back(*location);
    announce(state.tracker.finishItem());
    acknowledge(stream, state, header, std::nullopt);
    passed(state);
}

Task<void> ListenerCore::requestItem(LinkStream& stream, Session& state, ItemHeader header)
{
    if (header.size > Wire::maxRequest)
        throw WireError(WireError::Case::requestTooLarge);
    const auto body = co_await stream.receive(qsizetype(header.size), false);
    PlivRequest request = Wire::decodeRequest(*body);
    // Without an onRequest handler the phone still gets an answer, a failure response, and the
    // session goes on.
    PlivResponse response = setup_.onRequest
                                ? co_await setup_.onRequest(std::move(request), state.attachments, state.keyIdentity)
                                : PlivResponse::failure(tx("Ten Mac nie przyjmuje próśb."));
    co_await stream.sendAsync(Wire::reply(response));
    state.attachments.clear();
}

Task<void> ListenerCore::heldItem(LinkStream& stream, Session& state)
{
    const auto prefix = co_await receiveGuarded(stream, 4, true, setup_.stallTimeout);
    if (!prefix)
        throw WireError(WireError::Case::truncated);
    const auto length = Wire::headerLength(*prefix);
    const auto json = co_await receiveGuarded(stream, length, true, setup_.stallTimeout);
    if (!json)
        throw WireError(WireError::Case::truncated);
    ItemHeader header = Wire::decodeHeader(*json);
    header.name = FileNames::safe(header.name);
    const bool fileKind =
        header.kind == ItemKind::photo || header.kind == ItemKind::video || header.kind == ItemKind::file;
    if (!fileKind || header.attachment == true)
        throw WireError(WireError::Case::malformedHeader);

    Held held = co_await receiveHeld(stream, state, header);
    std::error_code ignored;
    // A term sends the item to onCapsule in a plain call without suspension, so handingOver and
    // passed() have no part here. A missing handler or a false answer deletes the file and ends
    // the session.
    if (held.term) {
        const bool kept =
            setup_.onCapsule && setup_.onCapsule(ReceivedItem{header, held.file, std::nullopt}, *held.term);
        if (!kept) {
            std::filesystem::remove_all(held.file.parent_path(), ignored);
            throw WireError(WireError::Case::malformedMessage);
        }
        std::filesystem::remove(held.file.parent_path(), ignored);
        acknowledge(stream, state, header, held.releasedAt);
        co_return;
    }
    try {
        (void)co_await handOver(state, ReceivedItem{header, held.file, std::nullopt});
    } catch (...) {
        std::filesystem::remove_all(held.file.parent_path(), ignored);
        throw;
    }
    std::filesystem::remove(held.file.parent_path(), ignored);
    announce(state.tracker.finishItem());
    acknowledge(stream, state, header, held.releasedAt);
    passed(state);
}

void ListenerCore::acknowledge(LinkStream& stream, Session& state, const ItemHeader& header,
                               std::optional<Uptime> released)
{
    // Queued, not awaited: a phone may read its acknowledgements only after its whole batch.
    while (!state.unsent.empty() && state.unsent.front().through <= stream.taken())
        state.unsent.pop_front();
    // Taken before this item is counted, so going back to it drops this item and keeps the earlier
    // ones.
    const TransferStats before = state.stats;
    stream.post(QByteArray(1, Wire::ack));
    if (stream.failed())
        throw PlivError::connectionFailed(QStringLiteral("acknowledgement not sent"));
    if (stream.taken() < stream.posted())
        state.unsent.push_back(Session::Unsent{stream.posted(), before});
    ++state.items;
    // Compares before adding: with the total 5 below the maximum and a size of 10, 10 > 5 holds
    // and the total stops at the maximum instead of wrapping to 4.
    state.bytes = header.size > std::numeric_limits<std::uint64_t>::max() - state.bytes
                      ? std::numeric_limits<std::uint64_t>::max()
                      : state.bytes + header.size;
    state.stats.items = state.items;
    state.stats.bytes = state.bytes;
    const auto now = clock_.uptime();
    // Held items are timed from their release, others from the session's first header, so time
    // spent holding does not count as transfer time.
    if (released)
        state.stats.heldSeconds = secondsBetween(*released, now);
    else if (state.start)
        state.stats.seconds = secondsBetween(*state.start, now);
}

} // namespace plivok
