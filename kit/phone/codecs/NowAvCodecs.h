#pragma once

#include "kit/phone/NowCodecs.h"

namespace plivok {

/// The phone models' codecs on FFmpeg and libheif: libx265 through libavcodec for the tape, libavcodec's
/// HEVC decoder with libswscale for viewing, libheif for stills and libavformat's mov muxer for movies.
class NowAvCodecs : public NowCodecs {
public:
    [[nodiscard]] MadeEncoder encoder(const NowEncoderSetup& setup) override;
    [[nodiscard]] std::unique_ptr<NowFrameDecoder> decoder(const NowDecoderSetup& setup) override;
    [[nodiscard]] std::optional<QByteArray> heic(const NowPicture& picture, double quality) override;
    [[nodiscard]] std::unique_ptr<NowMovieWriter> movie(const std::filesystem::path& file) override;
};

} // namespace plivok
