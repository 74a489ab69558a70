#include "kit/media/helper/SoundSignatures.h"

#include "kit/media/MappedFile.h"

#include <array>
#include <optional>
#include <string_view>

namespace plivok::SoundSignatures {

namespace {

using namespace std::string_view_literals;

bool at(ByteView bytes, std::size_t offset, std::string_view text)
{
    return offset <= bytes.size() && Bytes::hasBytes(bytes, text, std::int64_t(offset));
}

/// What a frame header says: the length of its frame, and the fields that stay the same from frame to frame.
struct Frame {
    std::size_t length;
    unsigned kind;
};

/// An MPEG audio frame header of layer I, II or III at `p`, with a bit rate and a sample rate that exist.
std::optional<Frame> mpegFrame(ByteView bytes, std::size_t p)
{
    if (bytes.size() < p + 4 || bytes[p] != 0xFF || (bytes[p + 1] & 0xE0) != 0xE0)
        return std::nullopt;
    const unsigned version = (bytes[p + 1] >> 3) & 3;     // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    const unsigned layer = 4 - ((bytes[p + 1] >> 1) & 3); // 4 is no layer
    const unsigned bitRate = bytes[p + 2] >> 4;
    const unsigned sampleRate = (bytes[p + 2] >> 2) & 3;
    if (version == 1 || layer == 4 || bitRate == 0 || bitRate == 15 || sampleRate == 3)
        return std::nullopt;
    constexpr std::array<std::array<unsigned short, 15>, 5> kilobits{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 and 2.5, layers II, III
    }};
    constexpr std::array<unsigned, 3> hertz{44100, 48000, 32000};
    const bool first = version == 3;
    const std::size_t bits = std::size_t(kilobits[first ? layer - 1 : (layer == 1 ? 3 : 4)][bitRate]) * 1000;
    const std::size_t rate = hertz[sampleRate] >> (first ? 0 : version == 2 ? 1 : 2);
    const std::size_t padding = (bytes[p + 2] >> 1) & 1;
    const std::size_t length = layer == 1             ? (12 * bits / rate + padding) * 4
                               : layer == 3 && !first ? 72 * bits / rate + padding
                                                      : 144 * bits / rate + padding;
    return Frame{length, unsigned(bytes[p + 1] & 0xFE) << 8 | (bytes[p + 2] & 0x0C)};
}

/// An ADTS frame header at `p`: the MPEG sync without a layer, a sample rate that exists, and a length that
/// holds at least the header.
std::optional<Frame> adtsFrame(ByteView bytes, std::size_t p)
{
    if (bytes.size() < p + 7 || bytes[p] != 0xFF || (bytes[p + 1] & 0xF6) != 0xF0)
        return std::nullopt;
    const unsigned sampleRate = (bytes[p + 2] >> 2) & 0x0F;
    const std::size_t length =
        std::size_t(bytes[p + 3] & 3) << 11 | std::size_t(bytes[p + 4]) << 3 | std::size_t(bytes[p + 5]) >> 5;
    const std::size_t header = (bytes[p + 1] & 1) ? 7 : 9;
    if (sampleRate > 12 || length <= header)
        return std::nullopt;
    return Frame{length, unsigned(bytes[p + 1]) << 8 | (bytes[p + 2] & 0xFC)};
}

/// A tracker module, by the mark each kind leaves at its own place.
const FileType* module(ByteView bytes)
{
    if (at(bytes, 0, "Extended Module: "))
        return FileType::forId("public.xm-audio");
    if (at(bytes, 0, "IMPM"))
        return FileType::forId("public.it-audio");
    if (at(bytes, 44, "SCRM"))
        return FileType::forId("public.s3m-audio");
    // The 31-sample kind names its channels after its sample headers and its order of patterns.
    constexpr std::size_t mark = 1080;
    if (bytes.size() < mark + 4)
        return nullptr;
    const auto digit = [&](std::size_t i) { return bytes[mark + i] >= '0' && bytes[mark + i] <= '9'; };
    if (at(bytes, mark, "M.K.") || at(bytes, mark, "M!K!") || at(bytes, mark, "FLT4") || at(bytes, mark, "FLT8")
        || (digit(0) && at(bytes, mark + 1, "CHN")) || (digit(0) && digit(1) && at(bytes, mark + 2, "CH")))
        return FileType::forId("public.mod-audio");
    return nullptr;
}

/// Four frames in a row from `p`, each of the same kind as the first.
template <class Header>
bool framesInARow(ByteView bytes, std::size_t p, Header header)
{
    constexpr int wanted = 4;
    const auto first = header(bytes, p);
    if (!first)
        return false;
    auto frame = first;
    for (int seen = 1; seen < wanted; ++seen) {
        p += frame->length;
        frame = header(bytes, p);
        if (!frame || frame->kind != first->kind)
            return false;
    }
    return true;
}

/// The sound of an Ogg file: the codec that the first packet of one of the streams it begins with names.
const FileType* oggSound(ByteView bytes)
{
    std::size_t p = 0;
    // Each stream starts with a page of its own, and all those pages come first.
    while (at(bytes, p, "OggS") && bytes.size() >= p + 27 && (bytes[p + 5] & 0x02)) {
        const std::size_t segments = bytes[p + 26];
        const std::size_t packet = p + 27 + segments;
        if (bytes.size() < packet)
            return nullptr;
        if (at(bytes, packet, "OpusHead"))
            return FileType::forId(types::opus);
        if (at(bytes, packet, "\x01vorbis"sv)
            || at(bytes, packet,
                  "\x7F"
                  "FLAC"sv)
            || at(bytes, packet, "Speex   "))
            return FileType::forId(types::oggAudio);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += bytes[p + 27 + i];
        p = packet + body;
    }
    return nullptr;
}

/// An ID3v2 header: a version that exists and a size of four 7-bit groups, which text starting with the
/// three letters does not show.
bool id3Header(ByteView bytes)
{
    return bytes.size() >= 10 && at(bytes, 0, "ID3") && bytes[3] >= 2 && bytes[3] <= 4 && bytes[4] != 0xFF
           && ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) == 0;
}

} // namespace

