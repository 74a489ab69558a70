// One libFuzzer target per lossless copy of the helper, each starting from its format's seeds and
// dictionary. Each input is opened as the helper opens a file and copied without its metadata on its own,
// checked as every copy is checked before it leaves; then it takes the helper's whole image route (byte
// cleaner, copy or re-encode), its preview and its change of a HEIF photo into a JPEG.
#include "kit/media/JPEGConverterError.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/ExifTags.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/JPEGConverter.h"
#include "kit/media/helper/MediaSanitizer.h"
#include "kit/media/helper/Thumbnails.h"

#include "tests/fuzz/media/Scratch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

/// Pictures larger than this are the pixel limit's matter, tested on their own: a few bytes declare them,
/// and here they would only measure the memory that the limit lets a real photo take.
constexpr std::int64_t mostPixels = 4'000'000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace plivok;
    using fuzz::scratch;
    const auto in = scratch() / "in";
    const auto out = scratch() / "out";
    std::ofstream(in, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const auto source = ImageSource::open(in);
    if (!source || !source->type || source->images.empty())
        return 0;
    std::int64_t pixels = 0;
    for (const ImageMeta& image : source->images) {
        if (!ImageCodecs::fitsInMemory(image.width, image.height))
            return 0;
        pixels += image.width * image.height;
    }
    if (pixels > mostPixels)
        return 0;
    if (source->type->conformsTo(types::jpeg))
        (void)ImageCodecs::jpegCodedWhole({data, size});
    const ImageMeta& first = source->images.front();
    if (ImageCodecs::copyWithoutMetadata(*source, ExifTags::minimal(first.orientation, first.exif.dates), out))
        (void)MediaSanitizer::verifyImage(out, *source);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    const ShareSource file{in, QStringLiteral("in"), ItemKind::photo};
    try {
        const auto made = MediaSanitizer::cleanImage(file, *source, scratch());
        std::filesystem::remove(made ? made->url
                                     : (*source->type == *FileType::forId(types::gif)
                                            ? MediaSanitizer::reencodeGIF(file, scratch())
                                            : MediaSanitizer::reencodeStill(file, *source, scratch()))
                                           .url,
                                ignored);
    } catch (const MediaSanitizerError&) {
        // a refusal is a fine answer to a stranger's file
    }
    // The tile's picture, and the JPEG a HEIF photo becomes for readers that take nothing else.
    (void)Thumbnails::picture(InputFile::open(in), 256);
    try {
        if (const auto jpeg = JPEGConverter::convertToJPEG(in, QStringLiteral("in.heic"), scratch()))
            std::filesystem::remove(jpeg->first, ignored);
    } catch (const JPEGConverterError&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    return 0;
}
