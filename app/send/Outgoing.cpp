/*
 * Decides which paths can be sent and describes items to the user. Paths are filtered by
 * sendable() or plainFiles(), kindOf() sorts them by extension, and title(), detail() and the two
 * summaries turn items into display text. A link is not a kind of its own: it is a text item for
 * which webURL() finds an address, so the display methods ask for that before treating the item as
 * plain text.
 */
#include "app/send/Outgoing.h"

#include "base/Strings.h"
#include "base/Text.h"
#include "kit/link/ReceiveProgress.h"
#include "kit/media/FileType.h"
#include "kit/model/PastedLink.h"

#include <QRegularExpression>

#include <sys/stat.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

// CR LF counts as two breaks with an empty line between them, which title() skips.
bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

/// Trims at both ends; `lines` says whether line breaks count as blanks too.
QString trimmed(QStringView text, bool lines)
{
    const auto blank = [lines](char32_t c) { return Text::isWhitespace(c) && (lines || !isLineBreak(c)); };
    // Works on whole code points, so a character outside the basic plane is never cut between its
    // surrogates.
    const auto scalars = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = scalars.size();
    while (first < last && blank(scalars[first]))
        ++first;
    while (last > first && blank(scalars[last - 1]))
        --last;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + first, last - first);
}

QString nameOf(const fs::path& path)
{
    return QString::fromStdString(path.filename().string());
}

QString extensionOf(const fs::path& path)
{
    // Only the last part counts, without its dot: "a.tar.gz" gives "gz", while ".profile" has no
    // extension at all.
    const auto ext = path.extension().string();
    return ext.empty() ? QString() : QString::fromStdString(ext.substr(1));
}

} // namespace

std::optional<QUrl> Outgoing::webURL() const
{
    if (kind != ItemKind::text || !text)
        return std::nullopt;
    if (auto link = PastedLink::of(*text))
        return std::move(link->url);
    return std::nullopt;
}

QString Outgoing::title() const
{
    if (const auto link = webURL()) {
        static const QRegularExpression prefix(QStringLiteral("^https?://(www\\.)?"));
        QString rest = link->toString();
        rest.remove(prefix);
        if (rest.endsWith(u'/'))
            rest.chop(1);
        return rest;
    }
    if (kind == ItemKind::text) {
        QString line;
        const QString whole = text.value_or(QString());
        const auto scalars = whole.toUcs4();
        // Keeps the first line that is not blank; once `line` is filled, later calls do nothing.
        // For a blank line followed by "  Hej " and "Ada", the title is "Hej".
        auto flush = [&](qsizetype from, qsizetype to) {
            if (!line.isEmpty() || to <= from)
                return;
            line = trimmed(QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + from, to - from),
                           false);
        };
        qsizetype start = 0;
        for (qsizetype i = 0; i < scalars.size(); ++i) {
            if (isLineBreak(scalars[i])) {
                flush(start, i);
                start = i + 1;
            }
        }
        // The last line has no break after it, so the loop has not handed it over.
        flush(start, scalars.size());
        return line.isEmpty() ? tx("Tekst") : line;
    }
    return nameOf(url);
}

QString Outgoing::detail() const
{
    if (webURL())
        return tx("Link");
    if (kind == ItemKind::text)
        return tx("Tekst, %lld znaków", qint64(text ? Text::graphemeCount(*text) : 0));
    std::error_code error;
    // Only a regular file gets a size. A folder, a file that has vanished or a failed size query
    // falls back to the kind word alone.
    const auto status = fs::status(url, error);
    if (!error && fs::is_regular_file(status)) {
        const auto size = fs::file_size(url, error);
        if (!error)
            return kindWord() + QStringLiteral(", ") + byteCountText(std::int64_t(size));
    }
    return kindWord();
}

QString Outgoing::kindWord() const
{
    if (kind == ItemKind::video)
        return tx("Film");
    if (kind == ItemKind::photo)
        return tx("Zdjęcie");
    const QString ext = extensionOf(url);
    // Up to four characters are shown as they are in capitals, so "docx" gives "DOCX", while
    // "numbers" gives the general word.
    if (!ext.isEmpty() && ext.size() <= 4)
        return ext.toUpper();
    return tx("Plik");
}

