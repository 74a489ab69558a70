#pragma once

#include "kit/phone/NowClip.h"
#include "kit/phone/NowCodecs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace plivok {

/// Shows any frame of a clip while the owner scrubs through it, decoding as little as it can: on from the
/// frame shown last when it is of the same group and earlier, else from the group's key frame. Calls are
/// serialised; any thread may make them.
class NowDecoder {
public:
    /// A box that decoded frames are made to fit, never larger than they are.
    struct Fit {
        double width = 0;
        double height = 0;
    };
    struct Size {
        std::int32_t width = 0;
        std::int32_t height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };

    /// Nothing when no decoder can be made for the clip's format.
    [[nodiscard]] static std::unique_ptr<NowDecoder> make(NowClip clip, std::optional<Fit> fit,
                                                          NowPicture::Format pixelFormat, NowCodecs& codecs);
    /// The even size that frames of this size take in the box; nothing when the box has a side of 0 or less.
    [[nodiscard]] static std::optional<Size> fitted(std::int32_t width, std::int32_t height, Fit fit);

    /// The frame at the index, brought into the clip; nothing when the clip is empty or any frame decoded
    /// on the way failed, which leaves nothing shown, so the next call starts from a key frame.
    [[nodiscard]] std::optional<NowPicture> image(std::ptrdiff_t at);

    [[nodiscard]] const NowClip& clip() const { return clip_; }
    /// Frames decoded by the last call that succeeded, and the seconds it took.
    [[nodiscard]] std::int64_t lastRun() const;
    [[nodiscard]] double lastCost() const;

private:
    NowDecoder(NowClip clip, std::unique_ptr<NowFrameDecoder> session)
        : clip_(std::move(clip)), session_(std::move(session))
    {
    }

    const NowClip clip_;
    mutable std::mutex lock_;
    std::unique_ptr<NowFrameDecoder> session_;
    std::optional<std::ptrdiff_t> shown_;
    std::int64_t lastRun_ = 0;
    double lastCost_ = 0;
};

} // namespace plivok
