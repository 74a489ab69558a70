#include "kit/media/helper/JPEGConverter.h"

#include "base/FileMode.h"
#include "kit/model/FileNames.h"

#include "kit/media/MediaNames.h"
#include "kit/media/XMPReader.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/MediaSanitizer.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace plivok {

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view tiffNamespace = "http://ns.adobe.com/tiff/1.0/";

using XMPFilter::detail::Element;

bool orientation(std::string_view uri, std::string_view local)
{
    return uri == tiffNamespace && local == "Orientation";
}

bool rdf(const Element& element, std::string_view local)
{
    return element.uri == XMPFilter::detail::rdfUri && element.local == local;
}

/// Where a text says its value, blanks around it left out; nothing when it is blank.
std::optional<std::pair<size_t, size_t>> valueIn(std::string_view text, size_t from, size_t to)
{
    const std::string_view content = text.substr(from, to - from);
    const size_t first = content.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    return std::pair{from + first, content.find_last_not_of(" \t\r\n") + 1 - first};
}

/// The packet with every TIFF orientation saying 1, as the XML reader finds it under whichever prefix or
/// default namespace: an attribute, an element's text, or the value of an element that holds it as a
/// resource, written as digits or as character references. nullopt when the reader refuses the packet.
std::optional<QByteArray> uprightRead(const QByteArray& packet)
{
    const std::string_view text(packet.constData(), size_t(packet.size()));
    XMPFilter::detail::Reader reader(text);
    if (!reader.read())
        return std::nullopt;
    const auto& elements = reader.elements();
    std::vector<std::pair<size_t, size_t>> values;
    const auto attributes = [&](const Element& element, bool holder) {
        for (const auto& attribute : element.attributes)
            if (orientation(attribute.uri, attribute.local)
                || (holder && attribute.uri == XMPFilter::detail::rdfUri && attribute.local == "value"))
                values.emplace_back(size_t(attribute.value.data() - text.data()), attribute.value.size());
    };
    // The element that gives the value: the property's own, or a description inside it, whose rdf:value says it.
    const auto holder = [&](const Element& element) {
        attributes(element, true);
        for (const int child : element.children)
            if (rdf(elements[size_t(child)], "value") && !elements[size_t(child)].selfClosed)
                if (const auto value =
                        valueIn(text, elements[size_t(child)].contentBegin, elements[size_t(child)].contentEnd))
                    values.push_back(*value);
    };
    for (const auto& element : elements) {
        if (!orientation(element.uri, element.local)) {
            attributes(element, false);
            continue;
        }
        holder(element);
        if (element.selfClosed)
            continue;
        if (element.children.empty()) {
            if (const auto value = valueIn(text, element.contentBegin, element.contentEnd))
                values.push_back(*value);
        }
        for (const int child : element.children)
            if (rdf(elements[size_t(child)], "Description"))
                holder(elements[size_t(child)]);
    }
    // A description inside the property is met both as an element and as the property's holder.
    std::ranges::sort(values);
    values.erase(std::unique(values.begin(), values.end()), values.end());
    QByteArray upright = packet;
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        upright.replace(qsizetype(it->first), qsizetype(it->second), "1");
    return upright;
}

/// The packet with every TIFF orientation in it saying 1. One that the reader refuses is searched as text,
/// for an attribute or an element under whichever prefix the packet binds to the TIFF namespace.
QByteArray uprightXMP(const QByteArray& packet)
{
    if (packet.isEmpty())
        return packet;
    if (auto upright = uprightRead(packet))
        return *upright;
    QString text = QString::fromUtf8(packet);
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
