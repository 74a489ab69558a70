/*
 * Pins down how Text treats Unicode, with tables of inputs and exact results for splitting and
 * cutting by perceived character, UTF-8 sizes, normalisation, case, transliteration, and removing,
 * finding and trimming certain characters. The tests share no state, so a table can grow without
 * touching the others. Many inputs are spelled as escapes because their marks, joiners and
 * separators could not be told apart in the source.
 */
#include "base/Text.h"

#include "tests/base/TextPrinting.h"

#include <gtest/gtest.h>

#include <utility>

using namespace plivok;

// Expected values come from Python's unicodedata and from ICU's uconv tool.

TEST(Text, SplitsIntoUserPerceivedCharacters)
{
    // The four regional indicators pair off from the left into two flags, giving two characters
    // rather than one or four. CR LF stays together as one.
    const std::pair<QString, QStringList> cases[] = {
        {"", {}},
        {"kot", {"k", "o", "t"}},
        {u"a\u0328b"_qs, {u"a\u0328"_qs, "b"}}, // a with a combining ogonek is one
        {u"\U0001F469\u200D\U0001F467!"_qs, {u"\U0001F469\u200D\U0001F467"_qs, "!"}}, // a family joined by ZWJ
        {u"\U0001F1F5\U0001F1F1\U0001F1E9\U0001F1EA"_qs, {u"\U0001F1F5\U0001F1F1"_qs, u"\U0001F1E9\U0001F1EA"_qs}},
        {"a\r\nb", {"a", "\r\n", "b"}},
        {u"\u1100\u1161\u11A8"_qs, {u"\u1100\u1161\u11A8"_qs}}, // a Hangul syllable from jamo
    };
    for (const auto& [text, characters] : cases) {
        EXPECT_EQ(Text::graphemes(text), characters) << text;
        // The count has to agree with the split, so both are checked against the same list.
        EXPECT_EQ(Text::graphemeCount(text), characters.size()) << text;
    }
}

TEST(Text, CutsAtCharactersNeverInsideThem)
{
    const QString family = u"\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_qs; // 25 bytes in UTF-8
    const std::tuple<QString, qsizetype, QString> byCharacters[] = {
        {"Zielony Most", 7, "Zielony"},       {"kot", 5, "kot"},         {"kot", 0, ""},
        {u"ka\u0328t"_qs, 2, u"ka\u0328"_qs}, {family + "x", 1, family},
    };
    for (const auto& [text, count, cut] : byCharacters)
        EXPECT_EQ(Text::cutToGraphemes(text, count), cut) << text << count;

    // Four emoji of 4 bytes and three joiners of 3 make 25, so a limit of 24 keeps nothing of the
    // family. In the last row the letter takes 1 byte and its mark 2, so a limit of 2 drops even
    // the letter.
    const std::tuple<QString, qsizetype, QString> byBytes[] = {
        {u"żółw"_qs, 3, u"ż"_qs}, // "ó" would make 4
        {u"żółw"_qs, 4, u"żó"_qs},
        {u"żółw"_qs, 7, u"żółw"_qs},
        {family, 24, ""},
        {family, 25, family},
        {QString(30, QChar(0x0105)), 40, QString(20, QChar(0x0105))}, // two-byte letters: 20 of them
        {u"a\u0328b"_qs, 2, ""},                                      // the mark goes with its letter or not at all
    };
    for (const auto& [text, bytes, cut] : byBytes)
        EXPECT_EQ(Text::cutToUtf8(text, bytes), cut) << text << bytes;
}

