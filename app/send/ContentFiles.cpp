/*
 * Each function turns part of a pasteboard into staged files and returns what was written as
 * Outgoing items for the caller to send. Pictures take two steps, so that their bytes can be
 * converted in between: one function collects them, another writes them. Bytes pass through
 * writeItem, text through textItems, and both rely on writeStaged. Nothing is kept between calls,
 * and an empty result means there was nothing usable or no write succeeded.
 */
#include "app/send/ContentFiles.h"

#include "app/send/PasteContent.h"
#include "app/send/RtfText.h"
#include "app/send/StagedWrite.h"
#include "base/Strings.h"
#include "kit/media/FileType.h"
#include "kit/model/FileNames.h"

#include <QMimeData>

namespace plivok {

namespace fs = std::filesystem;

namespace {

// A type that FileType does not know, or knows without an extension, is named png; the bytes are
// not examined or converted.
QString extensionForImage(const QString& type)
{
    if (type == u"image/jpeg")
        return QStringLiteral("jpg");
    const FileType* known = FileType::forMime(type.toStdString());
    return known && !known->extension.empty() ? known->extensionText() : QStringLiteral("png");
}

// Whatever is neither a vCard nor a PDF falls through to ics, so a new type in
// PasteContent::documentTypes() needs its own branch here.
QString extensionForDocument(const QString& type)
{
    if (type == u"text/vcard" || type == u"text/x-vcard")
        return QStringLiteral("vcf");
    if (type == u"application/pdf")
        return QStringLiteral("pdf");
    return QStringLiteral("ics");
}

QString numbered(const QString& base, std::size_t written, const QString& extension)
{
    // The first file has no number and the second gets 2: with "Obraz" and png, written 0 gives
    // "Obraz.png" and written 1 gives "Obraz 2.png".
    const QString stem = written == 0 ? base : base + u' ' + QString::number(written + 1);
    return stem + u'.' + extension;
}

} // namespace

bool ContentFiles::isTiff(const QString& extension)
{
    const QString lower = extension.toLower();
    return lower == u"tiff" || lower == u"tif";
}

std::vector<Outgoing> ContentFiles::textItems(const QString& text, const fs::path& folder)
{
    const fs::path file = folder / tx("Tekst.txt").toStdString();
    if (!writeStaged(file, text.toUtf8()))
        return {};
    return {Outgoing{file, ItemKind::text, text}};
}

std::vector<ContentFiles::Picture> ContentFiles::pictures(const Pasteboard& board)
{
    std::vector<Picture> found;
    for (const QMimeData* item : board.items) {
        const auto type = Pasteboard::availableType(*item, PasteContent::imageTypes());
        if (!type)
            continue;
        const QByteArray bytes = item->data(*type);
        if (!bytes.isEmpty())
            found.push_back({bytes, extensionForImage(*type)});
    }
    return found;
}

std::vector<Outgoing> ContentFiles::imageItems(std::span<const Picture> pictures, const fs::path& folder)
{
    std::vector<Outgoing> items;
    for (const Picture& picture : pictures)
        if (auto item =
                writeItem(picture.bytes, numbered(QStringLiteral("Obraz"), items.size(), picture.extension), folder))
            items.push_back(std::move(*item));
    return items;
}

std::vector<Outgoing> ContentFiles::documentItems(const Pasteboard& board, const fs::path& folder)
{
    std::vector<Outgoing> items;
    for (const QMimeData* item : board.items) {
        const auto type = Pasteboard::availableType(*item, PasteContent::documentTypes());
        if (!type)
            continue;
        const QByteArray bytes = item->data(*type);
        if (bytes.isEmpty())
            continue;
        const QString extension = extensionForDocument(*type);
        // The number runs across the kinds, because it counts all items written so far: a contact
        // card followed by a PDF gives "Wizytówka.vcf" and "Dokument 2.pdf".
        const QString base = extension == u"vcf"   ? tx("Wizytówka")
                             : extension == u"pdf" ? tx("Dokument")
                                                   : tx("Wydarzenie");
        if (auto written = writeItem(bytes, numbered(base, items.size(), extension), folder))
            items.push_back(std::move(*written));
    }
    return items;
}

std::vector<Outgoing> ContentFiles::richTextItems(const Pasteboard& board, const fs::path& folder)
{
    std::optional<RtfText> rich;
    // The order of richTypes() decides: once one type has been read, the later ones are not tried.
    for (const QString& type : PasteContent::richTypes())
        if (!rich)
            rich = RtfText::read(board.data(type));
    std::vector<Outgoing> attachments;
    if (rich) {
        for (const auto& [bytes, extension] : rich->pictures) {
            // Attachments share one base name, so two png pictures would collide in a single
            // folder; "0" and "1" keep them apart.
            const fs::path into = folder / std::to_string(attachments.size());
            if (auto item = writeItem(bytes, tx("Załącznik") + u'.' + extension, into))
                attachments.push_back(std::move(*item));
        }
    }
    // The board's own plain text wins over the text read from the rich form, which is only the
    // fallback.
    QString text = PasteContent::plainText(board).value_or(rich ? rich->text : QString());
    // U+FFFC marks the place of an embedded object in text. It goes before the trimming, so that a
    // paste of pictures alone leaves an empty text and no text file.
    text.remove(QChar(0xFFFC));
    text = text.trimmed();
    std::vector<Outgoing> items = text.isEmpty() ? std::vector<Outgoing>{} : textItems(text, folder);
    items.insert(items.end(), attachments.begin(), attachments.end());
    return items;
}

std::optional<Outgoing> ContentFiles::writeItem(const QByteArray& bytes, const QString& name, const fs::path& folder)
{
    // A name from the content itself may not leave the folder.
    const fs::path file = folder / FileNames::safe(name).toStdString();
    if (!writeStaged(file, bytes))
        return std::nullopt;
    return Outgoing::file(file);
}

} // namespace plivok
