/*
 * Composes notification texts from senders, names and item kinds. The summary merges parcels by
 * sender, gathers all names into a title, and writes the body lines in the same order as those
 * names: parcels, requests, acceptances, waiting parcels. Whether the title comes down to a single
 * name decides how each line is worded. The other functions shorten a text for preview or fill one
 * short sentence. Names are compared by canonical equivalence, and text is cut by grapheme, so no
 * visible character is split.
 */
#include "kit/parcels/NotificationText.h"

#include "base/Strings.h"
#include "base/Text.h"
#include "kit/parcels/ArrivalText.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace plivok {

namespace {

// Counted in graphemes, with the closing ellipsis included.
constexpr qsizetype previewLimit = 180;

QStringList distinct(const QStringList& names)
{
    QStringList kept;
    for (const QString& name : names) {
        // Two spellings of "é", composed and decomposed, count as one name; the first spelling is
        // kept.
        const bool seen = std::ranges::any_of(kept, [&](const QString& k) { return Text::canonicallyEqual(k, name); });
        if (!seen)
            kept.push_back(name);
    }
    return kept;
}

template <class T>
void addDistinct(std::vector<T>& list, const T& value)
{
    if (std::ranges::find(list, value) == list.end())
        list.push_back(value);
}

icu::UnicodeString unicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

bool trimsAtEdge(QStringView character)
{
    // Only the first code point is examined. An empty string gives 0, which is not trimmed.
    const char32_t scalar = character.toUcs4().value(0);
    return scalar == U'\t' || u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

} // namespace

QString NotificationText::upperFirst(const QString& text)
{
    const QStringList characters = Text::graphemes(text);
    if (characters.isEmpty())
        return text;
    icu::UnicodeString first = unicode(characters.front());
    // The root locale keeps the result independent of the user's language: "i" becomes "I" under
    // Turkish too.
    first.toUpper(icu::Locale::getRoot());
    // The rest starts after the original character's UTF-16 length, not the new one's, as "ß"
    // grows to two letters.
    return fromUnicode(first) + text.mid(characters.front().size());
}

QString NotificationText::lowerFirst(const QString& text)
{
    const QStringList characters = Text::graphemes(text);
    // A digit, a lower-case letter or a title-case letter such as "ǅ" is not upper case, so the
    // text returns unchanged.
    if (characters.isEmpty() || !u_hasBinaryProperty(UChar32(characters.front().toUcs4().value(0)), UCHAR_UPPERCASE))
        return text;
    return Text::lowercased(characters.front()) + text.mid(characters.front().size());
}

QString NotificationText::names(const QStringList& list)
{
    const QStringList kept = distinct(list);
    switch (kept.size()) {
    case 0:
        return {};
    case 1:
        return kept.front();
    case 2:
        return tx("%@ i %@", kept[0], kept[1]);
    case 3:
        return tx("%@, %@ i %@", kept[0], kept[1], kept[2]);
    default:
        // Five names give the first two and a count of 3.
        return tx("%@, %@ i %@", kept[0], kept[1], tx("%lld innych", qint64(kept.size() - 2)));
    }
}

std::optional<NotificationText::Summary>
NotificationText::summary(std::span<const Parcel> parcels, const QStringList& requests, const QStringList& accepted,
                          std::span<const ParcelFrom> waiting, const std::optional<QString>& text)
{
    // `senders` and `kinds` run in parallel: index i in both belongs to one sender, so they must
    // grow together.
    std::vector<ParcelFrom> senders;
    std::vector<std::vector<ItemKind>> kinds;
    for (const Parcel& parcel : parcels) {
        const auto at = std::ranges::find(senders, parcel.origin);
        if (at == senders.end()) {
            senders.push_back(parcel.origin);
            kinds.push_back(parcel.kinds);
        } else {
            auto& joined = kinds[std::size_t(at - senders.begin())];
            joined.insert(joined.end(), parcel.kinds.begin(), parcel.kinds.end());
        }
    }
    std::vector<ParcelFrom> waiters;
    for (const ParcelFrom& from : waiting)
        addDistinct(waiters, from);

    // Names may repeat here, for instance when one sender has both a parcel and a waiting one;
    // `names` drops the repeats.
    QStringList nameList;
    for (const ParcelFrom& from : senders)
        nameList.push_back(ArrivalText::sender(from));
    nameList += requests;
    nameList += accepted;
    for (const ParcelFrom& from : waiters)
        nameList.push_back(ArrivalText::sender(from));
    if (nameList.isEmpty())
        return std::nullopt;

    Summary result;
    result.title = names(nameList);
    // One name does not mean one sender: two different origins may share a name, which is why the
    // sender counts are tested separately below.
    const bool oneName = distinct(nameList).size() == 1;

    QStringList lines;
    for (std::size_t i = 0; i < senders.size(); ++i) {
        // The text stands in only for a single text item. Two texts from the same sender have
        // merged into two kinds and get a count instead.
        if (oneName && text && senders.size() == 1 && kinds[i] == std::vector{ItemKind::text})
            lines.push_back(*text);
        else if (oneName)
            lines.push_back(upperFirst(ArrivalText::count(kinds[i])));
        else
            lines.push_back(ArrivalText::sent(senders[i], kinds[i]));
    }
    // With one name the title already says who, so the line leaves the name out.
    for (const QString& name : requests)
        lines.push_back(oneName ? tx("Chce wymieniać z Tobą pliki.") : tx("%@ chce wymieniać z Tobą pliki.", name));
    for (const QString& name : accepted)
        lines.push_back(oneName ? tx("Możecie już wymieniać pliki.") : tx("%@: możecie już wymieniać pliki.", name));
    for (const ParcelFrom& from : waiters)
        lines.push_back(oneName ? tx("Paczka czeka na odebranie.")
                                : tx("%@: paczka czeka na odebranie", ArrivalText::sender(from)));
    result.body = lines.join(u'\n');

    std::vector<ParcelFrom> everyone = senders;
    for (const ParcelFrom& from : waiters)
        addDistinct(everyone, from);
    // Requests and acceptances bring only names, so a summary of those alone has no sender.
    if (oneName && everyone.size() == 1 && !everyone.front().isLink())
        result.sender = everyone.front();
    result.opensPeople = parcels.empty() && waiting.empty();
    return result;
}

std::optional<QString> NotificationText::preview(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QString& character : Text::graphemes(text)) {
        if (Text::isWhitespace(character)) {
            // Emptying `piece` on the first white space makes a longer run add nothing, and
            // leading white space yields no piece.
            if (!piece.isEmpty())
                pieces.push_back(std::exchange(piece, {}));
        } else {
            piece += character;
        }
    }
    if (!piece.isEmpty())
        pieces.push_back(piece);
    QString joined = pieces.join(u' ');
    if (joined.isEmpty())
        return std::nullopt;
    if (Text::graphemeCount(joined) <= previewLimit)
        return joined;
    // 179 characters leave room for the ellipsis, so a text of 181 comes out at no more than 180.
    QStringList head = Text::graphemes(joined).mid(0, previewLimit - 1);
    while (!head.isEmpty() && trimsAtEdge(head.front()))
        head.pop_front();
    // The cut can fall right after a joining space, which would otherwise stand before the
    // ellipsis.
    while (!head.isEmpty() && trimsAtEdge(head.back()))
        head.pop_back();
    return head.join(QString()) + QChar(0x2026);
}

QString NotificationText::countLine(std::span<const ItemKind> kinds, const std::optional<QString>& detail)
{
    QString line = upperFirst(ArrivalText::count(kinds));
    if (detail)
        line += QStringLiteral(", ") + *detail;
    return line;
}

QString NotificationText::wants(const QString& name, const QString& thing)
{
    // The thing lands in mid-sentence, so its first letter is lowered.
    return tx("%@ chce %@", name, lowerFirst(thing));
}

QString NotificationText::has(const QString& name, const QString& thing)
{
    return tx("%@ ma %@", name, lowerFirst(thing));
}

QString NotificationText::sameEmoji()
{
    return tx("Pozwól, jeśli odbiorca widzi te same emoji.");
}

QString NotificationText::codeLetsIn(const QString& code)
{
    return tx("Kod %@ wpuszcza bez pytania.", code);
}

QString NotificationText::requestExpired()
{
    return tx("Prośba wygasła.");
}

QString NotificationText::answerFailed()
{
    return tx("Nie udało się odpowiedzieć na prośbę.");
}

} // namespace plivok
