/*
 * Counts, cuts, normalises, lower-cases and filters UTF-16 text with the help of ICU. Text is
 * either handed to ICU as a string object or walked by one of two loops: forEachGrapheme for
 * user-perceived characters and forEachScalar for code points. Both loops report offsets in UTF-16
 * units, so callers slice the view with them directly. The break iterator and the compiled
 * transforms are costly to make and live in thread-local storage, so threads share none of them.
 */
#include "base/Text.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <utility>

namespace plivok::Text {

namespace {

const UChar* units(QStringView text)
{
    // ICU wants a pointer even for an empty text.
    return text.isEmpty() ? u"" : reinterpret_cast<const UChar*>(text.utf16());
}

icu::UnicodeString alias(QStringView text)
{
    // False says that no terminator follows the text, as a view may end in the middle of a string.
    // The result borrows the units, so the viewed text must outlive it.
    return icu::UnicodeString(false, units(text), int32_t(text.size()));
}

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

void require(UErrorCode status, const char* what)
{
    // ICU warnings are negative codes and pass; only codes above U_ZERO_ERROR throw.
    if (U_FAILURE(status))
        throw TextError(TextError::Reason::unicodeLibrary, what);
}

// Making a break iterator loads rules; one per thread is kept and pointed at each text in turn.
icu::BreakIterator& characterBreaks(QStringView text, icu::UnicodeString& holder)
{
    // Runs at the first call in each thread. If require throws, the variable stays uninitialised
    // and the next call tries again.
    thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made{
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)};
        require(status, "no character break rules");
        return made;
    }();
    // The iterator refers to this string instead of copying it, so the string belongs to the
    // caller and must live until the walk ends.
    holder = alias(text);
    breaks->setText(holder);
    return *breaks;
}

// Calls `each(start, end)` for every character until it returns false.
template <class F>
void forEachGrapheme(QStringView text, F each)
{
    // `each` must not start another grapheme walk: the thread has one iterator, and the inner walk
    // would point it at other text.
    icu::UnicodeString holder;
    auto& breaks = characterBreaks(text, holder);
    // "e", U+0301, "x" gives (0, 2) and then (2, 3). For an empty text next() is DONE at once and
    // `each` is not called.
    for (int32_t start = breaks.first(), end = breaks.next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks.next()) {
        if (!each(qsizetype(start), qsizetype(end)))
            return;
    }
}

// Calls `each(scalar, start, length)` for every code point; an unpaired surrogate comes as itself.
template <class F>
void forEachScalar(QStringView text, F each)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text[i];
        // The bound check comes before the look ahead, so a high surrogate at the very end counts
        // as unpaired and is passed on with length 1.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            each(QChar::surrogateToUcs4(unit, text[i + 1]), i, 2);
            i += 2;
        } else {
            each(char32_t(unit.unicode()), i, 1);
            i += 1;
        }
    }
}

bool isControl(char32_t scalar)
{
    // The format category includes the zero-width joiner U+200D, so filtering by this test breaks
    // a joined emoji into its parts.
    switch (u_charType(UChar32(scalar))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SURROGATE:
        return true;
    default:
        return false;
    }
}

// The instances belong to ICU and are shared, so callers must not delete what they get.
const icu::Normalizer2& normalizer(Form form)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* found = nullptr;
    switch (form) {
    case Form::nfc:
        found = icu::Normalizer2::getNFCInstance(status);
        break;
    case Form::nfd:
        found = icu::Normalizer2::getNFDInstance(status);
        break;
    case Form::nfkc:
        found = icu::Normalizer2::getNFKCInstance(status);
        break;
    case Form::nfkd:
        found = icu::Normalizer2::getNFKDInstance(status);
        break;
    }
    // Must come before the dereference, because a failed lookup leaves no instance to refer to.
    require(status, "no normalisation data");
    return *found;
}

} // namespace

QStringList graphemes(QStringView text)
{
    QStringList result;
    forEachGrapheme(text, [&](qsizetype start, qsizetype end) {
        result.append(text.sliced(start, end - start).toString());
        return true;
    });
    return result;
}

