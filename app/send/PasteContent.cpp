/*
 * Reduces a pasteboard to one kind of sendable content. read() first gathers the addresses in the
 * file managers' lists, and a local file among them settles the answer alone. Otherwise it tests
 * the offered types from promises down to plain text and returns at the first match, so the order
 * of the tests decides what a source offering several types sends. The type lists at the end serve
 * these tests and also make up acceptedTypes().
 */
#include "app/send/PasteContent.h"

#include "app/send/NotesPliv.h"
#include "app/send/Outgoing.h"

#include <QMimeData>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr QLatin1StringView uriList{"text/uri-list"};
constexpr QLatin1StringView copiedFiles{"x-special/gnome-copied-files"};

/// A "file:" address as a path. Escapes are undone where they are escapes; a "%" that starts none, and
/// "#" or "?", belong to the name, since a local file's address has no query and no fragment.
std::optional<fs::path> localPath(QByteArrayView line)
{
    // The match is case-sensitive; addresses() has already lowered the scheme before it calls
    // here.
    if (!line.startsWith("file:"))
        return std::nullopt;
    QByteArrayView rest = line.sliced(5);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return std::nullopt;
        const QByteArrayView host = rest.first(slash);
        if (!host.isEmpty() && host != "localhost")
            return std::nullopt; // another machine's file
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/'))
        return std::nullopt;
    const std::string path = QByteArray::fromPercentEncoding(rest.toByteArray()).toStdString();
    // "%00" decodes to a zero byte, at which the system's file calls would end the name and so
    // reach a different file.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return fs::path(path);
}

// True when the text before the first colon has the form of a URL scheme: a letter, then letters,
// digits, "+", "-" or ".". "mailto:x" passes; "/a:b" and ":x" do not.
bool hasScheme(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const char c = line[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

} // namespace

PasteContent::Addresses PasteContent::addresses(const Pasteboard& board)
{
    Addresses found;
    for (const QMimeData* item : board.items) {
        QList<QByteArray> lines;
        // One list per item: a source offering both formats usually names the same files in each,
        // and reading both would give every file twice.
        if (item->hasFormat(uriList))
            lines = item->data(uriList).split('\n');
        else if (item->hasFormat(copiedFiles))
            lines = item->data(copiedFiles).split('\n').mid(1); // after "copy" or "cut"
        for (QByteArray line : lines) {
            // Splitting at "\n" leaves the "\r" of a CRLF ending on the line; trimming takes it
            // off, so it does not end up in a file name. Lines starting with "#" are comments in a
            // URI list.
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith('#') || !hasScheme(line))
                continue;
            if (line.size() >= 5 && line.first(5).toLower() == "file:") {
                line.replace(0, 5, "file:");
                if (const auto path = localPath(line))
                    found.files.push_back(*path);
                continue;
            }
            const QUrl url = QUrl::fromEncoded(line, QUrl::TolerantMode);
            if (url.isValid() && !url.scheme().isEmpty())
                found.links << url;
        }
    }
    return found;
}

// Blank text under one type does not end the search; the next type is tried. The bytes are read as
// UTF-8 whichever type offered them.
std::optional<QString> PasteContent::plainText(const Pasteboard& board)
{
    for (const QString& type : textTypes()) {
        QString text = QString::fromUtf8(board.data(type));
        if (!text.trimmed().isEmpty())
            return text;
    }
    return std::nullopt;
}

std::optional<PasteContent> PasteContent::read(const Pasteboard& board)
{
    const Addresses addresses = PasteContent::addresses(board);
    if (!addresses.files.empty()) {
        // A pipe, a socket or a device stays among them, so that the intake can say it cannot go.
        std::vector<fs::path> kept;
        // Each path is judged alone, so one that cannot go does not take the others with it, and
        // the order is kept.
        for (const auto& url : addresses.files) {
            const fs::path one[] = {url};
            if (!Outgoing::sendable(one).empty() || (url.is_absolute() && Outgoing::isSpecial(url)))
                kept.push_back(url);
        }
        if (kept.empty())
            return std::nullopt;
        return PasteContent{Kind::files, std::move(kept)};
    }
    if (board.availableType(promiseTypes()))
        return PasteContent{Kind::promises};
    // Counts the items that offer the note type, not the notes within an item's data.
    int notes = 0;
    for (const QMimeData* item : board.items)
        notes += item->hasFormat(NotesPliv::noteType()) ? 1 : 0;
    if (notes > 0)
        return PasteContent{Kind::notes, {}, notes};
    // Rich text goes as plain text when the source also offers some that is not blank.
    // Kind::richText is left for a source whose words are only in the RTF.
    if (board.availableType(richTypes())) {
        if (auto text = plainText(board))
            return PasteContent{Kind::text, {}, 0, {}, std::move(*text)};
        return PasteContent{Kind::richText};
    }
    auto text = plainText(board);
    // Pictures and documents come before links and text, so a picture offered together with its
    // web address is sent as the picture.
    if (board.availableType(imageTypes()))
        return PasteContent{Kind::image};
    if (board.availableType(documentTypes()))
        return PasteContent{Kind::documents};
    if (!addresses.links.isEmpty())
        return PasteContent{Kind::links, {}, 0, addresses.links};
    if (text)
        return PasteContent{Kind::text, {}, 0, {}, std::move(*text)};
    return std::nullopt;
}

// addresses() names these two formats itself. A format added only here would be accepted by drop
// destinations but not parsed.
const QStringList& PasteContent::fileTypes()
{
    static const QStringList types{uriList, copiedFiles};
    return types;
}

const QStringList& PasteContent::promiseTypes()
{
    // The direct-save protocol: the source writes the file where the destination says.
    static const QStringList types{QStringLiteral("XdndDirectSave0")};
    return types;
}

const QStringList& PasteContent::richTypes()
{
    static const QStringList types{QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    return types;
}

const QStringList& PasteContent::imageTypes()
{
    static const QStringList types{QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),
                                   QStringLiteral("image/heic"), QStringLiteral("image/gif"),
                                   QStringLiteral("image/webp"), QStringLiteral("image/bmp"),
                                   QStringLiteral("image/tiff")};
    return types;
}

const QStringList& PasteContent::documentTypes()
{
    static const QStringList types{QStringLiteral("text/vcard"), QStringLiteral("text/x-vcard"),
                                   QStringLiteral("text/calendar"), QStringLiteral("application/pdf")};
    return types;
}

// In order of preference, since plainText() takes the first that is not blank; the type that
// states UTF-8 leads because the bytes are decoded as such.
const QStringList& PasteContent::textTypes()
{
    static const QStringList types{QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")};
    return types;
}

const QStringList& PasteContent::acceptedTypes()
{
    static const QStringList types = [] {
        QStringList all = fileTypes();
        all << promiseTypes() << NotesPliv::noteType() << richTypes() << imageTypes() << documentTypes() << textTypes();
        return all;
    }();
    return types;
}

} // namespace plivok