TEST(Text, CountsUtf8Bytes)
{
    // The size is in bytes, not UTF-16 units: the emoji is two units in a QString but four bytes
    // in UTF-8.
    const std::pair<QString, qsizetype> cases[] = {
        {"", 0}, {"abc", 3}, {u"ł"_qs, 2}, {u"€"_qs, 3}, {u"\U0001F600"_qs, 4},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(Text::utf8Size(text), bytes) << text;
}

TEST(Text, NormalisesAndComparesCanonically)
{
    EXPECT_EQ(Text::normalized(u"a\u0301"_qs, Text::Form::nfc), u"\u00E1"_qs);
    EXPECT_EQ(Text::normalized(u"\u017C"_qs, Text::Form::nfd), u"z\u0307"_qs);
    // The compatibility forms also replace look-alikes: a full-width A and a circled 1 become
    // plain "A1", which loses the distinction for good.
    EXPECT_EQ(Text::normalized(u"\uFF21\u2460"_qs, Text::Form::nfkc), "A1");
    EXPECT_EQ(Text::normalized(u"\uFB01"_qs, Text::Form::nfkd), "fi");

    // The two sides differ in their code units in every row, so a plain string comparison would
    // answer false throughout.
    const std::tuple<QString, QString, bool> cases[] = {
        {u"\u0105"_qs, u"a\u0328"_qs, true},
        {u"\u1E69"_qs, u"s\u0323\u0307"_qs, true}, // marks of different classes, in either order
        {u"s\u0307\u0323"_qs, u"s\u0323\u0307"_qs, true},
        {u"\uFB01"_qs, "fi", false}, // compatibility is not canonical equivalence
        {"a", u"\u00E1"_qs, false},
    };
    for (const auto& [a, b, equal] : cases)
        EXPECT_EQ(Text::canonicallyEqual(a, b), equal) << a << " " << b;
}

TEST(Text, LowerCasesTheSameInEveryLocale)
{
    EXPECT_EQ(Text::lowercased(u"ŻÓŁW"_qs), u"żółw"_qs);
    EXPECT_EQ(Text::lowercased(u"\u0130STANBUL"_qs), u"i\u0307stanbul"_qs);
}

TEST(Text, Transliterates)
{
    const std::pair<QString, QString> cases[] = {
        {u"Żółta łódź"_qs, "Zolta lodz"},
        {u"Привет, мир"_qs, "Privet, mir"},
        {u"Straße"_qs, "Strasse"},
    };
    // The steps run in order: Any-Latin brings Cyrillic to Latin letters, then Latin-ASCII takes
    // off marks and writes ß as ss.
    for (const auto& [text, latin] : cases)
        EXPECT_EQ(Text::transliterated(text, u"Any-Latin; Latin-ASCII"), latin) << text;
    // An unknown transform gives no value, which a caller can tell from an empty result.
    EXPECT_EQ(Text::transliterated(u"kot", u"No-Such-Transform"), std::nullopt);
}

TEST(Text, RemovesControlFormatAndSeparatorCharacters)
{
    // Nothing is put in place of a removed character, so words parted only by a tab or line break
    // run together: the third row gives "abcdefg". Ordinary, no-break and ideographic spaces stay.
    const std::pair<QString, QString> cases[] = {
        {u"Ala\u200D ma\u200F kota"_qs, "Ala ma kota"}, // zero-width joiner and right-to-left mark
        {u"a\u2028b\u2029c"_qs, "abc"},                 // line and paragraph separators
        {u"a\tb\nc\rd\u0000e\u007Ff\u0085g"_qs, "abcdefg"},
        {u"\uFEFFtekst\u00AD"_qs, "tekst"}, // byte order mark and soft hyphen are format characters
        {u"a \u00A0b\u3000c"_qs, u"a \u00A0b\u3000c"_qs},
        {u"\U0001F600 \u0105"_qs, u"\U0001F600 \u0105"_qs},
        {QString("x") + QChar(0xD800) + QString("y"), "xy"}, // an unpaired surrogate
        {"", ""},
    };
    for (const auto& [text, cleaned] : cases)
        EXPECT_EQ(Text::removingControlCharacters(text), cleaned) << text;
}

TEST(Text, TellsIdentifierCharacters)
{
    // True means that a character outside the allowed set was found. Empty text has none and gives
    // false, so a caller that needs a non-empty identifier has to check that separately. Letters
    // beyond ASCII, as in "zółw", count as foreign.
    const std::pair<QString, bool> cases[] = {
        {"", false},   {"Abc_09-xyz", false},    {"a b", true}, {"a.b", true}, {u"zółw"_qs, true},
        {"a/b", true}, {u"\U0001F600"_qs, true},
    };
    for (const auto& [text, foreign] : cases)
        EXPECT_EQ(Text::hasNonIdentifierCharacters(text), foreign) << text;
}

TEST(Text, TrimsWhiteSpaceAndLineBreaks)
{
    // Only the ends are trimmed: the spaces inside "kot i pies" remain. Text made of white space
    // alone comes back empty.
    const std::pair<QString, QString> cases[] = {
        {"  kot \n", "kot"},
        {u"\u00A0\u2003\t kot i pies\u2028\u3000"_qs, "kot i pies"},
        {" \r\n\t", ""},
        {"", ""},
        {u"\u200Bkot"_qs, u"\u200Bkot"_qs}, // a zero-width space is a format character, not white space
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(Text::trimmed(text), trimmed) << text;
    EXPECT_TRUE(Text::isWhitespace(u"\u00A0"));
    EXPECT_TRUE(Text::isWhitespace(u"\r\n"));
    EXPECT_FALSE(Text::isWhitespace(u"a"));
    // Empty text is not white space, so a true answer means there was at least one character.
    EXPECT_FALSE(Text::isWhitespace(u""));
}