qsizetype graphemeCount(QStringView text)
{
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString cutToGraphemes(QStringView text, qsizetype count)
{
    qsizetype kept = 0;
    qsizetype taken = 0;
    // The callback keeps a character before it compares, so a count of zero or less has to be
    // stopped here.
    if (count > 0) {
        forEachGrapheme(text, [&](qsizetype, qsizetype end) {
            kept = end;
            // With count 2 the first character gives 1 < 2 and goes on; the second gives 2 < 2 and
            // stops, already kept.
            return ++taken < count;
        });
    }
    return text.first(kept).toString();
}

QString cutToUtf8(QStringView text, qsizetype bytes)
{
    qsizetype kept = 0;
    qsizetype total = 0;
    forEachGrapheme(text, [&](qsizetype start, qsizetype end) {
        // With a limit of 4, "aą€" adds up to 1, 3 and then 6 bytes when "ą" is one code point, so
        // "aą" is kept. The measuring uses the scalar walk and leaves the break iterator alone.
        total += utf8Size(text.sliced(start, end - start));
        if (total > bytes)
            return false;
        kept = end;
        return true;
    });
    return text.first(kept).toString();
}

qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    forEachScalar(text, [&](char32_t scalar, qsizetype, qsizetype) {
        // An unpaired surrogate falls in the three-byte range and counts as 3.
        size += scalar < 0x80 ? 1 : scalar < 0x800 ? 2 : scalar < 0x10000 ? 3 : 4;
    });
    return size;
}

QString normalized(QStringView text, Form form)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto result = normalizer(form).normalize(alias(text), status);
    require(status, "normalisation failed");
    return toQString(result);
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    // U+00E9 and "e" plus U+0301 both decompose to the latter. Compatibility variants, such as the
    // "fi" ligature and the two letters, stay different under NFD.
    return a == b || normalized(a, Form::nfd) == normalized(b, Form::nfd);
}

QString lowercased(QStringView text)
{
    // A real copy, since toLower edits in place. The length may change: U+0130 becomes "i" plus
    // U+0307.
    icu::UnicodeString copy(units(text), int32_t(text.size()));
    copy.toLower(icu::Locale::getRoot());
    return toQString(copy);
}

std::optional<QString> transliterated(QStringView text, QStringView transform)
{
    // Compiling a transform takes milliseconds, so each thread keeps the ones it has used.
    thread_local std::map<QString, std::unique_ptr<icu::Transliterator>> made;
    auto found = made.find(transform.toString());
    if (found == made.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> compiled{
            icu::Transliterator::createInstance(alias(transform), UTRANS_FORWARD, status)};
        // A failure is stored too, as a null pointer, so asking again for an unknown transform
        // doesn't compile it again. Entries stay until the thread ends.
        if (U_FAILURE(status))
            compiled.reset();
        found = made.emplace(transform.toString(), std::move(compiled)).first;
    }
    if (!found->second)
        return std::nullopt;
    icu::UnicodeString result(units(text), int32_t(text.size()));
    found->second->transliterate(result);
    return toQString(result);
}

QString removingControlCharacters(QStringView text)
{
    QString result;
    result.reserve(text.size());
    forEachScalar(text, [&](char32_t scalar, qsizetype start, qsizetype length) {
        if (!isControl(scalar))
            result.append(text.sliced(start, length));
    });
    return result;
}

bool hasNonIdentifierCharacters(QStringView text)
{
    // Units are enough here: both halves of a surrogate pair lie outside ASCII and fail the test.
    for (const QChar unit : text) {
        const auto c = unit.unicode();
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed)
            return true;
    }
    return false;
}

bool isWhitespace(char32_t scalar)
{
    // This is the White_Space property; u_isWhitespace would leave out the no-break spaces.
    return u_isUWhiteSpace(UChar32(scalar));
}

bool isWhitespace(QStringView character)
{
    bool result = false;
    bool first = true;
    forEachScalar(character, [&](char32_t scalar, qsizetype, qsizetype) {
        // The walk can't be stopped early, so later scalars are visited and ignored. An empty text
        // leaves the result false.
        if (std::exchange(first, false))
            result = isWhitespace(scalar);
    });
    return result;
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    bool inside = false;
    // For "  a b " the "a" sets begin to 2 and end to 3, then "b" moves end to 5. Inner spaces are
    // thus kept and trailing ones never reach end.
    forEachScalar(text, [&](char32_t scalar, qsizetype start, qsizetype length) {
        if (isWhitespace(scalar))
            return;
        if (!inside)
            begin = start;
        inside = true;
        end = start + length;
    });
    return inside ? text.sliced(begin, end - begin).toString() : QString();
}

} // namespace plivok::Text
