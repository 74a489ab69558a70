/*
 * Converts JPEG files and raw samples to JPEG XL and back through libjxl. The two encoding paths
 * set up an Encoder, add a single frame, close the input and drain the result through output();
 * the two decoding paths drive a Decoder by reacting to the status each processing call returns.
 * The thread runner is shared by the handles and owned by JpegXLThreads, which must therefore
 * outlive every call that is given it. Failures leave as JpegXLError, and the small owning structs
 * release the libjxl handles while the exception unwinds. A decode that fails with a plain error
 * may be run a second time, only to tell a cut file from a damaged one.
 */
#include "kit/media/helper/JpegXL.h"

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace plivok {

// The base class is built first, so it reads the message before the member initialiser moves it
// away.
JpegXLError::JpegXLError(Reason reason, QString message, uint32_t code)
    : std::runtime_error(message.toStdString()), reason_(reason), message_(std::move(message)), code_(code)
{
}

std::unique_ptr<JpegXLThreads> JpegXLThreads::make()
{
    // The null memory manager selects the library's default allocator, and 2 is the number of
    // worker threads. A failed creation becomes a null result here, not an exception, so callers
    // have to check for it.
    void* runner = JxlThreadParallelRunnerCreate(nullptr, 2);
    if (!runner)
        return nullptr;
    return std::unique_ptr<JpegXLThreads>(new JpegXLThreads(runner));
}

JpegXLThreads::~JpegXLThreads()
{
    JxlThreadParallelRunnerDestroy(runner_);
}

namespace {

// The error code is read while the encoder is still alive: the argument is evaluated before the
// throw, and the owning Encoder destroys the handle only during unwinding.
[[noreturn]] void encoderFailed(JxlEncoder* encoder, const QString& step)
{
    throw JpegXLError(JpegXLError::Reason::encoder, step, uint32_t(JxlEncoderGetError(encoder)));
}

[[noreturn]] void decoderFailed(const QString& message)
{
    throw JpegXLError(JpegXLError::Reason::decoder, message);
}

// Owns one libjxl encoder for one output file. Copying is disabled because two owners would
// destroy the same handle twice.
struct Encoder {
    JxlEncoder* handle;

    explicit Encoder(const JpegXLThreads& threads) : handle(JxlEncoderCreate(nullptr))
    {
        if (!handle)
            throw JpegXLError(JpegXLError::Reason::outOfMemory, u"JxlEncoderCreate"_s);
        if (JxlEncoderSetParallelRunner(handle, JxlThreadParallelRunner, threads.runner()) != JXL_ENC_SUCCESS) {
            // A constructor that throws never gets its destructor run, so the handle has to be
            // destroyed by hand. The code is given as 0 because the encoder can no longer be asked
            // for one.
            JxlEncoderDestroy(handle);
            throw JpegXLError(JpegXLError::Reason::encoder, u"SetParallelRunner"_s, 0);
        }
    }
    ~Encoder() { JxlEncoderDestroy(handle); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    JxlEncoderFrameSettings* settings(int effort)
    {
        // The settings object belongs to the encoder and goes with it, so the returned pointer
        // must not be freed or used after the Encoder is gone.
        JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(handle, nullptr);
        if (!settings)
            throw JpegXLError(JpegXLError::Reason::outOfMemory, u"FrameSettingsCreate"_s);
        if (JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, effort) != JXL_ENC_SUCCESS)
            encoderFailed(handle, u"effort "_s + QString::number(effort));
        return settings;
    }

    // Collects the finished file. The hint is only a first guess at its size: at least 65536 bytes
    // are set aside, and the buffer doubles as often as the encoder asks. Call it once the frame
    // is added and the input closed.
    QByteArray output(size_t hint)
    {
        QByteArray out(qsizetype(hint <= 65536 ? 65536 : hint), '\0');
        size_t written = 0;
        for (;;) {
            // Worked out afresh on every pass, since the resize below may move the array. If 65530
            // of 65536 bytes are written when more room is asked for, the next pass has 131072
            // bytes, starts at 65530 and offers 65542.
            auto* next = reinterpret_cast<uint8_t*>(out.data()) + written;
            size_t free = size_t(out.size()) - written;
            const JxlEncoderStatus status = JxlEncoderProcessOutput(handle, &next, &free);
            written = size_t(out.size()) - free;
            if (status == JXL_ENC_NEED_MORE_OUTPUT) {
                out.resize(out.size() * 2, '\0');
                continue;
            }
            if (status != JXL_ENC_SUCCESS)
                encoderFailed(handle, u"ProcessOutput"_s);
            out.truncate(qsizetype(written));
            return out;
        }
    }
};

// Owns one libjxl decoder, set up for the given events. Only subscribed events come back as a
// status, so the loops that use it rely on the mask they passed in.
struct Decoder {
    JxlDecoder* handle;

    Decoder(const JpegXLThreads& threads, int events) : handle(JxlDecoderCreate(nullptr))
    {
        if (!handle)
            throw JpegXLError(JpegXLError::Reason::outOfMemory, u"JxlDecoderCreate"_s);
        if (JxlDecoderSetParallelRunner(handle, JxlThreadParallelRunner, threads.runner()) != JXL_DEC_SUCCESS
            || JxlDecoderSubscribeEvents(handle, events) != JXL_DEC_SUCCESS) {
            // As in Encoder, the destructor does not run for a half-built object, so the handle is
            // released before the throw.
            JxlDecoderDestroy(handle);
            decoderFailed(u"konfiguracja"_s);
        }
    }
    ~Decoder() { JxlDecoderDestroy(handle); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The whole file is given, and the input is closed. This libjxl reports a file that ends early as
    // a plain error once the input is closed, so a short file is told apart by a box or codestream that
    // promises more than is there: the decoder asks for more input before the input is closed.
    void give(std::span<const uint8_t> input, bool close)
    {
        // The decoder keeps a pointer to these bytes and does not copy them, so the caller's span
        // must stay valid until decoding ends.
        if (JxlDecoderSetInput(handle, input.data(), input.size()) != JXL_DEC_SUCCESS)
            decoderFailed(u"SetInput"_s);
        if (close)
            JxlDecoderCloseInput(handle);
    }
};

// A block that stays at one address while the decoder writes into it, and doubles when full.
class StableBuffer {
public:
    explicit StableBuffer(size_t capacity) : base_(static_cast<uint8_t*>(std::malloc(capacity))), capacity_(capacity)
    {
        if (!base_)
            throw JpegXLError(JpegXLError::Reason::outOfMemory, u"bufor"_s);
    }
    ~StableBuffer() { std::free(base_); }
    StableBuffer(const StableBuffer&) = delete;
    StableBuffer& operator=(const StableBuffer&) = delete;

    // Must be called only after the decoder has released the buffer, since the old block is freed.
    // The new block is obtained first: if that fails, the old one is still owned and the
    // destructor frees it. Only the `written` bytes are carried over; the rest is uninitialised.
    void grow(size_t written)
    {
        auto* bigger = static_cast<uint8_t*>(std::malloc(capacity_ * 2));
        if (!bigger)
            throw JpegXLError(JpegXLError::Reason::outOfMemory, u"bufor"_s);
        std::memcpy(bigger, base_, written);
        std::free(base_);
        base_ = bigger;
        capacity_ *= 2;
    }
    [[nodiscard]] uint8_t* base() const { return base_; }
    [[nodiscard]] size_t capacity() const { return capacity_; }

private:
    uint8_t* base_;
    size_t capacity_;
};

// Whether the file, given without closing the input, stops before its end: the decoder then waits for
// more. This tells a cut file from a damaged one on libjxl versions that report both as an error.
bool truncated(std::span<const uint8_t> input, const JpegXLThreads& threads, int events)
{
    // A fresh decoder is needed because the caller's has already failed and had its input closed.
    // The same events make it follow the same path through the file.
    Decoder decoder(threads, events);
    decoder.give(input, false);
    JxlDecoderSetKeepOrientation(decoder.handle, JXL_TRUE);
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> jpeg(65536);
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.handle);
        switch (status) {
        case JXL_DEC_NEED_MORE_INPUT:
            return true;
        case JXL_DEC_BASIC_INFO:
            continue;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.handle, &info) != JXL_DEC_SUCCESS)
                return false;
            const JxlPixelFormat format{info.alpha_bits ? 4u : 3u,
                                        info.bits_per_sample > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_BIG_ENDIAN, 0};
            size_t size = 0;
            if (JxlDecoderImageOutBufferSize(decoder.handle, &format, &size) != JXL_DEC_SUCCESS)
                return false;
            // Sized before the decoder gets the address; the pixels are never looked at, but
            // decoding cannot go on to the point of the cut without somewhere to put them.
            pixels.resize(size);
            if (JxlDecoderSetImageOutBuffer(decoder.handle, &format, pixels.data(), size) != JXL_DEC_SUCCESS)
                return false;
            continue;
        }
        case JXL_DEC_JPEG_RECONSTRUCTION:
            if (JxlDecoderSetJPEGBuffer(decoder.handle, jpeg.data(), jpeg.size()) != JXL_DEC_SUCCESS)
                return false;
            continue;
        case JXL_DEC_JPEG_NEED_MORE_OUTPUT:
            // The buffer is taken back before the resize, which may move it. It is then offered
            // again from its start, because none of the JPEG's bytes are used here.
            JxlDecoderReleaseJPEGBuffer(decoder.handle);
            jpeg.resize(jpeg.size() * 2);
            if (JxlDecoderSetJPEGBuffer(decoder.handle, jpeg.data(), jpeg.size()) != JXL_DEC_SUCCESS)
                return false;
            continue;
        // Reaching the full image, an error or any other status means the decoder did not run out
        // of input, so the file does not count as cut.
        default:
            return false;
        }
    }
}

} // namespace