QString Outgoing::summary(std::span<const Outgoing> items)
{
    if (items.size() == 1)
        return items.front().title();
    return tx("%lld rzeczy", qint64(items.size()));
}

QString Outgoing::details(std::span<const Outgoing> items)
{
    if (items.empty())
        return {};
    if (items.size() == 1)
        return items.front().detail();
    // Kinds that do not occur are left out, and the order is fixed whatever the order of the
    // items: a link, a photo and another photo give two photos, then one link.
    qint64 photos = 0, videos = 0, files = 0, texts = 0, links = 0;
    for (const auto& item : items) {
        switch (item.kind) {
        case ItemKind::photo:
            ++photos;
            break;
        case ItemKind::video:
            ++videos;
            break;
        case ItemKind::file:
            ++files;
            break;
        case ItemKind::text:
            ++(item.webURL() ? links : texts);
            break;
        default:
            break;
        }
    }
    QStringList parts;
    if (photos)
        parts << tx("%lld zdjęć", photos);
    if (videos)
        parts << tx("%lld filmów", videos);
    if (files)
        parts << tx("%lld plików", files);
    if (texts)
        parts << tx("%lld tekstów", texts);
    if (links)
        parts << tx("%lld linków", links);
    return parts.join(QStringLiteral(", "));
}

ItemKind Outgoing::kindOf(const fs::path& url)
{
    // Judged by the name alone; the content is not read. An unknown or missing extension makes a
    // plain file.
    const FileType* type = FileType::forExtension(extensionOf(url));
    if (!type)
        return ItemKind::file;
    if (type->conformsTo(types::image))
        return ItemKind::photo;
    if (type->conformsTo(types::movie))
        return ItemKind::video;
    return ItemKind::file;
}

std::optional<bool> Outgoing::isVolume(const fs::path& url)
{
    struct stat self{};
    struct stat parent{};
    // No value means that the question could not be answered. sendable() then treats the folder as
    // an ordinary one and keeps it.
    if (::stat(url.c_str(), &self) != 0 || ::stat((url / "..").c_str(), &parent) != 0)
        return std::nullopt;
    // A mount point sits on another device than its parent; "/" is its own parent.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool Outgoing::isSpecial(const fs::path& url)
{
    std::error_code error;
    const auto status = fs::status(url, error);
    // A missing path is neither a regular file nor a directory either, so existence has to be
    // asked for as well. Symbolic links are followed, so a link to a pipe counts as special.
    return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

std::vector<fs::path> Outgoing::sendable(std::span<const fs::path> urls)
{
    std::vector<fs::path> kept;
    // Relative paths, missing ones, special files and whole volumes are dropped. The order stays
    // as given and duplicates are not removed.
    for (const auto& url : urls) {
        std::error_code error;
        if (!url.is_absolute() || !fs::exists(url, error) || isSpecial(url))
            continue;
        if (fs::is_directory(url, error) && isVolume(url).value_or(false))
            continue;
        kept.push_back(url);
    }
    return kept;
}

std::vector<fs::path> Outgoing::plainFiles(std::span<const fs::path> urls)
{
    std::vector<fs::path> kept;
    for (const auto& url : urls) {
        std::error_code error;
        // Unlike sendable(), this refuses every directory, because its caller needs items that can
        // go without packing.
        if (url.is_absolute() && fs::exists(url, error) && !fs::is_directory(url, error) && !isSpecial(url))
            kept.push_back(url);
    }
    return kept;
}

} // namespace plivok

std::size_t std::hash<plivok::Outgoing>::operator()(const plivok::Outgoing& item) const noexcept
{
    std::size_t seed = std::hash<std::filesystem::path>{}(item.url);
    // The shifts make the result depend on the order of mixing, so the same values in different
    // fields do not cancel out.
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(qHash(static_cast<int>(item.kind)));
    // Whether there is a text is mixed in separately, so an absent text and an empty one take
    // different paths. Equal items must hash equally, so a field that operator== ignores must not
    // be added here.
    mix(item.text ? 1 : 0);
    if (item.text)
        mix(qHash(*item.text));
    return seed;
}
