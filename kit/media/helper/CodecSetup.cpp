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

/// A Vorbis or Theora setup whose second header, the list of tags and the writing program's name, is left
/// empty; the other two are what the frames need. Some containers hold the setup as the file had it and
/// write it out again as it is, so tags dropped from the container would still travel there. Any other
/// codec's setup is given back as it is; none when the setup cannot be read.
std::optional<std::vector<uint8_t>> setupWithoutTags(AVCodecID codec, std::span<const uint8_t> setup)
{
    using namespace std::string_view_literals;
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

} // namespace plivok::CodecSetup
