/*
 * Turns recognised lines into readable text in steps: order() sorts them by position, paragraphs()
 * groups them, and join() writes each group on one line and mends broken words. paragraphs()
 * compares a line just with the last non-blank one before it, so it depends on the lines already
 * being in reading order. snippet() stands apart and shortens any text. Where a character could be
 * split, positions are found by grapheme rather than by code unit.
 */
#include "kit/phone/NowText.h"

#include "kit/phone/StableOrder.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace plivok::NowText {

namespace {

/// Spaces and tabs, not line breaks.
bool isBlank(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isLetter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

bool isNewline(char32_t c)
{
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

/// The first code point of a non-empty text.
char32_t firstOf(QStringView text)
{
    // A surrogate without its partner is returned as it is.
    if (text[0].isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

// Looking at single code units is enough here, since Unicode has no space separator outside the
// basic plane. Line breaks at the ends stay.
QString trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start].unicode()))
        ++start;
    while (end > start && isBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(start, end - start).toString();
}

/// Where the grapheme before `position` starts.
qsizetype previousGrapheme(const QString& text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    // This is -1 when nothing comes before, which join() relies on for a text that is just a
    // hyphen.
    return finder.toPreviousBoundary();
}

double middleY(const QRectF& box)
{
    return box.y() + box.height() / 2;
}

} // namespace

bool isHyphen(char32_t c)
{
    return c == U'-' || c == U'\u2010' || c == U'\u00AD';
}

std::vector<NowLine> order(std::span<const NowLine> lines)
{
    const std::vector<NowLine> all(lines.begin(), lines.end());
    const std::vector<NowLine> byHeight = inOrder(all, stableOrder(all.size(), [&](std::size_t a, std::size_t b) {
                                                      return middleY(all[a].box) < middleY(all[b].box);
                                                  }));
    std::vector<std::vector<NowLine>> rows;
    for (const NowLine& line : byHeight) {
        if (!rows.empty()) {
            // The comparison is with the line added last, not the row's first, so a slightly
            // sloping row still holds together. For heights 20 and 30 the limit is 10: middles at
            // 100 and 108 share a row, 100 and 112 do not.
            const NowLine& last = rows.back().back();
            if (std::abs(middleY(line.box) - middleY(last.box))
                < 0.5 * std::min(line.box.height(), last.box.height())) {
                rows.back().push_back(line);
                continue;
            }
        }
        rows.push_back({line});
    }
    std::vector<NowLine> result;
    result.reserve(all.size());
    for (const auto& row : rows) {
        const auto fromLeft =
            stableOrder(row.size(), [&](std::size_t a, std::size_t b) { return row[a].box.x() < row[b].box.x(); });
        for (const std::size_t i : fromLeft)
            result.push_back(row[i]);
    }
    return result;
}

std::vector<QStringList> paragraphs(std::span<const NowLine> lines)
{
    std::vector<QStringList> result;
    const NowLine* previous = nullptr;
    for (const NowLine& line : lines) {
        QString text = trimmed(line.text);
        if (text.isEmpty())
            continue;
        bool adds = false;
        if (previous) {
            // When the previous line says whether it wraps, that outranks the geometry.
            if (previous->wraps) {
                adds = *previous->wraps;
            } else {
                const double h = std::max(line.box.height(), previous->box.height());
                const double gap = line.box.y() - (previous->box.y() + previous->box.height());
                // Two lines of height 20 belong together for a gap above -20 and below 16. A gap
                // of -20 or less means the line starts no lower than the previous one, as at the
                // top of a next column, and begins a new paragraph. Without any height the gap
                // says nothing, and the line is added.
                adds = !(h > 0) || (gap < 0.8 * h && gap > -h);
            }
        }
        // This can be true just after a line has been stored, so result.back() exists.
        if (adds)
            result.back().append(std::move(text));
        else
            result.push_back({std::move(text)});
        // Blank lines never get here, so they neither end a paragraph nor pass on their own
        // wrapping.
        previous = &line;
    }
    return result;
}

QString join(std::span<const QStringList> paragraphs)
{
    QStringList joined;
    for (const QStringList& paragraph : paragraphs) {
        QString text;
        bool first = true;
        for (const QString& raw : paragraph) {
            const QString entry = trimmed(raw);
            if (entry.isEmpty())
                continue;
            if (first) {
                text = entry;
                first = false;
                continue;
            }
            const qsizetype hyphenAt = text.size() - 1;
            const qsizetype before = isHyphen(text[hyphenAt].unicode()) ? previousGrapheme(text, hyphenAt) : -1;
            // A hyphen after a space is a dash, not a broken word: "one -" and "two" become "one -
            // two". Otherwise "exam-" and "ple" become "example", while "Jean-" and "Paul" keep
            // the hyphen and become "Jean-Paul".
            const bool broken = before >= 0 && !QChar::isSpace(firstOf(QStringView(text).sliced(before)));
            if (!broken) {
                text += u' ' + entry;
                continue;
            }
            // A word broken at the line's end: glued again, and its hyphen dropped between letters.
            if (QChar::category(firstOf(entry)) == QChar::Letter_Lowercase
                && isLetter(firstOf(QStringView(text).sliced(before))))
                text.chop(1);
            text += entry;
        }
        if (!text.isEmpty())
            joined.append(text);
    }
    return joined.join(u'\n');
}

QString snippet(QStringView text, int limit)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The loop runs one step past the end so that the last piece is taken too. Empty pieces
        // are left out, so blank lines or a CR LF pair do not give double spaces.
        if (i == text.size() || isNewline(text[i].unicode())) {
            if (i > start)
                pieces.append(text.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    const QString line = pieces.join(u' ');

    // Characters are graphemes; find where the first `limit` of them end.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype end = 0;
    // A negative limit counts as 0, which leaves just the ellipsis for a text that is not empty.
    for (int counted = 0; counted < std::max(limit, 0) && end < line.size(); ++counted)
        end = finder.toNextBoundary();
    if (end >= line.size())
        return line;
    QStringView kept = QStringView(line).first(end);
    // "hello big world" with a limit of 11 is first cut to "hello big w" and then to "hello big…".
    // Without a space the cut stays inside the word.
    if (const qsizetype space = kept.lastIndexOf(u' '); space >= 0)
        kept = kept.first(space);
    return kept.toString() + u'…';
}

} // namespace plivok::NowText