std::size_t id3Length(ByteView bytes)
{
    std::size_t p = 0;
    while (bytes.size() >= p + 10 && at(bytes, p, "ID3")) {
        const std::size_t size = std::size_t(bytes[p + 6] & 0x7F) << 21 | std::size_t(bytes[p + 7] & 0x7F) << 14
                                 | std::size_t(bytes[p + 8] & 0x7F) << 7 | std::size_t(bytes[p + 9] & 0x7F);
        p += 10 + size + ((bytes[p + 5] & 0x10) ? 10 : 0);
    }
    return p;
}

const FileType* typeOf(ByteView bytes)
{
    if ((at(bytes, 0, "RIFF") || at(bytes, 0, "RF64") || at(bytes, 0, "BW64")) && at(bytes, 8, "WAVE"))
        return FileType::forId(types::wav);
    // AIFF-C too, which the AIFF writer writes where the sound is coded so.
    if (at(bytes, 0, "FORM") && (at(bytes, 8, "AIFF") || at(bytes, 8, "AIFC")))
        return FileType::forId(types::aiff);
    if (at(bytes, 0, "FORM") && at(bytes, 8, "8SVX"))
        return FileType::forId("com.ea.8svx-audio");
    if (at(bytes, 0, "caff\0\x01"sv))
        return FileType::forId(types::caf);
    if (at(bytes, 0, "fLaC"))
        return FileType::forId(types::flac);
    if (at(bytes, 0, "OggS"))
        return oggSound(bytes);
    // A tag in front is an MP3's, though other streams may follow one.
    if (id3Header(bytes)) {
        const std::size_t tags = id3Length(bytes);
        if (at(bytes, tags, "fLaC"))
            return FileType::forId(types::flac);
        if (framesInARow(bytes, tags, adtsFrame))
            return FileType::forId(types::aac);
        return FileType::forId(types::mp3);
    }
    if (framesInARow(bytes, 0, mpegFrame))
        return FileType::forId(types::mp3);
    if (framesInARow(bytes, 0, adtsFrame))
        return FileType::forId(types::aac);
    return module(bytes);
}

const FileType* typeOf(const std::filesystem::path& path)
{
    try {
        const MappedFile mapped(path);
        return typeOf(mapped.bytes());
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace plivok::SoundSignatures
