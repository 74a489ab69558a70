#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace plivok {

/// Interleaved pixel samples: rows top to bottom, no padding, 16-bit samples most significant byte first.
struct Samples {
    int64_t width = 0;
    int64_t height = 0;
    int channels = 3; ///< 3 (RGB) or 4 (RGBA)
    int depth = 8;    ///< 8 or 16 bits per sample
    QByteArray bytes;

    bool operator==(const Samples&) const = default;
};

/// A failed JPEG XL step. The message names the library call, or says in Polish what the input lacks.
class JpegXLError : public std::runtime_error {
public:
    enum class Reason { encoder, decoder, outOfMemory };

    JpegXLError(Reason reason, QString message, uint32_t code = 0);

    [[nodiscard]] Reason reason() const { return reason_; }
    [[nodiscard]] const QString& message() const { return message_; }
    [[nodiscard]] uint32_t code() const { return code_; }

private:
    Reason reason_;
    QString message_;
    uint32_t code_;
};

/// The library's pool of two worker threads, for the conversions of one caller, one after another.
class JpegXLThreads {
public:
    /// Null when the library gives no pool.
    [[nodiscard]] static std::unique_ptr<JpegXLThreads> make();
    ~JpegXLThreads();
    JpegXLThreads(const JpegXLThreads&) = delete;
    JpegXLThreads& operator=(const JpegXLThreads&) = delete;

    [[nodiscard]] void* runner() const { return runner_; }

private:
    explicit JpegXLThreads(void* runner) : runner_(runner) {}
    void* runner_;
};

/// Lossless conversions through libjxl. Each makes and destroys its own encoder or decoder.
namespace JpegXL {
/// The JPEG recompressed, in the box container with what is needed to rebuild it byte for byte.
[[nodiscard]] QByteArray jpegToJXL(std::span<const uint8_t> jpeg, int effort, const JpegXLThreads& threads);
/// The exact JPEG rebuilt from such a file.
[[nodiscard]] QByteArray jxlToJPEG(std::span<const uint8_t> jxl, const JpegXLThreads& threads);
/// The longest side an image may have, as the codestream's base level bounds it for every reader. A
/// 24,500,000 × 1 image took 3.2 GB in the encoder, twice a square one of as many pixels.
constexpr int64_t maxSide = 262'144;
/// A lossless sRGB image of the samples; a side longer than maxSide is refused before the library sees it.
[[nodiscard]] QByteArray samplesToJXL(const Samples& samples, int effort, const JpegXLThreads& threads);
/// The first full image, in stored orientation.
[[nodiscard]] Samples jxlToSamples(std::span<const uint8_t> jxl, const JpegXLThreads& threads);
} // namespace JpegXL

} // namespace plivok
