#include "kit/media/helper/JPEGConverter.h"

#include "base/FileMode.h"
#include "kit/model/FileNames.h"

#include "kit/media/MediaNames.h"
#include "kit/media/XMPReader.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/MediaSanitizer.h"

#include <QRegularExpression>

namespace plivok {

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view tiffNamespace = "http://ns.adobe.com/tiff/1.0/";

/// The packet with each TIFF orientation element that has no prefix, its namespace being the default one
/// in its scope, saying 1. A packet the reader refuses stays as it is.
QByteArray uprightUnprefixed(const QByteArray& packet)
{
    const std::string_view text(packet.constData(), size_t(packet.size()));
    XMPFilter::detail::Reader reader(text);
    if (!reader.read())
        return packet;
    std::vector<std::pair<size_t, size_t>> digits;
    for (const auto& element : reader.elements()) {
        if (!element.prefix.empty() || element.uri != tiffNamespace || element.local != "Orientation"
            || element.selfClosed)
            continue;
        const std::string_view content = text.substr(element.contentBegin, element.contentEnd - element.contentBegin);
        const size_t first = content.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            continue;
        const size_t after = content.find_first_not_of("0123456789", first);
        if (after != first)
            digits.emplace_back(element.contentBegin + first,
                                (after == std::string_view::npos ? content.size() : after) - first);
    }
    QByteArray upright = packet;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        upright.replace(qsizetype(it->first), qsizetype(it->second), "1");
    return upright;
}

/// The packet with every TIFF orientation in it, as an attribute or as an element, saying 1, under
/// whichever prefix the packet binds to the TIFF namespace, or as the default namespace of its element.
QByteArray uprightXMP(const QByteArray& packet)
{
    if (packet.isEmpty())
        return packet;
    QString text = QString::fromUtf8(uprightUnprefixed(packet));
    static const QRegularExpression binding(
        uR"(xmlns:([A-Za-z_][\w.-]*)\s*=\s*["']http://ns\.adobe\.com/tiff/1\.0/["'])"_s);
    QStringList prefixes;
    for (const auto& match : binding.globalMatch(text))
        prefixes << QRegularExpression::escape(match.captured(1));
    for (const QString& prefix : prefixes) {
        // The digits of the value, as an attribute's or as the text of an element.
        const QRegularExpression value(prefix + uR"(:Orientation(?:\s*=\s*["']|(?:\s[^>]*)?>)\s*(\d+))"_s);
        std::vector<std::pair<qsizetype, qsizetype>> digits;
        for (const auto& match : value.globalMatch(text))
            digits.emplace_back(match.capturedStart(1), match.capturedLength(1));
        for (auto it = digits.rbegin(); it != digits.rend(); ++it)
            text.replace(it->first, it->second, u"1"_s);
    }
    return text.toUtf8();
}

} // namespace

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
    QByteArray xmp = meta.xmp;
    if (pixels->upright) {
        // The decoder has already turned the picture; neither the Exif nor the XMP may turn it again.
        ExifTags::setOrientation(exif, 1);
        xmp = uprightXMP(xmp);
    }
    try {
        const QByteArray jpeg = ImageCodecs::encodeJPEG(*pixels, 90, exif, meta.icc, xmp);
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