// Recompresses the JPEG's own coefficients instead of its pixels, so nothing is lost. The
// container and the stored metadata are what later let jxlToJPEG rebuild the JPEG file; without
// them only the picture could be decoded. Both are set before the frame is added.
QByteArray JpegXL::jpegToJXL(std::span<const uint8_t> jpeg, int effort, const JpegXLThreads& threads)
{
    Encoder encoder(threads);
    if (JxlEncoderUseContainer(encoder.handle, JXL_TRUE) != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"UseContainer"_s);
    if (JxlEncoderStoreJPEGMetadata(encoder.handle, JXL_TRUE) != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"StoreJPEGMetadata"_s);
    JxlEncoderFrameSettings* settings = encoder.settings(effort);
    if (JxlEncoderAddJPEGFrame(settings, jpeg.data(), jpeg.size()) != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"AddJPEGFrame"_s);
    // Tells the encoder that no frame follows. Without it the encoder would keep waiting for
    // another and not finish the file.
    JxlEncoderCloseInput(encoder.handle);
    return encoder.output(jpeg.size());
}

QByteArray JpegXL::samplesToJXL(const Samples& samples, int effort, const JpegXLThreads& threads)
{
    // Refused before the encoder sees it: past this side the library's memory grows far beyond the
    // pixels', and it ends the process when an allocation fails rather than report it.
    if (samples.width < 1 || samples.width > maxSide || samples.height < 1 || samples.height > maxSide)
        throw JpegXLError(JpegXLError::Reason::encoder, u"obraz zbyt wydłużony"_s);
    Encoder encoder(threads);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(samples.width);
    info.ysize = uint32_t(samples.height);
    info.bits_per_sample = uint32_t(samples.depth);
    info.exponent_bits_per_sample = 0;
    // Needed for lossless coding: otherwise the library converts the colours to its internal XYB
    // space and the samples would not come back exactly.
    info.uses_original_profile = JXL_TRUE;
    info.orientation = JXL_ORIENT_IDENTITY;
    info.num_color_channels = 3;
    const bool alpha = samples.channels == 4;
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? uint32_t(samples.depth) : 0;
    info.alpha_exponent_bits = 0;
    info.alpha_premultiplied = JXL_FALSE;
    if (JxlEncoderSetBasicInfo(encoder.handle, &info) != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"SetBasicInfo"_s);
    // Alpha is the first and only extra channel, hence index 0. The call follows SetBasicInfo
    // because that is where the number of extra channels is declared.
    if (alpha) {
        JxlExtraChannelInfo extra;
        JxlEncoderInitExtraChannelInfo(JXL_CHANNEL_ALPHA, &extra);
        extra.bits_per_sample = uint32_t(samples.depth);
        extra.exponent_bits_per_sample = 0;
        extra.alpha_premultiplied = JXL_FALSE;
        if (JxlEncoderSetExtraChannelInfo(encoder.handle, 0, &extra) != JXL_ENC_SUCCESS)
            encoderFailed(encoder.handle, u"SetExtraChannelInfo"_s);
    }
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    if (JxlEncoderSetColorEncoding(encoder.handle, &colour) != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"SetColorEncoding"_s);
    JxlEncoderFrameSettings* settings = encoder.settings(effort);
    if (JxlEncoderSetFrameDistance(settings, 0.0f) != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"SetFrameDistance"_s);
    if (JxlEncoderSetFrameLossless(settings, JXL_TRUE) != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"SetFrameLossless"_s);
    // Samples are interleaved, 16-bit ones with the high byte first, and an alignment of 0 means
    // rows without padding. A 100 by 50 RGB picture at 16 bits thus takes 100 * 50 * 3 * 2 = 30000
    // bytes. jxlToSamples produces the same layout.
    const JxlPixelFormat format{uint32_t(samples.channels), samples.depth == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_BIG_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(settings, &format, samples.bytes.constData(), size_t(samples.bytes.size()))
        != JXL_ENC_SUCCESS)
        encoderFailed(encoder.handle, u"AddImageFrame"_s);
    JxlEncoderCloseInput(encoder.handle);
    // Half the raw size is the first guess: 36000000 bytes of samples start with an 18000000-byte
    // buffer, while small pictures get the 65536 minimum.
    return encoder.output(size_t(samples.bytes.size()) / 2);
}

