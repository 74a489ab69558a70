#include "kit/media/helper/CodecSetup.h"

#include "kit/media/helper/LateLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
#include <libavutil/mem.h>
}

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace plivok::CodecSetup {

namespace {

const LateLibraries codecs{"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)};
PLIVOK_LATE(codecs, av_freep);
PLIVOK_LATE(codecs, av_malloc);

/// The three Vorbis or Theora headers as a codec's setup holds them: laced as Matroska and WebM keep them,
/// or each after its length in two bytes. `laced` tells which.
std::optional<std::array<std::span<const uint8_t>, 3>> xiphHeaders(std::span<const uint8_t> setup, size_t first,
                                                                   bool& laced)
{
    laced = !(setup.size() >= 2 && (size_t(setup[0]) << 8 | setup[1]) == first);
    std::array<std::span<const uint8_t>, 3> headers;
    size_t p = laced ? 1 : 0;
    if (laced) {
        if (setup.empty() || setup[0] != 2)
            return std::nullopt;
        std::array<size_t, 2> sizes{};
        for (size_t& size : sizes) {
            uint8_t step = 255;
            while (step == 255) {
                if (p >= setup.size())
                    return std::nullopt;
                step = setup[p++];
                size += step;
            }
        }
        for (size_t i = 0; i < 3; ++i) {
            const size_t size = i < 2 ? sizes[i] : setup.size() - p;
            if (size > setup.size() - p)
                return std::nullopt;
            headers[i] = setup.subspan(p, size);
            p += size;
        }
        return headers;
    }
    for (auto& header : headers) {
        if (setup.size() - p < 2)
            return std::nullopt;
        const size_t size = size_t(setup[p]) << 8 | setup[p + 1];
        p += 2;
        if (size > setup.size() - p)
            return std::nullopt;
        header = setup.subspan(p, size);
        p += size;
    }
    return headers;
}

/// Codecs whose frames say all a decoder needs. A camera's AVI keeps its maker, model and serial number in
/// a chunk that the reader takes for such a track's setup, and a copy would write them out again.
bool needsNoSetup(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_VP8:
    case AV_CODEC_ID_VP9:
        return true;
    default:
        return codec >= AV_CODEC_ID_PCM_S16LE && codec < AV_CODEC_ID_ADPCM_IMA_QT;
    }
}

/// Codecs whose frames carry their own headers, which a setup may repeat: MPEG-4 Part 2 its video object
/// layer, MPEG-1 and MPEG-2 their sequence header. A setup that does not start with such a header is no
/// setup of theirs but the maker's chunk that the reader took for one, and a decoder needs none.
bool headersInFrames(AVCodecID codec)
{
    return codec == AV_CODEC_ID_MPEG4 || codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO;
}

bool startsWithHeader(AVCodecID codec, std::span<const uint8_t> setup)
{
    if (setup.size() < 4 || setup[0] != 0 || setup[1] != 0 || setup[2] != 1)
        return false;
    const uint8_t code = setup[3];
    if (codec == AV_CODEC_ID_MPEG4)
        return code <= 0x2F || code == 0xB0 || code == 0xB5; // object, layer, sequence, visual object
    return code == 0xB3;
}

/// The CRC that FFV1 closes its setup record with, so that the record's CRC as a whole is zero.
uint32_t ffv1Crc(std::span<const uint8_t> bytes)
{
    uint32_t crc = 0;
    for (const uint8_t byte : bytes) {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
    return crc;
}

/// Whether a setup is one that its codec reads: an H.264 or HEVC setup is a configuration record (which
/// begins with its version, 1) or parameter sets after a start code; an FFV1 setup is a record whose
/// closing CRC holds. Anything else in their place is the maker's chunk that the reader took for a setup.
/// Other codecs' setups are not judged here.
bool readableSetup(AVCodecID codec, std::span<const uint8_t> setup)
{
    if (setup.empty())
        return true;
    switch (codec) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC: {
        const bool startCode =
            setup.size() >= 4 && setup[0] == 0 && setup[1] == 0 && (setup[2] == 1 || (setup[2] == 0 && setup[3] == 1));
        return setup[0] == 1 || startCode;
    }
    case AV_CODEC_ID_FFV1:
        return setup.size() > 4 && ffv1Crc(setup) == 0;
    default:
        return true;
    }
}

/// A Vorbis or Theora setup whose second header, the list of tags and the writing program's name, is left
/// empty; the other two are what the frames need. Some containers hold the setup as the file had it and
/// write it out again as it is, so tags dropped from the container would still travel there. Any other
/// codec's setup is given back as it is; none when the setup cannot be read.
std::optional<std::vector<uint8_t>> setupWithoutTags(AVCodecID codec, std::span<const uint8_t> setup)
{
    using namespace std::string_view_literals;
    if (needsNoSetup(codec) || (headersInFrames(codec) && !startsWithHeader(codec, setup))
        || !readableSetup(codec, setup))
        return std::vector<uint8_t>{};
    if (codec != AV_CODEC_ID_VORBIS && codec != AV_CODEC_ID_THEORA)
        return std::vector<uint8_t>(setup.begin(), setup.end());
    const bool vorbis = codec == AV_CODEC_ID_VORBIS;
    bool laced = false;
    const auto headers = xiphHeaders(setup, vorbis ? 30 : 42, laced);
    const std::string_view mark = vorbis ? "\x03vorbis"sv : "\x81theora"sv;
    if (!headers || (*headers)[1].size() < mark.size()
        || std::memcmp((*headers)[1].data(), mark.data(), mark.size()) != 0)
        return std::nullopt;
    std::vector<uint8_t> comment(mark.begin(), mark.end());
    comment.resize(comment.size() + 8); // a name of no length and no tags
    if (vorbis)
        comment.push_back(1); // the framing bit
    const std::array<std::span<const uint8_t>, 3> kept{(*headers)[0], comment, (*headers)[2]};
    std::vector<uint8_t> out;
    if (laced) {
        out.push_back(2);
        for (size_t i = 0; i < 2; ++i) {
            out.insert(out.end(), kept[i].size() / 255, 255);
            out.push_back(uint8_t(kept[i].size() % 255));
        }
    }
    for (const auto& header : kept) {
        if (!laced) {
            if (header.size() > 0xFFFF)
                return std::nullopt;
            out.push_back(uint8_t(header.size() >> 8));
            out.push_back(uint8_t(header.size()));
        }
        out.insert(out.end(), header.begin(), header.end());
    }
    return out;
}

} // namespace

bool dropTags(AVCodecParameters& codec)
{
    const auto setup = setupWithoutTags(
        codec.codec_id, std::span<const uint8_t>(codec.extradata, codec.extradata ? size_t(codec.extradata_size) : 0));
    if (!setup)
        return false;
    if (setup->size() == size_t(codec.extradata_size)
        && (setup->empty() || std::memcmp(setup->data(), codec.extradata, setup->size()) == 0))
        return true;
    if (setup->empty()) {
        av_freep(&codec.extradata);
        codec.extradata_size = 0;
        return true;
    }
    auto* bytes = static_cast<uint8_t*>(av_malloc(setup->size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!bytes)
        return false;
    std::memcpy(bytes, setup->data(), setup->size());
    std::memset(bytes + setup->size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_freep(&codec.extradata);
    codec.extradata = bytes;
    codec.extradata_size = int(setup->size());
    return true;
}

std::optional<std::vector<uint8_t>> wavpackWithoutHeaders(std::span<const uint8_t> packet)
{
    constexpr size_t headerSize = 32;
    constexpr uint8_t idMask = 0x3F, oddSize = 0x40, largeSize = 0x80;
    constexpr uint8_t riffHeader = 0x21, altTrailer = 0x24, blockChecksum = 0x2F;
    const auto le32 = [](const uint8_t* at) {
        return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    };
    std::vector<uint8_t> out;
    out.reserve(packet.size());
    size_t p = 0;
    while (p < packet.size()) {
        if (packet.size() - p < headerSize || std::memcmp(packet.data() + p, "wvpk", 4) != 0)
            return std::nullopt;
        const size_t blockSize = size_t(le32(packet.data() + p + 4)) + 8;
        if (blockSize < headerSize || blockSize > packet.size() - p)
            return std::nullopt;
        const size_t start = out.size();
        out.insert(out.end(), packet.begin() + std::ptrdiff_t(p), packet.begin() + std::ptrdiff_t(p + headerSize));
        size_t q = p + headerSize;
        const size_t end = p + blockSize;
        while (q < end) {
            const uint8_t id = packet[q];
            const size_t lengthBytes = (id & largeSize) ? 3 : 1;
            if (end - q < 1 + lengthBytes)
                return std::nullopt;
            size_t words = packet[q + 1];
            if (lengthBytes == 3)
                words |= size_t(packet[q + 2]) << 8 | size_t(packet[q + 3]) << 16;
            const size_t whole = 1 + lengthBytes + words * 2;
            if (whole > end - q || ((id & oddSize) && words == 0))
                return std::nullopt;
            // The stored WAV header and trailer carry the source file's own chunks; a checksum over the
            // block would no longer match once they are gone, and a decoder needs none.
            const uint8_t kind = id & idMask;
            if (!((kind >= riffHeader && kind <= altTrailer) || kind == blockChecksum))
                out.insert(out.end(), packet.begin() + std::ptrdiff_t(q), packet.begin() + std::ptrdiff_t(q + whole));
            q += whole;
        }
        const uint32_t size = uint32_t(out.size() - start - 8);
        for (size_t i = 0; i < 4; ++i)
            out[start + 4 + i] = uint8_t(size >> (8 * i));
        p = end;
    }
    return out;
}

void blankDvRecordingTime(std::span<uint8_t> frame)
{
    // Blocks of 80 bytes, the kind in the top bits of the first; a pack is five bytes, led by its kind.
    constexpr std::size_t block = 80;
    const auto blank = [&](std::size_t at) {
        if (frame[at] == 0x62 || frame[at] == 0x63)
            std::memset(frame.data() + at, 0xFF, 5);
    };
    for (std::size_t p = 0; p + block <= frame.size(); p += block) {
        const unsigned kind = frame[p] >> 5;
        if (kind == 1) // subcode: six sync blocks of eight bytes, each ending with a pack
            for (std::size_t n = 0; n < 6; ++n)
                blank(p + 3 + 8 * n + 3);
        else if (kind == 2) // video auxiliary: fifteen packs
            for (std::size_t n = 0; n < 15; ++n)
                blank(p + 3 + 5 * n);
    }
}

} // namespace plivok::CodecSetup
