/*
 * Sends an item to the Mac ahead of time and lets the Mac have it only once a release is sent. One
 * coroutine, started by the constructor, does all the sending, while a second one listens for the
 * Mac's single answer. Calls from outside set flags and wake the sender, which looks at those
 * flags between pieces and after the content. Whatever the result, it is stored once and given to
 * everyone who waits, early or late.
 */
#include "kit/link/HeldThrow.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "kit/link/FileChunks.h"
#include "kit/link/HeldWire.h"
#include "kit/link/PlivError.h"
#include "kit/link/Wire.h"

#include <algorithm>

namespace plivok {

namespace {

constexpr Log log{"przytrzymanie"};

} // namespace

// The header is copied before the item is moved from, which holds only while header_ is declared
// ahead of item_.
HeldThrow::HeldThrow(OutgoingItem item, std::shared_ptr<MacConnection> connection, Progress sent)
    : header_(item.header), item_(std::move(item)), connection_(std::move(connection)), sent_(std::move(sent))
{
    scope_.spawn(deliver());
}

HeldThrow::~HeldThrow()
{
    // The coroutines use the members, so they are stopped before anything else is taken down.
    // Callers still waiting are then told that nothing was delivered, instead of being left
    // suspended.
    scope_.cancel();
    connection_->cancel();
    auto waiters = std::exchange(endWaiters_, {});
    const auto error = std::make_exception_ptr(HeldThrowError::notDelivered(tx("Anulowane")));
    for (auto& waiter : waiters)
        waiter.fail(error);
}

double HeldThrow::fraction() const
{
    if (header_.size == 0)
        return 1;
    return std::min(1.0, double(sentBytes_) / double(header_.size));
}

// The order of the tests matters: a release asked halfway through the content shows as released,
// not as sending.
HeldThrow::Phase HeldThrow::phase() const
{
    using C = Phase::Case;
    if (finished_)
        return Phase{*finished_};
    if (releaseAsked_)
        return Phase{C::released};
    if (!contentSent_)
        return Phase{C::sending, fraction()};
    return Phase{C::waiting};
}

Task<void> HeldThrow::release(Progress progress)
{
    releaseAsked_ = true;
    progress_ = progress;
    if (progress)
        progress(fraction());
    // The sender waits here only after all content is out. During sending waiter_ is empty, and
    // the flag set above is picked up before the next piece.
    std::exchange(waiter_, {}).succeed();
    co_await wait();
}

Task<void> HeldThrow::release(CapsuleTerm term, Progress progress)
{
    // The term must be in place before the release is asked, because releaseStep() chooses the
    // frame by it.
    term_ = std::move(term);
    co_await release(std::move(progress));
}

void HeldThrow::cancel()
{
    // Once a release is asked the Mac may get the item at any moment, so cancelling no longer has
    // an effect.
    if (releaseAsked_)
        return;
    cancelled_ = true;
    const auto connection = connection_; // the throw may end, and its owner drop it, while the waiter runs
    std::exchange(waiter_, {}).succeed();
    connection->cancel();
}

Task<void> HeldThrow::wait()
{
    if (finished_) {
        if (outcome_)
            std::rethrow_exception(outcome_);
        co_return;
    }
    co_await suspend<void>([this](Completion<void> done) { endWaiters_.push_back(std::move(done)); });
}

Task<void> HeldThrow::deliver()
{
    std::exception_ptr error;
    try {
        co_await deliverSteps();
    } catch (...) {
        error = std::current_exception();
    }
    // Called last and outside the handler, since waking the waiters may destroy this object.
    end(error);
}

void HeldThrow::end(std::exception_ptr error)
{
    if (!error) {
        finished_ = Phase::Case::delivered;
    } else {
        finished_ = Phase::Case::failed;
        // Once the release and all content were out, the Mac may well have the item: say exactly what
        // happened. Before that it cannot have landed.
        const bool passOn = releaseSent_ && contentSent_ && !cancelled_;
        connection_->cancel();
        if (!passOn) {
            try {
                // Rethrown only to learn its type: a HeldThrowError stays as it is, and anything
                // else becomes notDelivered with its text. A file that shrank midway thus reaches
                // the caller as not delivered.
                std::rethrow_exception(error);
            } catch (const HeldThrowError&) {
            } catch (const std::exception& other) {
                error = std::make_exception_ptr(HeldThrowError::notDelivered(QString::fromUtf8(other.what())));
            } catch (...) {
                error = std::make_exception_ptr(HeldThrowError::notDelivered(QStringLiteral("?")));
            }
        }
    }
    // Stored before the waiters run, so that a later wait() finds the result.
    outcome_ = error;
    // Each waiter may drop this object; only locals are used from here.
    auto waiters = std::exchange(endWaiters_, {});
    for (auto& waiter : waiters) {
        if (error)
            waiter.fail(error);
        else
            waiter.succeed();
    }
}

Task<void> HeldThrow::deliverSteps()
{
    if (!connection_->take())
        throw HeldThrowError::notDelivered(tx("Połączenie już użyte"));
    if (!connection_->ready())
        throw HeldThrowError::notDelivered(tx("Połączenie zamknięte"));
    LinkStream& stream = connection_->stream();

    const ItemHeader announcement{QString(), ItemKind::hold, 0, std::nullopt, std::nullopt};
    ItemHeader own = header_;
    own.batch = BatchPosition{0, 1, header_.size};
    const QByteArray first = Wire::header(announcement);
    const QByteArray second = Wire::header(own);
    co_await stream.sendAsync(first);
    co_await stream.sendAsync(second);
    // Listening starts before the content goes out, so a Mac that gives up stops the sending at
    // the next piece.
    scope_.spawn(watchAnswer());

    if (const auto* data = std::get_if<QByteArray>(&item_.source)) {
        const QByteArrayView content{*data};
        for (qsizetype at = 0; at < content.size(); at += chunk)
            co_await sendPiece(content.sliced(at, std::min(chunk, content.size() - at)));
    } else {
        auto file = co_await FileChunks::open(std::get<OutgoingItem::File>(item_.source).path, header_.size);
        std::uint64_t remaining = header_.size;
        while (remaining > 0) {
            const QByteArray piece = co_await file.read(qsizetype(std::min<std::uint64_t>(remaining, chunk)));
            // An empty read with bytes still owed means that the file became shorter after it was
            // opened. The announced size can then no longer be met.
            if (piece.isEmpty())
                throw PlivError(PlivError::Case::sourceChanged);
            co_await sendPiece(piece);
            remaining -= std::uint64_t(piece.size());
        }
    }
    contentSent_ = true;
    if (sent_)
        sent_(1.0);

    // Each of these may have happened while content was going out, when there was no waiter to
    // wake. Waiting without this check could then last forever.
    if (!releaseAsked_ && !cancelled_ && !macGone_)
        co_await suspend<void>([this](Completion<void> done) { waiter_ = std::move(done); });
    if (cancelled_)
        throw HeldThrowError::notDelivered(tx("Anulowane"));
    co_await releaseStep();
    // The wait ended with neither a release nor a cancel, or the Mac left before the release could
    // go out.
    if (!releaseSent_)
        throw HeldThrowError::notDelivered(tx("Mac porzucił rzecz"));

    // An empty answer_ means that the Mac has not spoken yet, a null pointer inside it means
    // acceptance, and an exception means refusal.
    if (!answer_)
        co_await suspend<void>([this](Completion<void> done) { answerWaiter_ = std::move(done); });
    else if (*answer_)
        std::rethrow_exception(*answer_);

    if (progress_)
        progress_(1.0);
    // The Mac has taken the item: a close that fails now loses nothing.
    try {
        co_await stream.finishSending();
    } catch (const std::exception& error) {
        log.info("zamknięcie po przyjętej rzeczy nie wyszło: %1", QString::fromUtf8(error.what()));
    }
    stream.cancel();
}

Task<void> HeldThrow::sendPiece(QByteArrayView piece)
{
    // A release asked while content is going out leaves at the next boundary, ahead of the rest.
    co_await releaseStep();
    if (cancelled_ || macGone_)
        throw HeldThrowError::notDelivered(tx("Anulowane albo Mac porzucił rzecz"));
    co_await connection_->stream().sendAsync(HeldWire::chunkFrame(piece));
    sentBytes_ += std::uint64_t(piece.size());
    const double now = fraction();
    // Held at 0.99 because only the Mac's acknowledgement makes it 1. With 500 of 1000 bytes out
    // both callbacks get 0.5; after the last piece this one gets 0.99 and sent_ gets its 1 from
    // deliverSteps().
    if (progress_)
        progress_(std::min(now, 0.99));
    if (now < 1 && sent_)
        sent_(now);
}

Task<void> HeldThrow::releaseStep()
{
    if (!releaseAsked_ || releaseSent_ || cancelled_ || macGone_)
        co_return;
    // Set before the send is awaited, as the answer may arrive during it and watchAnswer() would
    // otherwise take the Mac for gone.
    releaseSent_ = true; // at most once, even when the send fails
    const QByteArray message = term_ ? HeldWire::termFrame(*term_) : QByteArray(1, HeldWire::releaseTag);
    co_await connection_->stream().sendAsync(message);
}

Task<void> HeldThrow::watchAnswer()
{
    std::exception_ptr answer;
    try {
        const auto chunk = co_await connection_->stream().receiveChunk(1);
        if (chunk.bytes.size() != 1 || chunk.bytes[0] != Wire::ack)
            answer = std::make_exception_ptr(PlivError(PlivError::Case::rejected));
    } catch (...) {
        answer = std::make_exception_ptr(PlivError(PlivError::Case::rejected));
    }
    answer_ = answer;
    if (!releaseSent_)
        macGone_ = true; // the Mac ended the conversation first; an early acknowledgement counts the same
    // Both are moved out before either is woken, because the resumed sender may run to its end and
    // this object may go with it.
    auto waiter = std::exchange(waiter_, {});
    auto answerWaiter = std::exchange(answerWaiter_, {});
    waiter.succeed();
    if (answer)
        answerWaiter.fail(answer);
    else
        answerWaiter.succeed();
}

} // namespace plivok
