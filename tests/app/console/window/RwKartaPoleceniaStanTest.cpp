/*
 * Checks the card on which an operator reads, completes and signs a command. The card itself lives
 * in the model: tests place one with setKarta, and RwKartaPoleceniaStan reads it and writes edits
 * back to it. Until the card holds a server's answer the questions are whether it can be signed,
 * by whom and with which button; after that, which face and text it shows. Answers come from JSON
 * fixtures, so their parsing is exercised too.
 */
#include "app/console/window/commands/RwKartaPoleceniaStan.h"

#include "base/Language.h"
#include "kit/console/Reruvu.h"
#include "kit/console/RwJson.h"

#include "kit/console/ReruvuSigning.h"
#include "tests/app/console/ConsoleModel.h"
#include "tests/app/console/InstantKey.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// A minimal card: no receipt, no reason and no answer. Each test adds just the fields it is about.
Reruvu::KartaPolecenia card(QString rodzaj = "zablokuj_nadawce")
{
    Reruvu::KartaPolecenia karta;
    karta.rodzaj = std::move(rodzaj);
    karta.tytul = "Zablokuj nadawcę na 30 dni";
    karta.opis = "Nadawca nie wyśle nic przez 30 dni.";
    return karta;
}

RwPolecenie answer(const char* fixture)
{
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    QFile file(QStringLiteral(PLIVOK_CONSOLE_FIXTURES "/") + fixture);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fixture;
    return Json::fromValue<RwPolecenie>(Json::parse(file.readAll(), rwJsonOptions()), rwJsonOptions());
}

// The language is bound first and so covers the other members; the view comes last and is gone
// before the model it was given.
struct Card : testing::Test {
    Card() { view.setReruvu(console.model.get()); }

    Language::Binding polish{Language::pl};
    test::ConsoleModel console;
    RwKartaPoleceniaStan view;
};

} // namespace

TEST_F(Card, SignsOnlyWithAReasonAndAReceiptThatFits)
{
    const QString x200(200, u'x');
    struct Case {
        std::optional<QString> naKwit;
        QString powod;
        bool mozna;
        QString zaDlugie;
    };
    // A reason needs three characters once the blanks at its ends are off: "  ab " with a tab has
    // two, and the no-break and em spaces count as blanks as well. No receipt at all is fine, but
    // one that is offered must hold more than blanks and line breaks and at most 200 characters.
    // The limit looks at the trimmed text while the notice counts all of it: 199 letters with four
    // blanks can be signed, yet read as 203. Letters are counted, not bytes, so 201 times ż is
    // 201.
    const Case cases[] = {
        {std::nullopt, "ab", false, ""},
        {std::nullopt, "  ab \t", false, ""},
        {std::nullopt, "abc", true, ""},
        {std::nullopt, u"\u00A0ab\u2003"_qs, false, ""},
        {std::nullopt, "ab\n", true, ""}, // line breaks are no spaces
        {"", "abc", false, ""},
        {" \n ", "abc", false, ""},
        {x200, "abc", true, ""},
        {x200 + "x", "abc", false, "Za długie: 201 z 200 znaków"},
        {"  " + QString(199, u'y') + "  ", "abc", true, "Za długie: 203 z 200 znaków"},
        {QString(201, u'ż'), "abc", false, "Za długie: 201 z 200 znaków"},
    };
    for (const auto& c : cases) {
        auto karta = card();
        karta.naKwit = c.naKwit;
        karta.powod = c.powod;
        console.model->setKarta(karta);
        EXPECT_EQ(view.moznaPodpisac(), c.mozna) << c.powod.toStdString() << " / " << c.naKwit.value_or("-").size();
        EXPECT_EQ(view.zaDlugie(), c.zaDlugie) << c.naKwit.value_or("-").size();
        EXPECT_EQ(view.maKwit(), c.naKwit.has_value());
    }
}

TEST_F(Card, EditsTheModelsCardInPlace)
{
    auto karta = card("zamknij_zgloszenie");
    // Empty but present, which is what makes the card offer a receipt.
    karta.naKwit = "";
    karta.zdania = {"Utrzymujemy decyzję.", "Zmieniamy decyzję."};
    console.model->setKarta(karta);
    view.setPowod("spam z kodów");
    view.setNaKwit("Dziękujemy, sprawdziliśmy.");
    // Sentences count from zero, so 1 takes the second and replaces what was typed.
    view.wybierzZdanie(1);
    EXPECT_EQ(console.model->karta()->powod, "spam z kodów");
    EXPECT_EQ(console.model->karta()->naKwit, "Zmieniamy decyzję.");
    // One past the last of the two sentences: ignored, and the text stays.
    view.wybierzZdanie(2);
    EXPECT_EQ(console.model->karta()->naKwit, "Zmieniamy decyzję.");
    view.setNaKwit("");
    EXPECT_EQ(console.model->karta()->naKwit, QString()); // emptied, still offered

    console.model->setKarta(card());
    view.setNaKwit("coś");
    EXPECT_EQ(console.model->karta()->naKwit, std::nullopt); // a card without a receipt gets none

    // Closing removes the card from the model, not just from view.
    view.zamknij();
    EXPECT_FALSE(console.model->karta());
    EXPECT_FALSE(view.obecna());
    EXPECT_EQ(view.twarz(), "");
}

