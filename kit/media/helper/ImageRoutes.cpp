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
#include <cstring>

namespace plivok {

namespace {

/// `jpegEnds` is set when the JPEG cleaner's walk has shown that the first image reaches its end marker
/// as the check after writing would find it.
std::optional<CleanOutput> byteCleanerOutput(ByteView bytes, const FileType& type, bool& jpegEnds)
{
    if (type.conformsTo(types::jpeg))
        return CleanJPEG::cleanTellingEnd(bytes, jpegEnds);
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

/// Whether a written copy holds the whole image and nothing after it: a JPEG ends with its end marker and
/// a PNG with its end chunk.
bool endsWhole(std::span<const uint8_t> bytes, const FileType& type)
{
    if (type.conformsTo(types::jpeg))
        return bytes.size() >= 4 && bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9;
    static constexpr uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return bytes.size() >= sizeof end && std::equal(std::begin(end), std::end(end), bytes.end() - sizeof end);
}

/// Where the coded data of a scan that begins at `p` ends. Inside a scan 0xFF is followed only by a stuffed
/// zero or a restart marker, so the first 0xFF followed by anything else is the next marker. The scan is
/// most of the file and the cleaner has just walked it once, so the 0xFF bytes are found with `memchr`,
/// which the C library searches many bytes at a time.
size_t afterScan(std::span<const uint8_t> bytes, size_t p)
{
    while (p < bytes.size()) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(bytes.data() + p, 0xFF, bytes.size() - p));
        if (found == nullptr)
            return bytes.size();
        p = size_t(found - bytes.data());
        if (p + 1 == bytes.size())
            return p;
        const uint8_t next = bytes[p + 1];
        if (next != 0 && !(next >= 0xD0 && next <= 0xD7))
            return p;
        p += 2;
    }
    return p;
}

/// Whether a JPEG reaches the end marker of its first image, whatever follows it (a maker's trailer, an
/// appended video, padding). Segments are stepped over by their lengths, so a thumbnail's own markers
/// inside the Exif block never count.
bool jpegReachesItsEnd(std::span<const uint8_t> bytes)
{
    size_t p = 2;
    while (p + 1 < bytes.size()) {
        if (bytes[p] != 0xFF)
            return false;
        const uint8_t marker = bytes[p + 1];
        if (marker == 0xFF) {
            ++p;
        } else if (marker == 0xD9) {
            return true;
        } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            p += 2;
        } else {
            if (p + 4 > bytes.size())
                return false;
            p += 2 + (size_t(bytes[p + 2]) << 8 | bytes[p + 3]);
            if (marker == 0xDA)
                p = afterScan(bytes, p);
        }
    }
    return false;
}

/// Whether a PNG's chunks reach its end chunk, whatever follows it.
bool pngReachesItsEnd(std::span<const uint8_t> bytes)
{
    size_t p = 8;
    while (p + 12 <= bytes.size()) {
        const size_t length =
            size_t(bytes[p]) << 24 | size_t(bytes[p + 1]) << 16 | size_t(bytes[p + 2]) << 8 | bytes[p + 3];
        if (std::memcmp(bytes.data() + p + 4, "IEND", 4) == 0)
            return true;
        if (length > bytes.size() - p - 12)
            return false;
        p += length + 12;
    }
    return false;
}

/// A copy is faithful only to a source that holds its whole image: a file cut short would otherwise pass
/// for one, its missing rows filled in by the decoder. The copy itself must end where its image does. A
/// JPEG whose segments do not line up (stray bytes between them, a stray marker in the scan, no end marker
/// after the last block) is asked of the decoder, which reads such files as cameras and phones write them.
/// `reachesEnd` says that the cleaner's own walk of the original has already shown what the walk here
/// would, so the original's scan is not searched a second time.
bool whole(const std::filesystem::path& written, const std::filesystem::path& source, const FileType* type,
           bool reachesEnd)
{
    if (type == nullptr || !(type->conformsTo(types::jpeg) || type->conformsTo(types::png)))
        return true;
    try {
        const MappedFile copy(written);
        const bool jpeg = type->conformsTo(types::jpeg);
        if (!endsWhole(copy.bytes(), *type))
            return false;
        if (jpeg && reachesEnd)
            return true;
        const MappedFile original(source);
        if (!jpeg)
            return pngReachesItsEnd(original.bytes());
        return jpegReachesItsEnd(original.bytes()) || ImageCodecs::jpegCodedWhole(original.bytes());
    } catch (const std::exception&) {
        return false;
    }
}

/// A HEIF copy holds no top-level box besides the picture's own structure, and nothing in its free space.
/// Walked here on its own, apart from the cleaner that blanked them.
bool heifHoldsOnlyPicture(const std::filesystem::path& written, const FileType* type)
{
    if (type == nullptr || !(type->conformsTo(types::heif) || type->id == "public.avif"))
        return true;
    try {
        const MappedFile mapped(written);
        const auto bytes = mapped.bytes();
        uint64_t p = 0;
        while (p + 8 <= bytes.size()) {
            uint64_t size =
                uint64_t(bytes[p]) << 24 | uint64_t(bytes[p + 1]) << 16 | uint64_t(bytes[p + 2]) << 8 | bytes[p + 3];
            const QString box = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data() + p + 4), 4);
            if (size == 1) {
                if (p + 16 > bytes.size())
                    return false;
                size = 0;
                for (int i = 8; i < 16; ++i)
                    size = size << 8 | bytes[p + i];
            } else if (size == 0) {
                size = bytes.size() - p;
            }
            if (size < 8 || size > bytes.size() - p || !CleanHEIF::keptTopLevel(box))
                return false;
            // Free space is where a maker's box was blanked: nothing may be left in it.
            if ((box == u"free" || box == u"skip" || box == u"wide")
                && std::any_of(bytes.begin() + p + 8, bytes.begin() + p + size, [](uint8_t b) { return b != 0; }))
                return false;
            p += size;
        }
        return true;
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

bool MediaSanitizer::verifyImage(const std::filesystem::path& written, const ImageSource& source, bool reachesEnd)
{
    const auto copy = ImageSource::open(written);
    if (!copy)
        return false;
    if ((copy->type == nullptr) != (source.type == nullptr) || (copy->type && !(*copy->type == *source.type)))
        return false;
    if (copy->images.size() != source.images.size())
        return false;
    if (!whole(written, source.path, copy->type, reachesEnd) || !heifHoldsOnlyPicture(written, copy->type))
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
        bool reachesEnd = false;
        if (auto output = byteCleanerOutput(mapped.bytes(), type, reachesEnd)) {
            output->write(source.url, out);
            if (verifyImage(out, image, reachesEnd))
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
        writeFileSynced(out, encoded);
    } catch (const std::exception&) {
        discard(out);
        throw MediaSanitizerError(MediaSanitizerError::Reason::unreadableImage);
    }
    return {out, name, png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"), ItemKind::photo,
            SanitizeRoute::reencoded};
}

} // namespace plivok
