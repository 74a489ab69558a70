/*
 * Turns noisy per-frame detections into a stable outline. Without a page, update counts steady
 * detections in candidate_ and streak_; with one, it moves shown_ along or drops it after a gap.
 * update and show both compare visible() before and after to tell whether a redraw is due.
 */
#include "kit/phone/NowPageTracker.h"

#include <limits>

namespace plivok {

bool NowPageTracker::changedFrom(const std::optional<NowQuad>& before, bool wasAside) const
{
    return !wasAside && before != visible();
}

bool NowPageTracker::update(const std::optional<NowQuad>& detected, double now)
{
    const auto before = visible();
    const bool wasAside = isAside_;
    // A new page needs more area than a tracked one, so a page near the limit does not flicker in
    // and out.
    const bool usable = detected && detected->isConvex() && detected->area() >= (shown_ ? keepArea : showArea);
    if (usable && !shown_) {
        lastSeen_ = now;
        // Measured against the detection just before, not the first of the streak, so a slow drift
        // still counts as steady.
        if (candidate_ && candidate_->distance(*detected) <= steady) {
            if (streak_ < std::numeric_limits<int>::max())
                ++streak_;
            candidate_ = detected;
            if (streak_ >= showStreak)
                shown_ = detected;
        } else {
            streak_ = 1;
            candidate_ = detected;
        }
    } else if (usable) {
        lastSeen_ = now;
        shown_ = shown_->distance(*detected) > jump ? *detected : shown_->moved(*detected, follow);
    } else {
        candidate_.reset();
        streak_ = 0;
        // A shorter gap keeps the outline where it was.
        if (shown_ && now - lastSeen_ > lostAfter) {
            shown_.reset();
            isAside_ = false;
        }
    }
    return changedFrom(before, wasAside);
}

bool NowPageTracker::show(const std::optional<NowQuad>& outline)
{
    const auto before = visible();
    const bool wasAside = isAside_;
    if (outline && outline->isConvex() && outline->area() >= keepArea)
        shown_ = outline;
    else
        shown_.reset();
    candidate_.reset();
    streak_ = 0;
    return changedFrom(before, wasAside);
}

void NowPageTracker::setAside()
{
    if (shown_)
        isAside_ = true;
}

void NowPageTracker::reset()
{
    *this = NowPageTracker{};
}

} // namespace plivok