TEST_F(Card, NamesTheSignersAndTheButtonsKind)
{
    auto karta = card("usun_konto");
    // A command that needs two keys gets a second row, for the other signer; the plain card
    // further down has one.
    karta.dwaKlucze = true;
    console.model->setKarta(karta);
    EXPECT_EQ(view.rodzajPodpisu(), "alarm");
    const QVariantList rows{QStringList{"Podpisuje", ", klucz "},
                            QStringList{"Drugi klucz", "inny właściciel albo administrator"}};
    EXPECT_EQ(view.wiersze(), rows); // no operator signed in and no key
    console.model->setKarta(card("zmien_limit"));
    EXPECT_EQ(view.rodzajPodpisu(), "tusz");
    EXPECT_EQ(view.wiersze().size(), 1);
}

TEST(CardSigner, NamesTheOperatorsKeyAsTheKeyIdIsWritten)
{
    Language::Binding polish{Language::pl};
    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    keychain.setMaxThreadCount(1);
    auto signer = std::make_shared<test::InstantKey>();
    const auto pub = test::bytesOf(signer->key.publicKey());
    {
        // A block of its own, so the model is gone before the pool is waited for. The first
        // function hands over a ready key, so start finds one; the second throws, since nothing in
        // this test should make a key.
        Reruvu model(
            {.clock = clock,
             .http = http,
             .secrets = secrets,
             .keychain = keychain,
             .klucz = {[signer, pub](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> {
                           co_return ReruvuKlucz(pub, {}, false, signer);
                       },
                       [](QThreadPool&) -> Task<ReruvuKlucz> { throw KluczBlad(KluczBlad::Case::zapisany); }}});
        test::run(model.start());
        RwKartaPoleceniaStan view;
        view.setReruvu(&model);
        model.setKarta(card("zmien_limit"));
        // Two groups of four with a plain blank between them, as the key id is shown everywhere else.
        const auto id = reruvuKeyId(pub);
        // The first eight characters of the id, split in the middle: ABCD1234 would read "ABCD
        // 1234".
        const QString shown = id.left(4) + u' ' + id.mid(4, 4);
        EXPECT_EQ(view.wiersze().at(0).toStringList(), (QStringList{"Podpisuje", ", klucz " + shown}));
    }
    keychain.waitForDone();
}

TEST_F(Card, ShowsTheServersAnswer)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"polecenie-wykonane.json", "wykonane", "Zrobione. Wpis jest w dzienniku."},
        {"polecenie-czeka.json", "czeka", "Czeka na drugi klucz."},
        {"polecenie-przekazane.json", "przekazane",
         "Podpisane. Serwer Plivoka jeszcze nie odpowiedział, Reruvu spróbuje znowu."},
        {"polecenie-odrzucone.json", "odrzucone", "Serwer odrzucił polecenie."},
    };
    for (const auto& [fixture, twarz, wynik] : cases) {
        auto karta = card();
        // A reason good enough to sign with, so it is the answer alone that rules out signing
        // below.
        karta.powod = "spam";
        karta.wynik = answer(fixture);
        console.model->setKarta(karta);
        EXPECT_EQ(view.twarz(), twarz) << fixture;
        EXPECT_EQ(view.wynik(), wynik) << fixture;
        EXPECT_FALSE(view.moznaPodpisac()) << fixture;
    }
    // The waiting command: its approval line and its expiry, 1798624800 being 10:00 UTC.
    EXPECT_EQ(view.linia(), "");
    // The last card of the loop was a refused one and had no approval line; this one is waiting
    // and gets it.
    auto karta = card();
    karta.wynik = answer("polecenie-czeka.json");
    console.model->setKarta(karta);
    EXPECT_EQ(view.linia(), "sudo plivok-serwer reruvu zatwierdz e4a7c2b91d0f48e6a3b5c7d9f1e2a3b4");
    EXPECT_EQ(view.wygasa(), "Wygasa o 10:00.");
}

TEST_F(Card, NeverPutsAnUnsafeIdIntoTheApprovalLine)
{
    // Each id would change the command if pasted into a shell: a second command, a substitution,
    // an extra argument, or no argument at all. The answer is otherwise the waiting one from the
    // fixture, so the id alone decides.
    for (const auto* id : {"x; reboot", "$(id)", "a b", ""}) {
        auto karta = card();
        karta.wynik = answer("polecenie-czeka.json");
        karta.wynik->id = id;
        console.model->setKarta(karta);
        // The card still says the command is waiting; just the line to copy is left out.
        EXPECT_EQ(view.twarz(), "czeka");
        EXPECT_EQ(view.linia(), "") << id;
    }
}
