/*
 * Runs PolishText::typeset over a table of texts while a Language::Binding selects Polish, then
 * over a few texts under English, where the same call must return its input. The expected strings
 * splice in a no-break space, which TextPrinting.h shows as a code point when a comparison fails.
 */
#include "base/PolishText.h"

#include "base/Language.h"

#include "tests/base/TextPrinting.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {
const QString nbsp(QChar(0x00A0));
}

TEST(PolishText, BindsAStandaloneOneLetterWordToTheNextWord)
{
    const Language::Binding polish{Language::pl};
    // Only the one space after the letter changes: "i  pies" keeps its second space, and a tab or
    // line feed stays. In "x u" and "to i" no word follows the last letter, so nothing is bound.
    const std::pair<QString, QString> cases[] = {
        {"W domu", "W" + nbsp + "domu"},
        {"Kot i pies", "Kot i" + nbsp + "pies"},
        {"Ala ma kota", "Ala ma kota"},
        {"(a to)", "(a" + nbsp + "to)"},
        {u"„i tak”"_qs, u"„i"_qs + nbsp + u"tak”"_qs},
        {"\"o tym\" i 'u nas'", "\"o" + nbsp + "tym\" i" + nbsp + "'u" + nbsp + "nas'"},
        {u"—i tak"_qs, u"—i tak"_qs},
        {"a i w domu", "a" + nbsp + "i" + nbsp + "w" + nbsp + "domu"},
        {"i  pies", "i" + nbsp + " pies"},
        {"to i", "to i"},
        {"i\tpies", "i\tpies"},
        {u"\u00E1 kot"_qs, u"\u00E1 kot"_qs},
        {u"a\u0301 kot"_qs, u"a\u0301 kot"_qs},
        {"Z\nz tobą", u"Z\nz\u00A0tobą"_qs},
        {"do u nas", "do u" + nbsp + "nas"},
        {"x u", "x u"},
        {"", ""},
        {"a", "a"},
        {" ", " "},
        {"b c", "b c"},
    };
    for (const auto& [text, set] : cases)
        EXPECT_EQ(PolishText::typeset(text), set) << text;
}

TEST(PolishText, LeavesEnglishAlone)
{
    // typeset is given no language, so this binding has to stay in scope for the whole loop.
    const Language::Binding english{Language::en};
    for (const QString text : {"I am", "W domu", "a i w domu", ""})
        EXPECT_EQ(PolishText::typeset(text), text) << text;
}
