/*
 * Checks the Polish case forms of first names and the sentences built with them, in Polish and in
 * English. The bound language decides which sentence comes out and whether NameInSentence inflects
 * the name.
 */
#include "kit/people/PolishName.h"

#include "base/Language.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;

// A name that cannot be inflected with confidence stays whole after "osoby" or "osobą", so the
// sentence remains grammatical.
TEST(PolishName, FormsOfFirstNames)
{
    struct Row {
        QString name, genitive, instrumental;
    };
    // The genitive depends on what stands before the final "a": Anna gives Anny, Monika gives
    // Moniki, Kasia gives Kasi, but Julia gives Julii. The instrumental just turns "a" into "ą".
    // Names in capitals, of several parts, of one letter or in another script take the fallback.
    // Outer white space is trimmed first, so blanks alone leave only the prefix.
    const Row rows[] = {
        {u"Anna"_s, u"Anny"_s, u"Anną"_s},
        {u"Magda"_s, u"Magdy"_s, u"Magdą"_s},
        {u"Kuba"_s, u"Kuby"_s, u"Kubą"_s},
        {u"Joshua"_s, u"Joshuy"_s, u"Joshuą"_s},
        {u"Kasia"_s, u"Kasi"_s, u"Kasią"_s},
        {u"Ania"_s, u"Ani"_s, u"Anią"_s},
        {u"Zuzia"_s, u"Zuzi"_s, u"Zuzią"_s},
        {u"Nadzia"_s, u"Nadzi"_s, u"Nadzią"_s},
        {u"Lucia"_s, u"Luci"_s, u"Lucią"_s},
        {u"Maja"_s, u"Mai"_s, u"Mają"_s},
        {u"Julia"_s, u"Julii"_s, u"Julią"_s},
        {u"Ola"_s, u"Oli"_s, u"Olą"_s},
        {u"Monika"_s, u"Moniki"_s, u"Moniką"_s},
        {u"Kinga"_s, u"Kingi"_s, u"Kingą"_s},
        {u"anna"_s, u"anny"_s, u"anną"_s},
        {u" Ewa\n"_s, u"Ewy"_s, u"Ewą"_s},
        {u"Jan"_s, u"osoby Jan"_s, u"osobą Jan"_s},
        {u"ANNA"_s, u"osoby ANNA"_s, u"osobą ANNA"_s},
        {u"Anna Nowak"_s, u"osoby Anna Nowak"_s, u"osobą Anna Nowak"_s},
        {u"Anna-Maria"_s, u"osoby Anna-Maria"_s, u"osobą Anna-Maria"_s},
        {u"a"_s, u"osoby a"_s, u"osobą a"_s},
        {u"Алла"_s, u"osoby Алла"_s, u"osobą Алла"_s},
        {u"  "_s, u"osoby "_s, u"osobą "_s},
        // An "a" with a combining ogonek is another character than "a".
        {u"Ola\u0328"_s, u"osoby Ola\u0328"_s, u"osobą Ola\u0328"_s},
        // A letter with combining marks is still a letter.
        {u"Zo\u0301fia"_s, u"Zo\u0301fii"_s, u"Zo\u0301fią"_s},
    };
    const Language::Binding polish{Language::pl};
    for (const Row& row : rows) {
        EXPECT_EQ(PolishName::genitive(row.name), row.genitive) << row.name.toStdString();
        EXPECT_EQ(PolishName::instrumental(row.name), row.instrumental) << row.name.toStdString();
        // With Polish bound, NameInSentence gives the same form as PolishName.
        EXPECT_EQ(NameInSentence::genitive(row.name), row.genitive);
    }
}

TEST(PolishName, Sentences)
{
    {
        // The block ends this binding before English is bound below.
        const Language::Binding polish{Language::pl};
        EXPECT_EQ(PolishName::numberChanged(u"Kasia"),
                  u"Numer Kasi się zmienił. Sprawdź go z Kasią, zanim cokolwiek wyślesz."_s);
        EXPECT_EQ(PolishName::numberChanged(u"Jan"),
                  u"Numer osoby Jan się zmienił. Sprawdź go z osobą Jan, zanim cokolwiek wyślesz."_s);
        // Only the name is inflected; the handle goes in as it is.
        EXPECT_EQ(PolishName::notSamePerson(u"ania", u"Ania"),
                  u"@ania należała do Ani z Twojej listy. Teraz ma ją ktoś inny."_s);
    }
    const Language::Binding english{Language::en};
    // English has no such forms, so the name is only trimmed.
    EXPECT_EQ(NameInSentence::genitive(u" Kasia "), u"Kasia"_s);
    EXPECT_EQ(NameInSentence::instrumental(u" Kasia "), u"Kasia"_s);
    EXPECT_EQ(PolishName::numberChanged(u" Kasia "),
              u"The number of Kasia has changed. Check it with Kasia before you send anything."_s);
    // The space after "@" shows that the handle is not trimmed, unlike a name.
    EXPECT_EQ(PolishName::notSamePerson(u" ania", u"Ania"),
              u"@ ania belonged to Ania on your list. Someone else has it now."_s);
}

} // namespace
} // namespace plivok
