#pragma once

#include "base/Clock.h"

#include <algorithm>
#include <chrono>

namespace plivok {

/// Every interval of the parcel receiver. Only tests change them.
struct Timing {
    /// Between share-status polls while the sender uploads and nothing is shown yet.
    Duration statusEvery = std::chrono::seconds{3};
    /// Failures of one delivery tried again quickly before it rests for long.
    int quickTries = 3;
    /// The same poll once the parcel is shown.
    Duration watchEvery = std::chrono::seconds{1};
    /// How often a shown parcel's progress is sampled.
    Duration reportEvery = std::chrono::milliseconds{500};
    /// A parcel is shown only when it takes longer than this.
    Duration revealAfter = std::chrono::milliseconds{800};
    /// A listing open this long counts as a quiet mailbox.
    Duration quietList = std::chrono::seconds{2};

    /// After the n-th failure in a row: 2, 4, 8, 16, 32, then 60 s.
    [[nodiscard]] static Duration backoff(int n)
    {
        const int k = std::min(std::max(n, 1), 6);
        return std::chrono::seconds{std::min(1 << k, 60)};
    }
    /// The n-th long rest of a stuck delivery: 1, 2, 4, 8, 16, then 24 h.
    [[nodiscard]] static Duration longBackoff(int n)
    {
        const int k = std::min(std::max(n, 1), 6);
        return std::chrono::seconds{std::min(1'800 << k, 86'400)};
    }
};

} // namespace plivok
