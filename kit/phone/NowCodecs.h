#pragma once

#include "kit/phone/NowPicture.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// Ticks of a second in every time the codecs see.
inline constexpr std::int64_t nowTimescale = 90'000;

/// One compressed HEVC frame as the encoder gave it. Shared by the tape's ring and every clip taken from
/// it, never changed.
struct NowSample {
    std::vector<std::uint8_t> data;
    /// Presentation time in ticks of `nowTimescale`.
    std::int64_t ticks = 0;
    /// Decodes without any earlier frame.
    bool isKey = false;

    [[nodiscard]] double seconds() const { return double(ticks) / double(nowTimescale); }
};

/// The compressed stream's format: HEVC Main, its size, and the parameter sets a decoder needs.
struct NowFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> parameterSets;
};

/// What an encoder is set up for: real time, no reordering, HEVC Main.
struct NowEncoderSetup {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double fps = 0;
    /// Frames at most between two key frames, and the same as a time.
    std::int32_t keyFrames = 1;
    double keyInterval = 0;
    std::int64_t bitRate = 0;
};

/// An HEVC encoder that works on a thread of its own: submitting never waits for the compression.
class NowEncoder {
public:
    /// One frame that came out: a status (0 for success) and, when it succeeded, the frame and the
    /// stream's format; the sample may be absent when nothing came of the frame.
    struct Output {
        std::int32_t status = 0;
        std::shared_ptr<const NowSample> sample;
        std::shared_ptr<const NowFormat> format;
    };
    using Handler = std::function<void(Output)>;

    virtual ~NowEncoder() = default;
    /// 0 when the frame was taken: then `handler` is called exactly once for it, on the encoder's thread,
    /// after the handlers of every frame taken before it. Anything else is a refusal, and no call follows.
    [[nodiscard]] virtual std::int32_t encode(NowPicture picture, double seconds, double duration, bool forceKey,
                                              Handler handler) = 0;
    /// Returns once the handlers of every frame taken so far have been called.
    virtual void completeFrames() = 0;
    /// Ends the encoder: every later frame is refused, and frames not yet compressed are dropped without
    /// their handlers; once it returns no handler runs (unless it was called from inside one).
    virtual void invalidate() = 0;
};

/// The outcome of decoding one frame: a status (0 for success) and the picture, when it was asked for.
struct NowDecoded {
    std::int32_t status = 0;
    std::optional<NowPicture> picture;
};

/// How decoded frames come out: their pixel format and, when set, their size (both even).
struct NowDecoderSetup {
    std::shared_ptr<const NowFormat> format;
    NowPicture::Format pixelFormat = NowPicture::Format::rgba;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
};

/// An HEVC decoder that decodes one frame at a time, in the calling thread.
class NowFrameDecoder {
public:
    virtual ~NowFrameDecoder() = default;
    /// Decodes the frame on top of those decoded before; the picture only when `show`.
    [[nodiscard]] virtual NowDecoded decode(const NowSample& sample, bool show) = 0;
};

/// A movie file being written, frames passed through as they were compressed. Each step tells failure by
/// its result, and `error` then says why when the writer knows.
class NowMovieWriter {
public:
    virtual ~NowMovieWriter() = default;
    [[nodiscard]] virtual bool addInput(const NowFormat& format) = 0;
    [[nodiscard]] virtual bool start() = 0;
    /// Frames before this time are written for the decoder's sake but not shown.
    virtual void startSession(std::int64_t ticks) = 0;
    [[nodiscard]] virtual bool append(const NowSample& sample) = 0;
    /// The movie ends at this time; the file is complete and closed when this succeeds.
    [[nodiscard]] virtual bool finish(std::int64_t endTicks) = 0;
    [[nodiscard]] virtual QString error() const = 0;
};

/// The codecs the tape, the decoder and the export are built on.
class NowCodecs {
public:
    /// A made encoder, or the status of its failure.
    struct MadeEncoder {
        std::shared_ptr<NowEncoder> encoder;
        std::int32_t status = 0;
    };

    virtual ~NowCodecs() = default;
    [[nodiscard]] virtual MadeEncoder encoder(const NowEncoderSetup& setup) = 0;
    /// Nothing when no decoder can be made for the format.
    [[nodiscard]] virtual std::unique_ptr<NowFrameDecoder> decoder(const NowDecoderSetup& setup) = 0;
    /// The HEIC file of the picture, written from 8-bit sRGB RGBA at the quality (0 … 1); nothing on failure.
    [[nodiscard]] virtual std::optional<QByteArray> heic(const NowPicture& picture, double quality) = 0;
    /// A QuickTime movie writer for the file. Throws NowExportFailure (writer) when the file cannot be made.
    [[nodiscard]] virtual std::unique_ptr<NowMovieWriter> movie(const std::filesystem::path& file) = 0;
};

} // namespace plivok
