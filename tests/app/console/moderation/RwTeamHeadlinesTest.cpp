// The team screen's headline over the stand-in server's sample team and over the records a test puts
// there. Every sentence is written out here from the sample's figures by hand.
#include "app/console/moderation/team/RwZespolStan.h"

#include "base/Language.h"
#include "tests/app/console/SignedConsole.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using Signed = test::SignedConsole;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(RwTeamHeadlines, TeamScreenWithTheSampleTeamAndItsDoors)
{
    const Language::Binding bound{Language::pl};
    // The owner with two keys, three more people and one revoked key: 4 people, 5 keys.
    Signed open{{.zespol = true}, ReruvuEkran::zespol};
    RwZespolStan stan;
    stan.setReruvu(&open.console.model());
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("4 osoby, 5 kluczy."));
    EXPECT_EQ(stan.pod(), u8(""));
    EXPECT_FALSE(stan.drzwi());
    ASSERT_EQ(stan.osoby().size(), 6);
    const auto revoked = stan.osoby().value(4).toMap();
    EXPECT_EQ(revoked.value("imie").toString(), u8("Tomasz Szymański"));
    EXPECT_TRUE(revoked.value("odwolany").toBool());

    Signed closed{{.zespol = true, .drzwi = true}, ReruvuEkran::zespol};
    stan.setReruvu(&closed.console.model());
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("4 osoby, 5 kluczy."));
    EXPECT_EQ(stan.pod(), u8("Drzwi są zamknięte: wchodzą tylko klucze właściciela."));
    EXPECT_TRUE(stan.drzwi());
    stan.przelaczDrzwi();
    const auto& card = closed.console.model().karta();
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->rodzaj, u8("otworz_drzwi"));
    EXPECT_TRUE(card->dane.empty());
    EXPECT_FALSE(card->dwaKlucze);

    const Language::Binding english{Language::en};
    Signed alone{{}, ReruvuEkran::zespol};
    stan.setReruvu(&alone.console.model());
    EXPECT_EQ(stan.zdanie(), u8("1 person, 1 key."));
    stan.setReruvu(&closed.console.model());
    EXPECT_EQ(stan.zdanie(), u8("4 people, 5 keys."));
    EXPECT_EQ(stan.pod(), u8("The door is closed: only the owner's keys get in."));
}

TEST(RwTeamHeadlines, TheAddPersonCardOfAPastedStandardKey)
{
    const Language::Binding bound{Language::pl};
    // 04, the SHA-256 of "x" and of "y": standard Base64 with "+", "/" and its padding. Its SHA-256 begins
    // f2 f2 21 c9 6b 69, so its id is F2F2 21C9… and its words repeat the word of f2.
    const char* const key = "BC1xFkK3JrBEAWJ8qfusMvXIUw+xkDzE2wIlhxeSGkiBofzkNjhU/4iM/0uOeHXWAMJoI5BBKoz3mzfQsRFIsPo=";
    Signed rig{{}, ReruvuEkran::zespol};
    RwZespolStan stan;
    stan.setReruvu(&rig.console.model());
    stan.setProperty("klucz", u8(" ") + u8(key) + u8("\r\n"));
    EXPECT_EQ(stan.szescSlow(), (QStringList{"farba", "farba", "wierzba", "jacht", "tygrys", "lama"}));
    stan.setProperty("imie", u8("Ewa Nowak"));
    stan.setProperty("urzadzenie", u8("Laptop Ewy"));
    ASSERT_TRUE(stan.moznaDodac());
    stan.dodaj();
    const auto& card = rig.console.model().karta();
    ASSERT_TRUE(card.has_value());
    EXPECT_TRUE(card->dwaKlucze);
    EXPECT_EQ(card->dane["klucz"].get<std::string>(), key);
    EXPECT_EQ(card->dane["rola"].get<std::string>(), "moderator");
    EXPECT_EQ(card->tytul, u8("Ewa Nowak: moderator"));
    EXPECT_EQ(card->opis, u8("Klucz F2F2 21C9 na Laptop Ewy wchodzi do zespołu. Sześć słów: farba farba wierzba "
                             "jacht tygrys lama."));
}

TEST(RwTeamHeadlines, TheRightsTableReadsInTheLanguageItIsShownIn)
{
    // Worded once, yet a process that shows both languages shows the table in both.
    {
        const Language::Binding bound{Language::pl};
        EXPECT_EQ(rwRightsRows().front().label, u8("Teraz, Ruch"));
    }
    const Language::Binding english{Language::en};
    EXPECT_EQ(rwRightsRows().front().label, u8("Now, Traffic"));
    EXPECT_EQ(rwRightsRows()[4].marks[3], u8("figures"));
}

} // namespace
} // namespace plivok
