#pragma once

#include "kit/phone/NowClip.h"
#include "kit/phone/NowCodecs.h"
#include "kit/phone/NowTapeSettings.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace plivok {

/// The last seconds of the camera, compressed in real time and kept in a ring that begins at a key frame.
/// Any thread may call it: frames come from the capture thread, outputs on the encoder's thread. The
/// capture thread never waits for the encoder: at most `inFlight` frames of a recording are inside it, and
/// a frame beyond that is refused at once. Every new recording (a new size, `clear`, `reset`) raises a
/// generation that fences off the outputs still in flight from the one before.
class NowTape : public std::enable_shared_from_this<NowTape> {
public:
    struct Stats {
        double seconds = 0;
        std::int64_t frames = 0;
        std::int64_t bytes = 0;
    };

    static constexpr std::int64_t inFlight = 4;
    /// The failure recorded when a frame's size does not fit an encoder or the bit rate's arithmetic.
    static constexpr std::int32_t sizeDoesNotFit = -1;

    /// Shared, since outputs hold the tape weakly.
    [[nodiscard]] static std::shared_ptr<NowTape> make(NowTapeSettings settings, std::shared_ptr<NowCodecs> codecs);
    ~NowTape();
    NowTape(const NowTape&) = delete;
    NowTape& operator=(const NowTape&) = delete;

    /// True when the frame went to the encoder; false when it was skipped (no encoder, too many in flight,
    /// or a time that is not finite) or the encoder refused it. A frame of another size than the last starts a new
    /// recording.
    bool append(NowPicture picture, double seconds);
    /// Returns once every frame handed to the encoder has come out and, when current, been kept.
    void flush();
    /// Nothing while the ring is empty or no output has told the format yet.
    [[nodiscard]] std::optional<NowClip> clip() const;
    /// Forgets the frames kept but records on with the same encoder.
    void clear();
    /// Forgets the recording and closes the encoder; the next frame makes a new one.
    void reset();
    [[nodiscard]] Stats stats() const;

    [[nodiscard]] const NowTapeSettings& settings() const { return settings_; }
    /// Frames refused since the tape was made.
    [[nodiscard]] std::int64_t skipped() const;
    /// The last error an encoder reported.
    [[nodiscard]] std::optional<std::int32_t> failure() const;

private:
    NowTape(NowTapeSettings settings, std::shared_ptr<NowCodecs> codecs);
    void makeSession(std::size_t width, std::size_t height);
    void receive(NowEncoder::Output output, std::uint64_t generation);
    void startRecording();

    const NowTapeSettings settings_;
    const std::shared_ptr<NowCodecs> codecs_;
    mutable std::mutex lock_;
    NowTapeRing ring_;
    std::shared_ptr<NowEncoder> session_;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    std::shared_ptr<const NowFormat> format_;
    std::int64_t pending_ = 0;
    std::uint64_t generation_ = 0;
    double lastKey_ = -std::numeric_limits<double>::infinity();
    std::int64_t skipped_ = 0;
    std::optional<std::int32_t> failure_;
};

} // namespace plivok
