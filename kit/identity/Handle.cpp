/*
 * Checks, normalises and compares @names without keeping any state. Typed text loses its blanks
 * and "@", is lower-cased and then goes through one rule check, which the other entry points
 * share. A separate path reduces an @name to a comparison key by dropping separators and folding
 * similar characters.
 */
#include "kit/identity/Handle.h"

#include "base/Text.h"

namespace plivok {

namespace {

bool isSeparator(char32_t c)
{
    return c == U'.' || c == U'_';
}

bool isAsciiLetter(char32_t c)
{
    return c >= U'a' && c <= U'z';
}

bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

} // namespace

QString Handle::withoutAt(QStringView text)
{
    QString trimmed = Text::trimmed(text);
    if (trimmed.startsWith(u'@'))
        trimmed.remove(0, 1);
    return trimmed;
}

std::optional<Handle::Problem> Handle::problem(QStringView text)
{
    // Counts code points, not UTF-16 units. The length test comes first and also ensures that
    // front() and back() below exist.
    const auto scalars = text.toUcs4();
    if (scalars.size() < minLength || scalars.size() > maxLength)
        return Problem::length;
    for (const char32_t c : scalars)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && !isSeparator(c))
            return Problem::characters;
    if (!isAsciiLetter(scalars.front()) || isSeparator(scalars.back()))
        return Problem::characters;
    // Digits count here too, separators do not: "a.b" is three long but has only two, so it is
    // refused for its length.
    qsizetype letters = 0;
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        if (isSeparator(scalars[i])) {
            if (i > 0 && isSeparator(scalars[i - 1]))
                return Problem::characters;
        } else {
            ++letters;
        }
    }
    if (letters < minLength)
        return Problem::length;
    return std::nullopt;
}

std::optional<Handle::Problem> Handle::problemTyped(QStringView typed)
{
    return problem(withoutAt(typed));
}

std::optional<QString> Handle::parse(QStringView typed)
{
    // Lower-casing before the check accepts "@Anna" as "anna", which problemTyped would refuse for
    // its capital.
    QString lowered = Text::lowercased(withoutAt(typed));
    if (problem(lowered))
        return std::nullopt;
    return lowered;
}

bool Handle::isNormal(QStringView text)
{
    const auto parsed = parse(text);
    // Comparing with the input refuses whatever parse had to change, such as a leading "@" or a
    // capital.
    return parsed && *parsed == text;
}

std::optional<QString> Handle::normalize(QStringView freeText)
{
    // If transliteration fails the text goes on unchanged, and its non-ASCII letters then act as
    // breaks between words.
    const QString latin = Text::transliterated(freeText, u"Any-Latin; Latin-ASCII").value_or(freeText.toString());
    const QString lowered = Text::lowercased(latin);
    QString run;
    for (const QChar c : lowered) {
        // Leading other characters are skipped and the first one after a word ends it: "Zoë Smith"
        // gives "zoe". Later words are not tried, so "Al Bundy" gives "al", which is too short,
        // and the result is nothing.
        const bool wordy = c.unicode() < 0x80 && (c.isLetter() || c.isDigit());
        if (wordy)
            run.append(c);
        else if (!run.isEmpty())
            break;
    }
    if (run.isEmpty())
        return std::nullopt;
    run.truncate(maxLength);
    QString result = Text::lowercased(withoutAt(run));
    if (problem(result))
        return std::nullopt;
    return result;
}

QString Handle::lookalikeKey(QStringView handle)
{
    QString plain = Text::lowercased(handle);
    plain.remove(u'.');
    plain.remove(u'_');
    return confusableFold(plain);
}

QString Handle::confusableFold(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    // Whole graphemes are compared, so an "m" with a combining mark stays as it is. No replacement
    // is itself replaced, so folding twice changes nothing more: "tom1" becomes "tornl" and stays
    // so.
    for (const QString& character : Text::graphemes(text)) {
        if (character == u"0")
            folded += u'o';
        else if (character == u"1" || character == u"i")
            folded += u'l';
        else if (character == u"m")
            folded += u"rn";
        else if (character == u"w")
            folded += u"vv";
        else
            folded += character;
    }
    return folded;
}

} // namespace plivok
