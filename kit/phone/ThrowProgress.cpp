#include "kit/phone/ThrowProgress.h"

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

/// A share within 0 … 1; not a number counts as 0.
double share(double fraction)
{
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

} // namespace

ThrowProgress::ThrowProgress(int count) : count_(std::max(count, 1)) {}

double ThrowProgress::download(int item, double fraction)
{
    if (item < 0 || item >= count_)
        return value_;
    double& entry = downloads_[item];
    entry = std::max(entry, share(fraction));
    recompute();
    return value_;
}

double ThrowProgress::send(double fraction)
{
    sending_ = std::max(sending_, share(fraction));
    recompute();
    return value_;
}

void ThrowProgress::recompute()
{
    const double n = count_;
    const double sent = sending_ * n; // item i has sent min(max(sent − i, 0), 1) of itself
    // The items without a download entry add up to min(sent, n) less the entries' own sent shares, so the
    // sum needs no walk over every item of a large batch.
    double total = std::min(sent, n);
    for (const auto& [item, downloaded] : downloads_) {
        const double itemSent = share(sent - item);
        total += (itemSent > 0 ? 0.5 * itemSent + 0.5 : 0.5 * downloaded) - itemSent;
    }
    value_ = std::max(value_, std::min(total / n, 1.0));
}

} // namespace plivok