// Rebuilds the JPEG from the reconstruction data in the file. A JPEG XL file made from pixels has
// none, and ends in an error instead of a freshly encoded JPEG.
QByteArray JpegXL::jxlToJPEG(std::span<const uint8_t> jxl, const JpegXLThreads& threads)
{
    constexpr int events = JXL_DEC_JPEG_RECONSTRUCTION | JXL_DEC_FULL_IMAGE;
    Decoder decoder(threads, events);
    // Five quarters of the input, rounded down, dividing first so that the product stays small.
    // For 100003 bytes this is 25000 * 5 + 3 * 5 / 4 = 125003.
    const size_t wanted = jxl.size() / 4 * 5 + (jxl.size() % 4) * 5 / 4;
    StableBuffer buffer(wanted < 65537 ? 65536 : wanted);
    bool given = false;
    decoder.give(jxl, true);
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.handle);
        if (status == JXL_DEC_JPEG_RECONSTRUCTION) {
            if (JxlDecoderSetJPEGBuffer(decoder.handle, buffer.base(), buffer.capacity()) != JXL_DEC_SUCCESS)
                decoderFailed(u"SetJPEGBuffer"_s);
            given = true;
        } else if (status == JXL_DEC_JPEG_NEED_MORE_OUTPUT) {
            // Releasing returns how many bytes were left unused, so capacity minus that is what
            // has been written. With 36 of 65536 left, 65500 bytes are kept, the block grows to
            // 131072 and writing resumes at 65500.
            const size_t written = buffer.capacity() - JxlDecoderReleaseJPEGBuffer(decoder.handle);
            buffer.grow(written);
            if (JxlDecoderSetJPEGBuffer(decoder.handle, buffer.base() + written, buffer.capacity() - written)
                != JXL_DEC_SUCCESS)
                decoderFailed(u"SetJPEGBuffer"_s);
        } else if (status == JXL_DEC_FULL_IMAGE) {
            // A full image without an earlier reconstruction event means no buffer was handed
            // over, so there is no JPEG to return.
            if (!given)
                decoderFailed(u"bez danych do odtworzenia JPEG-a"_s);
            const size_t written = buffer.capacity() - JxlDecoderReleaseJPEGBuffer(decoder.handle);
            return QByteArray(reinterpret_cast<const char*>(buffer.base()), qsizetype(written));
        } else if (status == JXL_DEC_NEED_MORE_INPUT) {
            decoderFailed(u"plik ucięty"_s);
        } else {
            // The second decode runs only after a plain error. Other statuses, such as a request
            // for a pixel buffer from a file without JPEG data, are reported directly.
            if (status == JXL_DEC_ERROR && truncated(jxl, threads, events))
                decoderFailed(u"plik ucięty"_s);
            decoderFailed(u"bez danych do odtworzenia JPEG-a"_s);
        }
    }
}

