/*
 * Turns cumulative byte counts into a smoothed rate, a time left and the words for it. add keeps a
 * sliding window of samples, measures the raw rate across it and blends that into the smoothed
 * value, which rate and secondsLeft then read.
 */
#include "kit/model/TransferPace.h"

#include "base/Strings.h"

#include <cmath>

namespace plivok {
void TransferPace::add(std::int64_t bytes, double time)
{
    if (!samples_.empty() && (bytes < samples_.back().bytes || time < samples_.back().time))
        *this = TransferPace{};
    samples_.push_back({time, bytes});

    // A sample goes only when the next one is already window seconds old, so the rest still spans
    // the window: with one sample a second from 0 to 6, only the one at 0 goes.
    std::size_t drop = 0;
    while (samples_.size() - drop >= 3 && time - samples_[drop + 1].time >= window)
        ++drop;
    if (drop > 0)
        samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(drop));

    const Sample& first = samples_.front();
    const double span = time - first.time;
    if (span < shortestSpan)
        return;
    const double raw = (double(bytes) - double(first.bytes)) / span;
    stalled_ = raw <= 0;
    double next = raw;
    if (smoothed_ && smoothedAt_) {
        // This is the old value's share: after 2.5 s it is about 0.37.
        const double weight = std::exp(-(time - *smoothedAt_) / timeConstant);
        next = *smoothed_ + (raw - *smoothed_) * (1 - weight);
    }
    smoothed_ = next;
    smoothedAt_ = time;
}

std::optional<double> TransferPace::rate() const
{
    if (stalled_ || !smoothed_ || *smoothed_ <= 0)
        return std::nullopt;
    return smoothed_;
}

std::optional<double> TransferPace::secondsLeft(std::int64_t remaining) const
{
    if (remaining <= 0)
        return 0.0;
    if (stalled_ || !smoothed_ || *smoothed_ <= 0)
        return std::nullopt;
    return double(remaining) / *smoothed_;
}

QString TransferPace::remainingText(double seconds)
{
    // Written as a negation so that NaN ends here too.
    if (!(seconds >= 5))
        return tx("jeszcze chwila");
    // Beyond any real transfer; keeps the arithmetic below within 64 bits.
    seconds = std::min(seconds, 1e15);
    // Rounds up: 11 gives 15 s, while 56 gives 60 and falls through to 1 min.
    const double steps = 5 * std::ceil(seconds / 5);
    if (steps <= 59)
        return tx("jeszcze %lld s", (long long)steps);
    const auto minutes = std::max<long long>(1, (long long)std::round(seconds / 60));
    if (minutes <= 59)
        return tx("jeszcze %lld min", minutes);
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    if (rest != 0)
        return tx("jeszcze %lld h %lld min", hours, rest);
    return tx("jeszcze %lld h", hours);
}

} // namespace plivok
