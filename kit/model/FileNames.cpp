#include "kit/model/FileNames.h"

#include "base/Strings.h"
#include "base/Text.h"

#include <QChar>
#include <QList>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace plivok::FileNames {
namespace {

constexpr qsizetype maxExtensionCharacters = 12;
constexpr qsizetype keptBaseCharacters = 160;

using Text::graphemeCount;
using Text::utf8Size;

/// The longest start of `text` that fits `limit` UTF-8 bytes and ends at a character boundary; when not
/// even one character fits, at a code point boundary, so that something is always kept.
QString fitBytes(QStringView text, qsizetype limit)
{
    QString kept = Text::cutToUtf8(text, limit);
    if (!kept.isEmpty() || text.isEmpty())
        return kept;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype next = at + (text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1);
        if (utf8Size(text.first(next)) > limit)
            break;
        at = next;
    }
    return text.first(at).toString();
}

struct Parts {
    QStringView base;
    QStringView extension; ///< empty when the name has none
};

/// The extension is the text after the last full stop, unless that stop begins the name.
Parts split(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {name, {}};
    return {name.first(dot), name.sliced(dot + 1)};
}

/// `name` shortened to `limit` bytes, keeping a short extension whole.
QString fitName(QStringView name, qsizetype limit)
{
    if (utf8Size(name) <= limit)
        return name.toString();
    const auto [base, extension] = split(name);
    const qsizetype extensionBytes = utf8Size(extension);
    if (!extension.isEmpty() && graphemeCount(extension) <= maxExtensionCharacters && extensionBytes + 1 < limit / 2) {
        const QString kept = fitBytes(base, limit - 1 - extensionBytes);
        if (!kept.isEmpty())
            return kept + u'.' + extension.toString();
    }
    return fitBytes(name, limit);
}

bool isSpace(char32_t c)
{
    return QChar::isSpace(c);
}

bool isRemoved(char32_t c)
{
    if (c == U'/' || c == U':')
        return true;
    const auto category = QChar::category(c);
    // Lone surrogates cannot be written as UTF-8 and would arrive as something else on disk.
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate;
}

std::string pathBytes(QStringView name)
{
    return name.toUtf8().toStdString();
}

} // namespace

bool isOneEntry(QStringView name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

QString fallback()
{
    return tx("plik");
}

QString safe(QStringView name)
{
    QString text = name.toString();
    text.replace(u'\\', u'/');
    const auto pieces = QStringView(text).split(u'/', Qt::SkipEmptyParts);
    const QStringView last = pieces.isEmpty() ? QStringView{} : pieces.back();

    QString kept;
    kept.reserve(last.size());
    for (qsizetype i = 0; i < last.size();) {
        char32_t c = last[i].unicode();
        qsizetype width = 1;
        if (last[i].isHighSurrogate() && i + 1 < last.size() && last[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(last[i], last[i + 1]);
            width = 2;
        }
        if (!isRemoved(c))
            kept += last.sliced(i, width);
        i += width;
    }

    // Hidden-file names and names that begin with dots and blanks lose them; blanks at the end go too.
    // Every code point checked here is a single UTF-16 unit: blanks and the full stop are in the BMP.
    qsizetype start = 0;
    while (start < kept.size() && (isSpace(kept[start].unicode()) || kept[start] == u'.'))
        ++start;
    qsizetype end = kept.size();
    while (end > start && isSpace(kept[end - 1].unicode()))
        --end;
    const QStringView cleaned = QStringView(kept).sliced(start, end - start);
    if (cleaned.isEmpty())
        return fallback();

    QString shortened;
    if (graphemeCount(cleaned) > maxCharacters) {
        const auto [base, extension] = split(cleaned);
        if (!extension.isEmpty() && graphemeCount(extension) <= maxExtensionCharacters)
            shortened = Text::cutToGraphemes(base, keptBaseCharacters) + u'.' + extension.toString();
        else
            shortened = Text::cutToGraphemes(cleaned, maxCharacters);
    } else {
        shortened = cleaned.toString();
    }
    return fitName(shortened, maxBytes - numberRoom);
}

std::filesystem::path unique(QStringView name, const std::filesystem::path& folder,
                             const std::function<bool(const std::filesystem::path&)>& taken)
{
    auto first = folder / pathBytes(fitName(name, maxBytes));
    if (!taken(first))
        return first;
    auto [base, extension] = split(name);
    if (utf8Size(extension) > maxBytes / 2)
        std::tie(base, extension) = std::pair{name, QStringView{}};
    for (unsigned long long number = 2;; ++number) {
        const QString suffix = u' ' + QString::number(number);
        const QString tail = extension.isEmpty() ? suffix : suffix + u'.' + extension.toString();
        const QString keptBase = fitBytes(base, maxBytes - utf8Size(tail));
        auto candidate = folder / pathBytes(keptBase + tail);
        if (!taken(candidate))
            return candidate;
    }
}

std::filesystem::path unique(QStringView name, const std::filesystem::path& folder)
{
    return unique(name, folder, [](const std::filesystem::path& path) {
        // A path whose state cannot be read counts as free: creating the file there then fails
        // with the real reason, rather than this search never ending.
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(path, error));
    });
}

} // namespace plivok::FileNames
