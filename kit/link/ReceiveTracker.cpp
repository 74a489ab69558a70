/*
 * Keeps the byte and item counters of one connection and derives its progress from them. For each
 * item the caller runs begin, then add per chunk, then finishItem; begin and finishItem always
 * return a progress, while add returns one only when the step differs from the last announced.
 */
#include "kit/link/ReceiveTracker.h"

#include <algorithm>
#include <limits>

namespace plivok {

namespace {

constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t largestSigned = std::uint64_t(std::numeric_limits<std::int64_t>::max());

std::uint64_t plus(std::uint64_t a, std::uint64_t b)
{
    // Compares against the room left, because a + b itself could wrap.
    return a > largest - b ? largest : a + b;
}

} // namespace

ReceiveTracker::ReceiveTracker(std::function<double()> clock, QUuid transfer)
    : transfer_(transfer), clock_(std::move(clock))
{
}

ReceiveProgress ReceiveTracker::snapshot() const
{
    ReceiveProgress progress;
    progress.transfer = transfer_;
    progress.done = done_;
    progress.count = count_;
    progress.received = plus(finishedBytes_, currentBytes_);
    std::uint64_t known = finishedBytes_;
    // The current item counts at its declared size, or at the bytes arrived if those are more.
    // With 80 bytes finished and an item of 50 under way, an announced total of 100 is raised to
    // 130.
    if (receiving_)
        known = plus(known, current_ ? std::max(current_->size, currentBytes_) : currentBytes_);
    progress.total = announcedBytes_ ? std::max(*announcedBytes_, known) : known;

    const auto total = std::min(progress.total, largestSigned);
    const auto received = std::min(std::min(progress.received, progress.total), largestSigned);
    const auto left = std::int64_t(total - received);
    if (left <= 0)
        progress.secondsLeft = 0;
    else if (!pace_.stalled())
        progress.secondsLeft = pace_.secondsLeft(left);

    // current_ outlives finishItem, so the last item's name still shows between items.
    if (current_) {
        progress.name = current_->name;
        progress.kind = current_->kind;
        progress.attachment = current_->attachment.value_or(false);
    }
    return progress;
}

ReceiveProgress ReceiveTracker::mark()
{
    auto progress = snapshot();
    lastStep_ = progress.step();
    reported_ = true;
    return progress;
}

ReceiveProgress ReceiveTracker::begin(const ItemHeader& header)
{
    current_ = header;
    // Bytes not yet moved over by finishItem are dropped here, so the previous item must be
    // finished first to stay counted.
    currentBytes_ = 0;
    receiving_ = true;
    if (header.batch) {
        count_ =
            header.batch->count < 1 ? 0 : int(std::min<std::int64_t>(header.batch->count, BatchPosition::maxCount));
        announcedBytes_ = header.batch->bytes;
    }
    return mark();
}

std::optional<ReceiveProgress> ReceiveTracker::add(std::uint64_t bytes)
{
    currentBytes_ = plus(currentBytes_, bytes);
    pace_.add(std::int64_t(std::min(plus(finishedBytes_, currentBytes_), largestSigned)), clock_());
    auto progress = snapshot();
    // With a total of 1000, 4 bytes leave the step at 0 and report nothing; 2 more reach step 1.
    if (progress.step() == lastStep_)
        return std::nullopt;
    lastStep_ = progress.step();
    reported_ = true;
    return progress;
}

ReceiveProgress ReceiveTracker::finishItem()
{
    finishedBytes_ = plus(finishedBytes_, currentBytes_);
    currentBytes_ = 0;
    receiving_ = false;
    ++done_;
    return mark();
}

} // namespace plivok
