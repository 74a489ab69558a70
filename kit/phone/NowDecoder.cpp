/*
 * Decodes single frames of a clip on demand. make settles the output size and gets one decoder for
 * the clip's format; image feeds it the run of frames the ring gives for the wanted index and
 * keeps only the last picture. shown_ carries the decoder's position from call to call, so lock_
 * is held for a whole run.
 */
#include "kit/phone/NowDecoder.h"

#include "base/Checked.h"

#include <algorithm>
#include <chrono>

namespace plivok {

std::optional<NowDecoder::Size> NowDecoder::fitted(std::int32_t width, std::int32_t height, Fit fit)
{
    // The negated comparisons also turn away a box side that is not a number.
    if (!(fit.width > 0) || !(fit.height > 0) || width <= 0 || height <= 0)
        return std::nullopt;
    // A 1920 × 1080 frame in a 640 × 640 box gets min(0.593, 0.333, 1) and comes out as 640 × 360.
    const double scale = std::min({fit.height / height, fit.width / width, 1.0});
    // Rounding half the side and doubling it keeps the result even; the floor of 1 makes 2 the
    // smallest side.
    const auto even = [scale](std::int32_t side) {
        return std::max(roundTo<std::int32_t>(side * scale * 0.5, Rounding::nearestAwayFromZero), 1) * 2;
    };
    return Size{even(width), even(height)};
}

std::unique_ptr<NowDecoder> NowDecoder::make(NowClip clip, std::optional<Fit> fit, NowPicture::Format pixelFormat,
                                             NowCodecs& codecs)
{
    NowDecoderSetup setup{clip.sharedFormat(), pixelFormat, std::nullopt, std::nullopt};
    if (const auto size = fit ? fitted(clip.width(), clip.height(), *fit) : std::nullopt) {
        setup.width = size->width;
        setup.height = size->height;
    }
    auto session = codecs.decoder(setup);
    if (!session)
        return nullptr;
    return std::unique_ptr<NowDecoder>(new NowDecoder(std::move(clip), std::move(session)));
}

std::optional<NowPicture> NowDecoder::image(std::ptrdiff_t at)
{
    const std::scoped_lock held(lock_);
    const std::ptrdiff_t count = clip_.count();
    if (count == 0)
        return std::nullopt;
    const std::ptrdiff_t target = std::clamp<std::ptrdiff_t>(at, 0, count - 1);
    // Has to read shown_ before the reset below clears it.
    const auto range = clip_.ring().decodeRange(target, shown_);
    const auto began = std::chrono::steady_clock::now();
    // Whatever fails on the way leaves the decoder's references unknown, so nothing counts as shown.
    shown_.reset();
    std::optional<NowPicture> picture;
    // For a range of 34 to 36, frames 34 and 35 only build references, 36 gives the picture, and
    // lastRun_ becomes 3.
    for (std::ptrdiff_t j = range->first; j <= range->last; ++j) {
        const bool show = j == target;
        auto decoded = session_->decode(*clip_.frames()[std::size_t(j)].payload, show);
        if (decoded.status != 0 || (show && !decoded.picture))
            return std::nullopt;
        if (show)
            picture = std::move(decoded.picture);
    }
    shown_ = target;
    lastRun_ = range->last - range->first + 1;
    lastCost_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return picture;
}

std::int64_t NowDecoder::lastRun() const
{
    const std::scoped_lock held(lock_);
    return lastRun_;
}

double NowDecoder::lastCost() const
{
    const std::scoped_lock held(lock_);
    return lastCost_;
}

} // namespace plivok
