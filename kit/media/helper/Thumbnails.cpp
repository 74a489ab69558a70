/*
 * Draws reduced pictures of images and movies and reads a movie's length. Stills are decoded,
 * turned upright by the first image's orientation and only then scaled. Each movie call opens the
 * file anew.
 */
#include "kit/media/helper/Thumbnails.h"

#include "kit/media/MediaNames.h"
#include "kit/media/helper/MovieFile.h"

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

std::optional<MovieFile> openMovie(const InputFile& file)
{
    // The name only picks the demuxer; the bytes come from `contents()`.
    const char* demuxer =
        MovieFile::demuxerFor(MediaNames::extension(QString::fromStdString(file.named().filename().string())));
    return MovieFile::open(file.contents(), demuxer ? demuxer : "mov");
}

} // namespace

std::optional<Pixels> Thumbnails::picture(const InputFile& file, int side)
{
    // An image that opens but cannot be decoded ends in none; only a file that does not open, or
    // holds no images, goes on to the movie route.
    if (const auto image = ImageSource::open(file.contents()); image && !image->images.empty()) {
        auto pixels = ImageCodecs::decode(*image);
        if (!pixels)
            return std::nullopt;
        return ImageCodecs::fitted(ImageCodecs::oriented(*pixels, image->images.front().orientation.value_or(1)), side);
    }
    return videoFrame(file, side);
}

std::optional<Pixels> Thumbnails::pasted(const InputFile& file, std::int64_t mostPixels)
{
    const auto image = ImageSource::open(file.contents());
    if (!image || image->images.empty())
        return std::nullopt;
    const auto pixels = ImageCodecs::decode(*image);
    if (!pixels)
        return std::nullopt;
    Pixels upright = ImageCodecs::oriented(*pixels, image->images.front().orientation.value_or(1));
    const auto area = std::int64_t(upright.width) * upright.height;
    if (area <= mostPixels)
        return upright;
    // Area goes with the square of the side: 4000 by 3000 with 3,000,000 allowed gives 0.5, so a
    // longer side of 2000.
    const double scale = std::sqrt(double(mostPixels) / double(area));
    return ImageCodecs::fitted(upright, std::max(1, int(std::max(upright.width, upright.height) * scale)));
}

std::optional<Pixels> Thumbnails::videoFrame(const InputFile& file, int side)
{
    auto movie = openMovie(file);
    if (!movie || movie->count(MovieFile::Track::video) == 0)
        return std::nullopt;
    double at = 0;
    // Half the length in seconds, at most 0.5: a clip of 0.6 s is read at 0.3, one of 10 s at 0.5.
    if (const auto length = movie->duration())
        at = std::clamp(double(*length) / 1e6 / 2, 0.0, 0.5);
    auto frame = movie->frameAt(at);
    if (!frame)
        return std::nullopt;
    return ImageCodecs::fitted(*frame, side);
}

std::optional<double> Thumbnails::duration(const InputFile& file)
{
    const auto movie = openMovie(file);
    if (!movie)
        return std::nullopt;
    const auto length = movie->duration();
    if (!length)
        return std::nullopt;
    return double(*length) / 1e6;
}

} // namespace plivok
