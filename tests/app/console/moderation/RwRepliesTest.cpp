/*
 * Checks the wording sent out after a report is decided: the reason given for a block, the
 * sentences of a receipt and the mailto link that answers a reporter. Reasons follow the bound
 * interface language, while the receipt sentences and the mail stay Polish under any binding. The
 * link is an optional that stays empty when the address is refused, so a caller has to test it
 * before use.
 */
#include "app/console/moderation/reports/RwReplies.h"

#include "base/Language.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace plivok {
namespace {

// Keys match exactly, so "Grozby" with a capital and the empty key both get the general sentence
// about the terms.
TEST(RwReplies, ReasonsFallBackToTheTerms)
{
    Language::Binding bound{Language::pl};
    const std::pair<QString, QString> cases[] = {
        {"grozby", "Wysyłanie gróźb albo nękanie."},
        {"nagie", "Wysyłanie cudzych nagich zdjęć bez zgody."},
        {"oszustwo", "Oszustwo."},
        {"regulamin", "Naruszenie regulaminu, § 8."},
        {"", "Naruszenie regulaminu, § 8."},
        {"Grozby", "Naruszenie regulaminu, § 8."},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(rwReasonText(key), text) << key.toStdString();
    // The newer binding takes over from the Polish one still in scope, and the same key now reads
    // in English.
    Language::Binding english{Language::en};
    EXPECT_EQ(rwReasonText("oszustwo"), "Fraud.");
}

TEST(RwReplies, ReceiptSentencesStayPolishInEveryLanguage)
{
    const std::vector<QString> polish = {"Zablokowaliśmy nadawcę na 30 dni.",
                                         "Wstrzymaliśmy kod, paczki nie da się już pobrać.",
                                         "Nie znaleźliśmy podstaw do działania."};
    for (const auto language : Language::allCases()) {
        Language::Binding bound{language};
        EXPECT_EQ(rwDecisionSentences(), polish);
    }
}

TEST(RwReplies, AMailLinkAnswersOneReporterWithTheWholeDecision)
{
    Language::Binding bound{Language::en}; // the mail is Polish whatever the console speaks
    // Written out by Python's urllib.parse.quote with nothing kept safe.
    const auto url = rwReplyMailURL("ala@example.pl", "Ala", "1234", "Zablokowaliśmy nadawcę na 30 dni.");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toEncoded(),
              "mailto:ala@example.pl?subject=Twoje%20zg%C5%82oszenie%20Z-1234%20w%20Plivoku"
              "&body=Dzie%C5%84%20dobry%2C%20Ala%21%0A%0AZablokowali%C5%9Bmy%20nadawc%C4%99%20na%2030%"
              "20dni.%0A%0AZesp%C3%B3%C5%82%20Plivoka");

    // Blanks and tabs around the address and the name are trimmed. A name of blanks counts as no
    // name, and an empty number as no number, which drops the "Z-" part from the subject.
    const struct {
        QString adres;
        std::optional<QString> imie, numer;
        QString decyzja, subject, body;
    } cases[] = {
        {"  ala@example.pl\t", " \tAla Nowak ", std::nullopt, "Pierwsza linia.\nDruga & trzecia = 100% + #1",
         "Twoje zgłoszenie w Plivoku",
         "Dzień dobry, Ala Nowak!\n\nPierwsza linia.\nDruga & trzecia = 100% + #1\n\nZespół Plivoka"},
        {"ala@example.pl", std::nullopt, "7", "x", "Twoje zgłoszenie Z-7 w Plivoku",
         "Dzień dobry!\n\nx\n\nZespół Plivoka"},
        {"ala@example.pl", "  ", "", "x", "Twoje zgłoszenie w Plivoku", "Dzień dobry!\n\nx\n\nZespół Plivoka"},
    };
    for (const auto& row : cases) {
        const auto mail = rwReplyMailURL(row.adres, row.imie, row.numer, row.decyzja);
        ASSERT_TRUE(mail) << row.adres.toStdString();
        EXPECT_EQ(mail->scheme(), "mailto");
        EXPECT_EQ(mail->path(), "ala@example.pl");
        const QUrlQuery query(*mail);
        // The first decision contains &, =, +, % and #. Left unescaped, the & would start a third
        // query item and the # would cut the body short.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), row.subject);
        EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), row.body);
    }
}

TEST(RwReplies, AnAddressThatCouldReachAnyoneElseGivesNoLink)
{
    // Several of these carry a character with a meaning in a mailto link: a comma separates
    // recipients, a question mark opens the header fields, and %40 decodes to a second @. A
    // trailing newline is refused too, although a trailing tab is trimmed.
    const QString refused[] = {
        "ala.example.pl",
        "ala@@example.pl",
        "ala@b@example.pl",
        "@example.pl",
        "ala@example",
        "ala@",
        "ala nowak@example.pl",
        "ala,ola@example.pl",
        "ala%40x@example.pl",
        "ala@example.pl?cc=ola@example.pl",
        "ala@example.pl&bcc=x",
        "ala;ola@example.pl",
        "ala:x@example.pl",
        "ala/x@example.pl",
        "<ala@example.pl>",
        "\"ala\"@example.pl",
        "ala'@example.pl",
        "ala@example.pl\n",
        "ala@exa\rmple.pl",
        "al\ta@example.pl",
        "",
        "   ",
    };
    for (const auto& adres : refused)
        EXPECT_FALSE(rwReplyMailURL(adres, "Ala", "1", "x")) << adres.toStdString();
    // The plus sign is common in real addresses and has to stay allowed.
    EXPECT_TRUE(rwReplyMailURL("ala+zgloszenia@example.pl", std::nullopt, std::nullopt, "x"));
}

} // namespace
} // namespace plivok
