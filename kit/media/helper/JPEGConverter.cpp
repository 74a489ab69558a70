#include "kit/media/helper/JPEGConverter.h"

#include "base/FileMode.h"
#include "kit/model/FileNames.h"

#include "kit/media/MediaNames.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/MediaSanitizer.h"

namespace plivok {

using namespace Qt::StringLiterals;

std::optional<std::pair<std::filesystem::path, QString>>
JPEGConverter::convertToJPEG(const std::filesystem::path& file, const QString& name,
                             const std::filesystem::path& folder)
{
    const auto image = ImageSource::open(file);
    if (!image || image->images.empty() || !image->type
        || !(image->type->conformsTo(types::heif) || image->type->conformsTo(types::heic)))
        return std::nullopt;

    // The display name comes from outside: only its last component, cleaned, ever names a file here.
    const QString safeName = FileNames::safe(name);
    const QString extension = MediaNames::extension(safeName);
    const bool upper = !extension.isEmpty() && extension == extension.toUpper();
    const QString base = safeName.lastIndexOf(u'.') > 0 ? safeName.left(safeName.lastIndexOf(u'.')) : safeName;
    const QString jpegName = base + (upper ? u".JPG"_s : u".jpg"_s);
    auto out = folder / jpegName.toStdString();
    if (std::filesystem::exists(std::filesystem::symlink_status(out))) {
        const auto inside = folder / MediaNames::uuid().toStdString();
        std::filesystem::create_directories(inside);
        out = inside / jpegName.toStdString();
    }

    const auto pixels = ImageCodecs::decode(*image);
    if (!pixels)
        throw JPEGConverterError(JPEGConverterError::Reason::writeFailed);
    const ImageMeta& meta = image->images.front();
    QByteArray exif = meta.exifBlock;
    if (pixels->upright)
        ExifTags::setOrientation(exif, 1); // the decoder has already turned the picture
    try {
        const QByteArray jpeg = ImageCodecs::encodeJPEG(*pixels, 90, exif, meta.icc, meta.xmp);
        if (jpeg.isEmpty())
            throw std::runtime_error("encoder");
        writeFile(out, jpeg);
        FileMode::makeUsual(out);
    } catch (const std::exception&) {
        discard(out);
        throw JPEGConverterError(JPEGConverterError::Reason::writeFailed);
    }
    return std::pair{out, jpegName};
}

} // namespace plivok
