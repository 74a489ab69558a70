#include "kit/media/CleanGIF.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanJPEG.h"
#include "kit/media/CleanPNG.h"
#include "kit/media/CleanWebP.h"
#include "kit/media/MappedFile.h"
#include "kit/media/MediaNames.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/MediaSanitizer.h"

#include <algorithm>

namespace plivok {

namespace {

std::optional<CleanOutput> byteCleanerOutput(ByteView bytes, const FileType& type)
{
    if (type.conformsTo(types::jpeg))
        return CleanJPEG::clean(bytes);
    if (type.conformsTo(types::png))
        return CleanPNG::clean(bytes);
    if (type.conformsTo(types::gif))
        return CleanGIF::clean(bytes);
    if (type.conformsTo(types::webp))
        return CleanWebP::clean(bytes);
    if (CleanHEIF::looksLikeHEIF(bytes))
        return CleanHEIF::clean(bytes);
    return std::nullopt;
}

QString mimeOf(const FileType& type)
{
    return type.mime.empty() ? QStringLiteral("application/octet-stream") : type.mimeText();
}

/// The only metadata a copy carries: the orientation and the capture dates of the first image.
QByteArray keptExif(const ImageMeta& meta, bool upright)
{
    return ExifTags::minimal(upright ? std::nullopt : meta.orientation, meta.exif.dates);
}

/// Namespaces that carry where a picture was taken, with what, or by whom. The filter keeps none of them,
/// so finding one in a written packet means the copy is not clean; this reads the bytes on its own.
bool xmpTellsWhereOrWho(const QByteArray& xmp)
{
    static constexpr const char* told[] = {
        "http://ns.adobe.com/exif/1.0/", // also aux, the lens and body serial numbers
        "http://ns.adobe.com/tiff/1.0/",       "http://cipa.jp/exif/1.0/",           "http://purl.org/dc/elements/1.1/",
        "http://ns.adobe.com/xap/1.0/rights/", "http://ns.adobe.com/photoshop/1.0/", "http://iptc.org/std/",
    };
    for (const char* uri : told)
        if (xmp.contains(uri))
            return true;
    return xmp.contains("GPS");
}

/// Whether the file holds the whole image: a JPEG ends with its end marker and a PNG with its end chunk.
/// A cut file would otherwise pass for a copy, its missing rows filled in by the decoder.
bool complete(const std::filesystem::path& path, const FileType* type)
{
    if (type == nullptr || !(type->conformsTo(types::jpeg) || type->conformsTo(types::png)))
        return true;
    try {
        const MappedFile mapped(path);
        const auto bytes = mapped.bytes();
        if (type->conformsTo(types::jpeg))
            return bytes.size() >= 4 && bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9;
        static constexpr uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        return bytes.size() >= sizeof end && std::equal(std::begin(end), std::end(end), bytes.end() - sizeof end);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString MediaSanitizer::imageName(const QString& name, const FileType& type)
{
    if (const FileType* named = FileType::forExtension(MediaNames::extension(name));
        named && (*named == type || named->conformsTo(type.id)))
        return name;
    const QString extension = type.conformsTo(types::jpeg) ? QStringLiteral("jpg")
                              : !type.extension.empty()    ? type.extensionText()
                                                           : QStringLiteral("img");
    return MediaNames::replacingExtension(name, extension);
}

bool MediaSanitizer::verifyImage(const std::filesystem::path& written, const ImageSource& source)
{
    const auto copy = ImageSource::open(written);
    if (!copy)
        return false;
    if ((copy->type == nullptr) != (source.type == nullptr) || (copy->type && !(*copy->type == *source.type)))
        return false;
    if (copy->images.size() != source.images.size())
        return false;
    if (!complete(written, copy->type) || !complete(source.path, source.type))
        return false;
    for (size_t i = 0; i < copy->images.size(); ++i) {
        const ImageMeta& made = copy->images[i];
        const ImageMeta& was = source.images[i];
        if (made.exif.gps || made.iptc || made.exif.iptc || !made.exif.forbidden.empty()
            || xmpTellsWhereOrWho(made.xmp))
            return false;
        if (made.exif.makerNote
            && !ExifTags::harmlessMakerNote({reinterpret_cast<const uint8_t*>(made.exif.makerNote->constData()),
                                             size_t(made.exif.makerNote->size())}))
            return false;
        if (made.width <= 0 || made.orientation.value_or(1) != was.orientation.value_or(1) || made.width != was.width
            || made.height != was.height)
            return false;
    }
    return true;
}

std::optional<SanitizedFile> MediaSanitizer::cleanImage(const ShareSource& source, const ImageSource& image,
                                                        const std::filesystem::path& folder)
{
    const FileType& type = *image.type;
    if (type.conformsTo(types::rawImage))
        return std::nullopt; // camera files are always decoded and written anew
    const QString name = imageName(source.name, type);
    const auto out = MediaNames::outputPath(name, folder);
    try {
        const MappedFile mapped(source.url);
        if (auto output = byteCleanerOutput(mapped.bytes(), type)) {
            output->write(source.url, out);
            if (verifyImage(out, image))
                return SanitizedFile{out, name, mimeOf(type), ItemKind::photo, SanitizeRoute::inPlace};
        }
    } catch (const std::exception&) {
        // A cleaner that refuses the file hands it to the lossless copy.
    }
    discard(out);
    if (ImageCodecs::copyWithoutMetadata(image, keptExif(image.images.front(), false), out) && verifyImage(out, image))
        return SanitizedFile{out, name, mimeOf(type), ItemKind::photo, SanitizeRoute::imageIO};
    discard(out);
    return std::nullopt;
}

SanitizedFile MediaSanitizer::reencodeGIF(const ShareSource& source, const std::filesystem::path& folder)
{
    const QString name = MediaNames::replacingExtension(source.name, QStringLiteral("gif"));
    const auto out = MediaNames::outputPath(name, folder);
    if (!ImageCodecs::rewriteGIF(source.url, out)) {
        discard(out);
        throw MediaSanitizerError(MediaSanitizerError::Reason::unreadableImage);
    }
    return {out, name, QStringLiteral("image/gif"), ItemKind::photo, SanitizeRoute::reencoded};
}

SanitizedFile MediaSanitizer::reencodeStill(const ShareSource& source, const ImageSource& image,
                                            const std::filesystem::path& folder)
{
    const auto pixels = ImageCodecs::decode(image);
    if (!pixels)
        throw MediaSanitizerError(MediaSanitizerError::Reason::unreadableImage);
    const ImageMeta& meta = image.images.front();
    const QByteArray exif = keptExif(meta, pixels->upright);
    const bool png = image.type->conformsTo(types::png);
    const QString name =
        MediaNames::replacingExtension(source.name, png ? QStringLiteral("png") : QStringLiteral("jpg"));
    const auto out = MediaNames::outputPath(name, folder);
    try {
        const QByteArray encoded = png ? ImageCodecs::encodePNG(*pixels, exif, meta.icc)
                                       : ImageCodecs::encodeJPEG(*pixels, 90, exif, meta.icc);
        if (encoded.isEmpty())
            throw std::runtime_error("encoder");
        writeFile(out, encoded);
    } catch (const std::exception&) {
        discard(out);
        throw MediaSanitizerError(MediaSanitizerError::Reason::unreadableImage);
    }
    return {out, name, png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"), ItemKind::photo,
            SanitizeRoute::reencoded};
}

} // namespace plivok
