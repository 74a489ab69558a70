/*
 * Reduces a display name to a key that is equal for names that look alike. The text is normalised
 * and lower-cased, loses its marks, has foreign look-alikes replaced by Latin letters, and ends in
 * the same folding that @names use. The order matters, since each step prepares the characters the
 * next one recognises.
 */
#include "kit/identity/NameSkeleton.h"

#include "base/Text.h"
#include "kit/identity/Handle.h"

#include <unicode/uchar.h>

namespace plivok {

namespace {

// The lunate sigma has a compatibility decomposition to the final sigma, so compatibility
// normalisation would turn it into a letter the table does not know before the table is consulted.
// It is mapped ahead of normalisation instead.
constexpr char32_t lunateSigma = 0x03F2;

bool isLetterOrNumber(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)
           || u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isNonspacingMark(char32_t c)
{
    return u_charType(UChar32(c)) == U_NON_SPACING_MARK;
}

QString fromScalar(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

const std::map<char32_t, char32_t>& NameSkeleton::lookalikes()
{
    // Keys are lower-case letters, so capitals match only because the name is lower-cased first.
    // The table is built once, on the first call.
    static const std::map<char32_t, char32_t> table{
        {0x0430, U'a'}, {0x0435, U'e'},      {0x043E, U'o'}, {0x0440, U'p'}, {0x0441, U'c'}, {0x0443, U'y'},
        {0x0445, U'x'}, {0x0456, U'i'},      {0x0458, U'j'}, {0x0455, U's'}, {0x043A, U'k'}, {0x043C, U'm'},
        {0x0442, U't'}, {0x043D, U'h'},      {0x0432, U'b'}, {0x0251, U'a'}, {0x03B1, U'a'}, {0x03BF, U'o'},
        {0x03C1, U'p'}, {0x03BD, U'v'},      {0x03C4, U't'}, {0x03BA, U'k'}, {0x03B9, U'i'}, {0x0131, U'i'},
        {0x04CF, U'l'}, {0x0501, U'd'},      {0x04BB, U'h'}, {0x051B, U'q'}, {0x051D, U'w'}, {0x0461, U'w'},
        {0x03C5, U'u'}, {lunateSigma, U'c'},
    };
    return table;
}

QString NameSkeleton::skeleton(QStringView name)
{
    QString text = name.toString();
    text.replace(fromScalar(lunateSigma), fromScalar(lookalikes().at(lunateSigma)));
    text = Text::normalized(text, Text::Form::nfkc);
    text = Text::removingControlCharacters(text);
    text = Text::lowercased(text);
    // This letter has no decomposition, so removing marks would leave its stroke in place.
    // Lower-casing has already turned the capital into this form.
    text.replace(u'ł', u'l');
    // Splits accented letters into a base and marks, so that the loop below can drop the marks:
    // Greek "ό" becomes a plain omicron, which the table maps to "o".
    text = Text::normalized(text, Text::Form::nfd);

    QString unmarked;
    for (const char32_t c : text.toUcs4())
        if (!isNonspacingMark(c))
            unmarked += fromScalar(c);

    const auto& table = lookalikes();
    QString kept;
    for (const QString& character : Text::graphemes(unmarked)) {
        const auto scalars = character.toUcs4();
        if (scalars.isEmpty())
            continue;
        QString replaced = character;
        // Only a grapheme of one code point is looked up; longer ones stay whole and are judged
        // below by their first code point.
        if (scalars.size() == 1)
            if (const auto found = table.find(scalars.front()); found != table.end())
                replaced = fromScalar(found->second);
        // Spaces and punctuation go, so "Anna-Maria" and "Anna Maria" share a key, and a name of
        // punctuation alone gives an empty one.
        if (isLetterOrNumber(replaced.toUcs4().front()))
            kept += replaced;
    }
    // Folding comes last so that it also reaches letters from the table: a Cyrillic "м" becomes
    // "m" and then "rn", so "Tom" and "Torn" both end as "torn".
    return Handle::confusableFold(kept);
}

} // namespace plivok