Samples JpegXL::jxlToSamples(std::span<const uint8_t> jxl, const JpegXLThreads& threads)
{
    constexpr int events = JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE;
    Decoder decoder(threads, events);
    // Keeps the pixels in their stored order, so the buffer agrees with the xsize and ysize
    // returned with it. It has to be set before decoding starts.
    JxlDecoderSetKeepOrientation(decoder.handle, JXL_TRUE);
    decoder.give(jxl, true);
    // Never returns, since both branches throw; the code after each call depends on that.
    const auto failedOrCut = [&](const QString& message) {
        if (truncated(jxl, threads, events))
            decoderFailed(u"plik ucięty"_s);
        decoderFailed(message);
    };
    JxlDecoderStatus status = JxlDecoderProcessInput(decoder.handle);
    if (status == JXL_DEC_NEED_MORE_INPUT)
        decoderFailed(u"plik ucięty"_s);
    if (status != JXL_DEC_BASIC_INFO)
        failedOrCut(u"brak nagłówka"_s);
    JxlBasicInfo info;
    if (JxlDecoderGetBasicInfo(decoder.handle, &info) != JXL_DEC_SUCCESS)
        decoderFailed(u"GetBasicInfo"_s);
    // Any alpha gives four channels, otherwise three. Depths above 8 bits are widened to 16, so a
    // 10-bit picture is returned as 16-bit samples.
    const int channels = info.alpha_bits ? 4 : 3;
    const bool wide = info.bits_per_sample > 8;
    const JxlPixelFormat format{uint32_t(channels), wide ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_BIG_ENDIAN, 0};
    size_t size = 0;
    if (JxlDecoderImageOutBufferSize(decoder.handle, &format, &size) != JXL_DEC_SUCCESS)
        decoderFailed(u"ImageOutBufferSize"_s);
    // Allocated once at the exact size the library asks for and not resized afterwards, because
    // the decoder writes through the raw pointer across several processing calls.
    QByteArray pixels(qsizetype(size), '\0');
    for (;;) {
        status = JxlDecoderProcessInput(decoder.handle);
        if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            if (JxlDecoderSetImageOutBuffer(decoder.handle, &format, pixels.data(), size) != JXL_DEC_SUCCESS)
                decoderFailed(u"SetImageOutBuffer"_s);
            continue;
        }
        // Stops at the first complete image; any later frames are not read.
        if (status == JXL_DEC_FULL_IMAGE)
            break;
        if (status == JXL_DEC_NEED_MORE_INPUT)
            decoderFailed(u"plik ucięty"_s);
        failedOrCut(u"ProcessInput"_s);
    }
    return Samples{int64_t(info.xsize), int64_t(info.ysize), channels, wide ? 16 : 8, std::move(pixels)};
}

} // namespace plivok
