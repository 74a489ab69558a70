/*
 * Turns a transfer's state and texts into what is shown for it: a Polish status line, an initial
 * and a one-line excerpt. It also builds the job names, whose prefix tells the kind of job, and
 * reads the id back out of a parcel's. Text is cut by graphemes throughout, so an accented letter
 * or a joined emoji is never split.
 */
#include "kit/phone/SendLot.h"

#include "base/Strings.h"
#include "base/Text.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace plivok {

namespace {

constexpr qsizetype excerptLength = 80;

// Decodes surrogate pairs, so letters beyond the 16-bit range are recognised too. Empty text gives
// 0, which is not a letter.
char32_t firstScalar(QStringView text)
{
    const auto scalars = text.toUcs4();
    return scalars.isEmpty() ? 0 : char32_t(scalars.front());
}

// Mixes in whether there is a value, so that a missing text and an empty one feed different data
// into the hash.
template <class T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

} // namespace

// Without a default case a compiler can warn when a new phase is not sorted here; a value outside
// the enum counts as finished.
bool SendLot::State::isFinished() const
{
    switch (phase) {
    case Phase::preparing:
    case Phase::sending:
    case Phase::waiting:
        return false;
    case Phase::delivered:
    case Phase::received:
    case Phase::rejected:
    case Phase::failed:
    case Phase::ready:
        return true;
    }
    return true;
}

bool SendLot::State::isSuccess() const
{
    return phase == Phase::delivered || phase == Phase::received || phase == Phase::ready;
}

// A note replaces the standard text only for a failed lot; a rejected one shows the fixed wording
// even when it has a note.
QString SendLot::statusText(const State& state, bool plain)
{
    switch (state.phase) {
    case Phase::preparing:
        return tx("Szyfruję…");
    case Phase::sending: {
        if (plain || !state.fraction)
            return tx("Wysyłam");
        // Not clamped: a fraction past 1 shows as it is. One that has no whole percentage shows none.
        const double percent = std::floor(*state.fraction * 100);
        // The upper limit guards the conversion below, which is undefined for a value that does
        // not fit 64 bits. A fraction of 0.005 floors to 0 and shows no number, and 0.999 shows
        // 99.
        if (!std::isfinite(percent) || percent < 1 || percent >= 0x1p63)
            return tx("Wysyłam");
        return tx("Wysyłam %lld%", std::int64_t(percent));
    }
    case Phase::waiting:
        return tx("Czeka na odbiorcę");
    case Phase::delivered:
        return tx("Wysłano");
    case Phase::received:
        return tx("Odebrano");
    case Phase::failed:
        if (state.note)
            return *state.note;
        return tx("Nie doszło");
    case Phase::rejected:
        return tx("Nie doszło");
    case Phase::ready:
        return tx("Gotowe");
    }
    return tx("Nie doszło");
}

// Skips digits, signs and emoji before the first letter, so "7 ola" gives "O".
QString SendLot::letterFrom(const QString& name)
{
    for (const QString& character : Text::graphemes(name)) {
        if (QChar::isLetter(firstScalar(character)))
            return character.toUpper();
    }
    return QStringLiteral("?");
}

// Unlike letterFrom, takes whatever comes first after the blanks: "7 ola" gives "7". Blank text
// gives nothing rather than a question mark.
std::optional<QString> SendLot::initialOf(const QString& text)
{
    const QString rest = Text::trimmed(text);
    if (rest.isEmpty())
        return std::nullopt;
    return Text::cutToGraphemes(rest, 1).toUpper();
}

QString SendLot::symbolFor(DeviceKind kind)
{
    return symbolName(kind);
}

// Splits at whitespace and joins with single spaces, so line breaks and repeated blanks do not use
// up the excerpt's length.
QString SendLot::excerptOf(const QString& text)
{
    QStringList words;
    QString word;
    for (const QString& character : Text::graphemes(text)) {
        if (Text::isWhitespace(QStringView(character))) {
            // The word is empty at leading blanks and within a run of them; without this check
            // each would add an empty word and so a double space.
            if (!word.isEmpty())
                words.push_back(std::exchange(word, QString()));
        } else {
            word += character;
        }
    }
    if (!word.isEmpty())
        words.push_back(word);
    const QString line = words.join(u' ');
    if (Text::graphemeCount(line) <= excerptLength)
        return line;
    // Leaves one place for the ellipsis: a line of 100 graphemes is cut to 79 and ends up with 80.
    // Blanks at the cut are dropped so that the ellipsis follows a word directly.
    QString cut = Text::cutToGraphemes(line, excerptLength - 1);
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut + u'…';
}

// Upper case is part of the name, so a plain comparison with a lower-case spelling of the same id
// fails.
QString SendLot::throwJob(const QUuid& id)
{
    return QStringLiteral("rzut-") + id.toString(QUuid::WithoutBraces).toUpper();
}

QString SendLot::parcelJob(const QUuid& id)
{
    return QStringLiteral("paczka-") + id.toString(QUuid::WithoutBraces).toUpper();
}

QString SendLot::codeJob(const QString& code)
{
    return QStringLiteral("kod-") + code;
}

// Undoes parcelJob; the names of throws and codes fail at the prefix and give nothing.
std::optional<QUuid> SendLot::parcelID(const QString& job)
{
    const QStringView prefix = u"paczka-";
    if (!job.startsWith(prefix))
        return std::nullopt;
    // Only the standard 36-character form, in either case: QUuid alone would also take braces. It gives
    // the nil UUID for text that does not read, so that one is told by its text.
    const QStringView rest = QStringView(job).sliced(prefix.size());
    const QUuid id = QUuid::fromString(rest);
    if (rest.size() != 36 || (id.isNull() && rest != u"00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

size_t qHash(const SendLot::State& state, size_t seed)
{
    seed = qHash(state.phase, seed);
    seed = hashOptional(state.fraction, seed);
    return hashOptional(state.note, seed);
}

size_t qHash(const SendLot& lot, size_t seed)
{
    seed = qHashMulti(seed, lot.job, lot.route, lot.to, lot.what);
    // Each hash seeds the next, so the order counts and the same text in another field leads to a
    // different calculation.
    for (const auto* field : {&lot.letter, &lot.symbol, &lot.excerpt, &lot.thumbnail, &lot.code, &lot.from})
        seed = hashOptional(*field, seed);
    return seed;
}

} // namespace plivok
