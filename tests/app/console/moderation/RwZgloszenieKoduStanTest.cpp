#include "app/console/moderation/reports/RwZgloszenieKoduStan.h"
#include "app/console/moderation/reports/RwKodDecyzje.h"

#include "base/Language.h"
#include "tests/app/console/moderation/ReportsConsole.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace plivok {
namespace {

using Grupa = RwZgloszenia::Grupa;
using Doc = test::ReportsConsole::Doc;

/// The morning the sample answers describe: 29 December 2026, 10:00 UTC.
constexpr double morning = 1'798'538'400;
// Seconds, the unit UnixTime is built from throughout these tests.
constexpr double hour = 3600;
constexpr double day = 86'400;

// Chosen by the number of known devices: this one for exactly two, the next for one and also for
// an account whose devices are unknown.
const char* const scopeBoth = "Blokada obejmie oba urządzenia konta i każde nowe.";
const char* const scopeOnly = "Blokada obejmie jedyne urządzenie konta i każde nowe.";
// Chosen by the number of reporters (ile): one gives this sentence, and the group of three further
// down gives the plural one.
const char* const toOne = "Decyzja pójdzie na kwit zgłaszającego.";
const char* const toAll = "Decyzja pójdzie na kwity wszystkich zgłaszających.";
// Third part of the block's description for ordinary reports. A child report puts fixedForChild in
// its place, so the two don't appear together.
const char* const seen = "Nadawca przy następnym kodzie zobaczy, do kiedy ma blokadę, i powód, ale nie zobaczy, kto "
                         "zgłosił.";
const char* const fixedForChild =
    "Przy wykorzystywaniu dziecka powodu nie da się zmienić, żeby nie ostrzegać przed postępowaniem.";

// Expected texts are joined as std::string and turned into QString once, at the comparison. The
// parentheses matter at the call: written directly before a quote, u8 would be read as the literal
// prefix instead of this function.
QString u8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The base group the tests copy and bend: one reporter, one receipt number, a known account with
// two devices. Fields left unset are part of the fixture, since an absent original, decision or
// evidence has its own wording.
Grupa fraud()
{
    Grupa g;
    g.id = QStringLiteral("g_7");
    g.rodzaj = QStringLiteral("fraud");
    g.cel = QStringLiteral("kod");
    g.ile = 1;
    g.numery = std::vector{QStringLiteral("24840")};
    // The hash, the number of devices, and since when the account is known, which is left empty
    // here.
    g.nadawcaKonto = Grupa::Konto{QStringLiteral("a04d9e3c7b18"), 2, std::nullopt};
    return g;
}

// One row per card, checked field by field, so a card that gains a field or changes a default
// shows up here. The functions only build cards; nothing is sent in this test.
TEST(RwZgloszenieKodu, EachDecisionIsACommandCardWithItsKindDataAndTexts)
{
    const Language::Binding bound{Language::pl};
    const auto g = fraud();
    // Differs from g only in the block. The last row closes this copy to show that the block alone
    // changes the proposed receipt sentence from decisions[2] to decisions[0].
    auto blocked = g;
    blocked.zablokowany = RwBlokada{.koniec = UnixTime{morning + 7 * day}};
    // Id, the appeal's text, when it came, and the answer. The empty answer is what makes it an
    // open appeal.
    const Grupa::Odwolanie appeal{QStringLiteral("o_9"), std::nullopt, UnixTime{morning}, std::nullopt};
    // The order counts: the rows below take index 0 as the proposal for a block and index 2 for a
    // plain closing, and the whole list is compared in this order.
    const std::vector<QString> decisions = {"Zablokowaliśmy nadawcę na 30 dni.",
                                            "Wstrzymaliśmy kod, paczki nie da się już pobrać.",
                                            "Nie znaleźliśmy podstaw do działania."};
    const std::vector<QString> appeals = {"Utrzymujemy decyzję.", "Zmieniamy decyzję: zdjęliśmy blokadę."};
    // The description is put together from scope, receipts, what the sender sees and the reason,
    // in that order and with single spaces between.
    const std::string blockDescription =
        std::string(scopeBoth) + " " + toOne + " " + seen + " Powód dla nadawcy: „Oszustwo.”";
    // The cards are built inside the loop through press, after the language is bound. The lambdas
    // capture g, blocked and appeal by reference, so these have to outlive the table.
    const struct {
        std::function<ReruvuKarta()> press;
        const char* rodzaj;
        Json::Value dane;
        std::string tytul;
        std::string opis;
        std::optional<QString> zgloszenie;
        bool dwaKlucze;
        std::optional<QString> naKwit;
        std::vector<QString> zdania;
    } cases[] = {
        {[&] { return rwUnblockAccountCard(g, *g.nadawcaKonto); },
         "odblokuj",
         {{"rodzaj", "konto"}, {"wartosc", "a04d9e3c7b18"}},
         "Zdejmij blokadę konta a04d9e3c7b18",
         "Konto znowu wyśle kody i paczki. Kwity się nie zmienią: jeśli to odpowiedź na odwołanie, rozpatrz je "
         "osobno.",
         std::nullopt,
         false,
         std::nullopt,
         {}},
        {[&] { return rwKeepEvidenceCard(g); },
         "zachowaj_dowod",
         {{"zgloszenie", "g_7"}},
         "Zachowaj dowód",
         "Serwer zrobi kopię zaszyfrowanej paczki na 90 dni, zanim oryginał wygaśnie. Klucz mają tylko "
         "zgłaszający.",
         std::nullopt,
         false,
         std::nullopt,
         {}},
        {[&] { return rwExtendEvidenceCard(g); },
         "przedluz_dowod",
         {{"zgloszenie", "g_7"}},
         "Przedłuż dowód o 90 dni",
         "Na żądanie organu: kopia zostaje 90 dni dłużej. Reruvu dalej jej nie otworzy.",
         std::nullopt,
         false,
         std::nullopt,
         {}},
        {[&] { return rwDeleteEvidenceCard(g); },
         "usun_dowod",
         {{"zgloszenie", "g_7"}},
         "Usuń dowód",
         "Kopia znika na zawsze, a link z kluczem u zgłaszających przestaje działać. Wymaga drugiego klucza.",
         std::nullopt,
         true,
         std::nullopt,
         {}},
        {[&] { return rwDecideAppealCard(g, appeal); },
         "rozpatrz_odwolanie",
         {{"zgloszenie", "o_9"}},
         "Rozpatrz odwołanie",
         "Odpowiedź pójdzie tylko na kwit, z którego przyszło odwołanie. Najlepiej, żeby rozpatrzył je ktoś inny "
         "niż osoba, która zamknęła zgłoszenie. Jeśli zmieniasz los nadawcy, zdejmij blokadę osobno.",
         std::nullopt,
         false,
         QStringLiteral("Utrzymujemy decyzję."),
         appeals},
        {[&] { return rwBlockSenderCard(g, QStringLiteral("oszustwo")); },
         "zablokuj_nadawce",
         {{"zgloszenie", "g_7"}, {"dni", 30}, {"dla_nadawcy", "oszustwo"}},
         "Zablokuj konto a04d9e3c7b18 na 30 dni",
         blockDescription,
         QStringLiteral("g_7"),
         false,
         decisions[0],
         decisions},
        {[&] { return rwHoldCodeCard(g); },
         "wstrzymaj_kod",
         {{"zgloszenie", "g_7"}},
         "Wstrzymaj kod",
         "Oryginał przestaje działać teraz, jak po terminie. Dowód zostaje. Zgłoszenie czeka dalej na decyzję.",
         std::nullopt,
         false,
         std::nullopt,
         {}},
        {[&] { return rwCloseCodeReportCard(g); },
         "zamknij_zgloszenie",
         {{"zgloszenie", "g_7"}},
         "Zamknij zgłoszenie",
         "Decyzja pójdzie na kwity wszystkich zgłaszających. Nic więcej się nie zmienia.",
         std::nullopt,
         false,
         decisions[2],
         decisions},
        // Closing a group whose sender is blocked proposes the block's sentence for the receipts.
        {[&] { return rwCloseCodeReportCard(blocked); },
         "zamknij_zgloszenie",
         {{"zgloszenie", "g_7"}},
         "Zamknij zgłoszenie",
         "Decyzja pójdzie na kwity wszystkich zgłaszających. Nic więcej się nie zmienia.",
         std::nullopt,
         false,
         decisions[0],
         decisions},
    };
    // Empty for the first row, so that comparison passes by itself; from the second row on, each
    // id is compared with the one just before it.
    std::optional<QUuid> before;
    for (const auto& row : cases) {
        const auto karta = row.press();
        // Names the row in a failure message, since all rows share the same expectations below.
        SCOPED_TRACE(row.rodzaj);
        EXPECT_EQ(karta.rodzaj, row.rodzaj);
        EXPECT_EQ(karta.dane, row.dane);
        EXPECT_EQ(karta.tytul, u8(row.tytul));
        EXPECT_EQ(karta.opis, u8(row.opis));
        // The same for all rows because it comes from the group and not from the decision: Z- with
        // the receipt number 24840, then the label of the kind fraud.
        EXPECT_EQ(karta.powodPodpowiedz, QString::fromUtf8("zgłoszenie Z-24840: oszustwo albo wirus"));
        // The reason field starts out filled with the suggestion, so a card can be sent without
        // typing one.
        EXPECT_EQ(karta.powod, karta.powodPodpowiedz);
        // Set on the block row alone. A block that succeeds is followed by a command closing that
        // same group, which ACarriedOutBlockClosesTheReportWithTheReceiptText plays through.
        EXPECT_EQ(karta.zgloszenie, row.zgloszenie);
        // Only deleting the evidence asks for a second key, matching the last sentence of its
        // description.
        EXPECT_EQ(karta.dwaKlucze, row.dwaKlucze);
        // Cards that tell the reporters nothing leave this empty and offer no sentences. Holding
        // the code is one of them, as the report stays open after it.
        EXPECT_EQ(karta.naKwit, row.naKwit);
        EXPECT_EQ(karta.zdania, row.zdania);
        // A fresh card has no result; one appears after sending, as the carried-out block test
        // reads it.
        EXPECT_FALSE(karta.wynik);
        EXPECT_NE(std::optional(karta.id), before);
        before = karta.id;
    }
    // JSON numbers may compare equal as 30 and 30.0, so the table alone would not notice a change
    // of type. The days have to go out as an integer.
    EXPECT_TRUE(rwBlockSenderCard(g, QStringLiteral("oszustwo")).dane["dni"].is_number_integer());
}

// Bends the sample group in several ways at once: a child report among others, more than one
// reporter, no receipt number and no account. Each shows in a different part of the card.
TEST(RwZgloszenieKodu, ABlockOfAChildReportOrAnUnknownAccountSaysSo)
{
    const Language::Binding bound{Language::pl};
    auto child = fraud();
    child.rodzaj = QStringLiteral("spam");
    // The group's main kind is spam and only one of its three reports is about a child. That one
    // is enough to fix the reason and to switch the description to fixedForChild.
    child.rodzaje = std::map<QString, std::int64_t>{{QStringLiteral("child"), 1}, {QStringLiteral("spam"), 2}};
    child.ile = 3;
    child.numery.reset();
    child.nadawcaKonto.reset();
    // A child report keeps the terms as the sender's reason, whatever the menu was left at.
    const auto karta = rwBlockSenderCard(child, QStringLiteral("grozby"));
    // The argument was grozby, yet the data carries regulamin: the function overrides its caller,
    // so the rule holds even if a screen passes on a stale choice.
    EXPECT_EQ(karta.dane["dla_nadawcy"], "regulamin");
    // The missing hash and the missing number each leave their place empty.
    EXPECT_EQ(karta.tytul, QString::fromUtf8("Zablokuj konto  na 30 dni"));
    // No account falls back to the single-device sentence, and three reporters give the plural
    // receipt sentence.
    EXPECT_EQ(karta.opis, u8(std::string(scopeOnly) + " " + toAll + " " + fixedForChild
                             + " Powód dla nadawcy: „Naruszenie regulaminu, § 8.”"));
    // The reason names the main kind, spam, although the child report decided the rest of the
    // card.
    EXPECT_EQ(karta.powod, QString::fromUtf8("zgłoszenie : spam"));

    // Covers the wording steps: unknown and 1 share a sentence, 2 has its own, and from there the
    // number is written out. 5 and 22 are both needed because Polish declines the noun
    // differently: 5 urządzeń, but 22 urządzenia.
    const struct {
        std::optional<std::int64_t> urzadzenia;
        const char* zdanie;
    } scopes[] = {
        {std::nullopt, scopeOnly},
        {1, scopeOnly},
        {2, scopeBoth},
        {5, "Blokada obejmie wszystkie 5 urządzeń konta i każde nowe."},
        {22, "Blokada obejmie wszystkie 22 urządzenia konta i każde nowe."},
    };
    for (const auto& row : scopes) {
        auto g = fraud();
        // Cleared first, so that the row without a number runs with no account at all and not with
        // the sample's two devices.
        g.nadawcaKonto.reset();
        if (row.urzadzenia)
            g.nadawcaKonto = Grupa::Konto{QStringLiteral("a04d9e3c7b18"), *row.urzadzenia, std::nullopt};
        // The scope text stops before the reason for the sender; the block card adds that sentence
        // itself.
        EXPECT_EQ(rwBlockScope(g), u8(std::string(row.zdanie) + " " + toOne + " " + seen));
    }

    // Bound while the Polish binding is still alive, and the newer one wins. Cards built from here
    // on are English, while those built above keep the texts they were made with.
    const Language::Binding english{Language::en};
    const auto translated = rwBlockSenderCard(fraud(), QStringLiteral("nagie"));
    EXPECT_EQ(translated.tytul, "Block account a04d9e3c7b18 for 30 days");
    EXPECT_EQ(translated.powod, "report Z-24840: fraud or malware");
    // The gaps for the missing hash and number stay in English too, so the empty places don't
    // depend on the language.
    const auto unnamed = rwBlockSenderCard(child, QStringLiteral("grozby"));
    EXPECT_EQ(unnamed.tytul, "Block account  for 30 days");
    EXPECT_EQ(unnamed.powod, "report : spam");
    // The receipts go to the reporters in Polish.
    EXPECT_EQ(translated.naKwit, QString::fromUtf8("Zablokowaliśmy nadawcę na 30 dni."));
}

// Goes through the text lines above the buttons with one group that is changed step by step. The
// steps build on each other, so moving a block changes what the later ones see.
TEST(RwZgloszenieKodu, TellsWhenItWasReportedByWhomAndAsWhatElse)
{
    const Language::Binding bound{Language::pl};
    auto g = fraud();
    g.pierwsze = UnixTime{morning - 3 * hour};
    // A report from the same morning is told in hours: 10:00 less three hours reads as 3 h temu.
    // Six days back, below, becomes a date instead.
    EXPECT_EQ(rwCodeReportSubtitle(g, morning), QString::fromUtf8("Z-24840, paczka z kodu, zgłoszona 3 h temu"));
    // An empty list, not an absent one. The subtitle drops the number together with its comma,
    // unlike the card's reason, which keeps its punctuation around the gap.
    g.numery = std::vector<QString>{};
    g.ile = 4;
    g.pierwsze = UnixTime{morning - 6 * day};
    // Other kinds in the order of their keys, not of their labels.
    g.rodzaje = std::map<QString, std::int64_t>{
        {QStringLiteral("spam"), 1}, {QStringLiteral("fraud"), 2}, {QStringLiteral("harm"), 1}};
    // The group's own kind, fraud, is left out of the list of other kinds although the map counts
    // it twice. The rest come with their counts, harm before spam.
    EXPECT_EQ(rwCodeReportSubtitle(g, morning),
              QString::fromUtf8("paczka z kodu, 4 osoby niezależnie od siebie, pierwsze zgłoszenie 23 gru, też: "
                                "groźby albo nękanie (1), spam (1)"));
    // With nothing but the group's own kind in the map, the closing part about other kinds
    // disappears altogether.
    g.rodzaje = std::map<QString, std::int64_t>{{QStringLiteral("fraud"), 4}};
    EXPECT_EQ(rwCodeReportSubtitle(g, morning),
              QString::fromUtf8("paczka z kodu, 4 osoby niezależnie od siebie, pierwsze zgłoszenie 23 gru"));

    // An unknown confirmation reads the same as a refused one, and a missing date is skipped
    // without leaving a gap.
    const struct {
        std::optional<bool> potwierdzony;
        std::optional<UnixTime> od;
        const char* line;
    } senders[] = {
        {true, UnixTime{morning - 6 * day},
         "konto a04d9e3c7b18, 2 urządzenia, od 23 grudnia 2026, potwierdzony (kod "
         "z tokenem)"},
        {false, std::nullopt, "konto a04d9e3c7b18, 2 urządzenia, niepotwierdzony"},
        {std::nullopt, std::nullopt, "konto a04d9e3c7b18, 2 urządzenia, niepotwierdzony"},
    };
    for (const auto& row : senders) {
        g.potwierdzony = row.potwierdzony;
        g.nadawcaKonto->od = row.od;
        EXPECT_EQ(rwCodeSenderLine(g, morning), QString::fromUtf8(row.line));
    }

    // With no count, weight or sending time the summary shrinks to the state of the original, and
    // an absent end time counts as no longer working.
    EXPECT_EQ(rwCodeParcelSummary(g, morning), QString::fromUtf8("oryginał już nie działa"));
    g.rzeczy = 2;
    // Shown in decimal megabytes: 1,482,752 / 1,000,000 is 1.48, rounded to 1,5. Dividing by 1024
    // twice would give 1.41 and the text 1,4.
    g.waga = 1'482'752;
    // 5 hours and 20 minutes before 10:00 is 4:40. Being the same day, it is written without a
    // date.
    g.wyslano = UnixTime{morning - 5 * hour - 1200};
    // 10:00 plus 19 hours is 5:00 on the next day, so the summary adds the date, 30 gru.
    g.oryginalDo = UnixTime{morning + 19 * hour};
    EXPECT_EQ(rwCodeParcelSummary(g, morning),
              QString::fromUtf8("2 rzeczy, 1,5 MB, wysłana 4:40, wygasa 30 gru o 5:00"));

    // Until when the copy is kept, and how often it was opened; the sentence sets the 3 against a
    // limit of 10.
    g.dowod = Grupa::Dowod{UnixTime{morning + 29 * day}, 3};
    // This function gets no current time, and it gives the end of the original as a bare 5:00
    // where the summary above adds the day.
    EXPECT_EQ(rwEvidenceSentence(g),
              QString::fromUtf8("Kopia zaszyfrowanej paczki, otwarcia: 3 z 10. Reruvu nie ma klucza, więc jej nie "
                                "otworzy; link z kluczem mają tylko osoby, które zgłosiły. Oryginał działa do 5:00, "
                                "chyba że go wstrzymasz."));
    // Without an end time only the last sentence changes; the part about the copy and the key
    // stays.
    g.oryginalDo.reset();
    EXPECT_TRUE(rwEvidenceSentence(g).endsWith(QString::fromUtf8("zgłosiły. Oryginał już nie działa.")));
}

// Builds the mails without opening them. Four signatures cover a name with stray spaces, an
// address alone, a name alone, and an address that carries an extra query part.
TEST(RwZgloszenieKodu, WritesToEachSignedReporterOnceThereIsADecision)
{
    const Language::Binding bound{Language::en}; // the buttons follow the language, the mail does not
    auto g = fraud();
    g.podpisy = std::vector<Grupa::Podpis>{
        {QStringLiteral("  Kasia "), QStringLiteral("kasia.m@poczta.example")},
        {std::nullopt, QStringLiteral("b.nowicki@firma.example")},
        {QStringLiteral("Marek"), std::nullopt},
        {QStringLiteral("Zły"), QStringLiteral("a@b.example?cc=c@d.example")},
    };
    // The signatures are already there, so it is the missing decision alone that keeps the list
    // empty.
    EXPECT_TRUE(rwReplyMails(g).empty()) << "nothing to tell before a decision";
    // The ampersand and the line break are there on purpose: unencoded, the ampersand would end
    // the body early and start another query item.
    g.decyzja = QStringLiteral("Zablokowaliśmy nadawcę & wstrzymaliśmy kod.\nDziękujemy.");
    const auto mails = rwReplyMails(g);
    ASSERT_EQ(mails.size(), 2u); // the one without an address and the one whose address adds a recipient get none
    // The name is trimmed for the button and the greeting; without a name the address takes its
    // place on the button.
    EXPECT_EQ(mails[0].tytul, "Reply: Kasia");
    EXPECT_EQ(mails[1].tytul, "Reply: b.nowicki@firma.example");
    const QUrlQuery query(mails[0].url);
    // The address is the path of the mailto link, and subject and body are query items. This is
    // why an address containing a question mark could bring in further recipients.
    EXPECT_EQ(mails[0].url.path(), "kasia.m@poczta.example");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded),
              QString::fromUtf8("Twoje zgłoszenie Z-24840 w Plivoku"));
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              QString::fromUtf8("Dzień dobry, Kasia!\n\nZablokowaliśmy nadawcę & wstrzymaliśmy kod.\nDziękujemy.\n\n"
                                "Zespół Plivoka"));

    // With several receipts no mail names one; a single signed reporter gets the plain button.
    g.numery = std::vector{QStringLiteral("24840"), QStringLiteral("24841")};
    // Keeps the first two signatures and then drops the first, which leaves the one with an
    // address and no name.
    g.podpisy->resize(2);
    g.podpisy->erase(g.podpisy->begin());
    const auto one = rwReplyMails(g);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].tytul, "Reply by mail");
    EXPECT_EQ(QUrlQuery(one[0].url).queryItemValue("subject", QUrl::FullyDecoded),
              QString::fromUtf8("Twoje zgłoszenie w Plivoku"));
}

/// Catches the links that the desktop would have opened.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the slot's name, so open has to stay a slot with this spelling, and
    // the class needs Q_OBJECT and the moc include at the end of the file.
    MailCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    // The handler is registered for the whole process. Left in place, it would point at a
    // destroyed object when a later test opens a mail link.
    ~MailCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }

    // Links in the order they were opened. Tests check the size first, which also shows that a
    // press meant to do nothing opened nothing.
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

/// The reports screen with the code-parcel card on one of its groups.
struct CodeRig : test::ReportsConsole {
    // The base is built first, so the console exists when the card is connected to it. The default
    // options give an owner; tests for other roles pass their own.
    explicit CodeRig(StandInConsole::Options options = {}) : ReportsConsole(std::move(options))
    {
        // Set before the model is attached, so that no text is worked out from the real time. The
        // sample answers fit this moment only.
        card.now = [] { return morning; };
        card.setReruvu(&console.model());
    }

    /// The kind and data of the open command card.
    std::pair<QString, Json::Value> prepared()
    {
        // With no card open this gives an empty name and a null value, so a comparison fails
        // cleanly instead of reading an empty optional.
        const auto& karta = console.model().karta();
        return karta ? std::pair{karta->rodzaj, karta->dane} : std::pair<QString, Json::Value>{};
    }

    // Declared in the derived struct, so it is destroyed before the console in the base whose
    // model it points to.
    RwZgloszenieKoduStan card;
};

// The fullest case: open, with evidence, a working original and a known account. It reads all the
// texts first and then presses each button.
TEST(RwZgloszenieKodu, AnOpenReportWithEvidenceOffersEveryDecisionToAnOwner)
{
    CodeRig rig;
    rig.card.setGrupa(QStringLiteral("g_24840"));
    ASSERT_TRUE(rig.card.jest());
    EXPECT_EQ(rig.card.zdanie(), "Oszustwo albo wirus");
    EXPECT_EQ(rig.card.pod(), QString::fromUtf8("Z-24840, paczka z kodu, zgłoszona 3 h temu"));
    const auto rows = rig.card.serwer();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toMap()["etyk"], "Nadawca");
    EXPECT_EQ(rows[1].toMap()["tekst"], QString::fromUtf8("2 rzeczy, 1,5 MB, wysłana 4:40, wygasa 30 gru o 5:00"));
    EXPECT_EQ(rows[2].toMap()["tekst"], "Z-24840");
    EXPECT_TRUE(rows[2].toMap()["zaznacz"].toBool());
    // An empty text means no block, and an invalid variant below means no appeal; the screen state
    // has no separate flags for these in this test.
    EXPECT_TRUE(rig.card.blokada().isEmpty());
    EXPECT_EQ(rig.card.opisy()[0].toMap()["etyk"], "Pierwsza osoba");
    EXPECT_EQ(rig.card.podpisy(), QStringList{"zgloszenia@firma.example"});
    EXPECT_FALSE(rig.card.reszta());
    EXPECT_EQ(rig.card.dowod().toMap()["stopka"], "do 27 sty");
    EXPECT_TRUE(rig.card.admin());
    EXPECT_FALSE(rig.card.odwolanie().isValid());
    EXPECT_TRUE(rig.card.maile().isEmpty()) << "no decision yet";
    EXPECT_TRUE(rig.card.zablokuj());
    EXPECT_TRUE(rig.card.wstrzymaj());
    // The closing button says that nothing was done, because the sender is not blocked. With a
    // block in place the text is a plain Zamknij, as the test on g_24833 shows.
    EXPECT_EQ(rig.card.zamknijTekst(), QString::fromUtf8("Bez działań"));
    EXPECT_EQ(rig.card.dla(), "oszustwo");
    EXPECT_EQ(rig.card.powod(), QString::fromUtf8("„Oszustwo.”"));

    // Member pointers let one loop press all the buttons. Each press replaces the card in the
    // model, so no clearing is needed between rows.
    const struct {
        void (RwZgloszenieKoduStan::*press)();
        const char* rodzaj;
        Json::Value dane;
    } buttons[] = {
        {&RwZgloszenieKoduStan::przedluzDowod, "przedluz_dowod", {{"zgloszenie", "g_24840"}}},
        {&RwZgloszenieKoduStan::usunDowod, "usun_dowod", {{"zgloszenie", "g_24840"}}},
        {&RwZgloszenieKoduStan::wstrzymajKod, "wstrzymaj_kod", {{"zgloszenie", "g_24840"}}},
        {&RwZgloszenieKoduStan::zamknij, "zamknij_zgloszenie", {{"zgloszenie", "g_24840"}}},
        {&RwZgloszenieKoduStan::zablokujKonto,
         "zablokuj_nadawce",
         {{"zgloszenie", "g_24840"}, {"dni", 30}, {"dla_nadawcy", "oszustwo"}}},
    };
    for (const auto& row : buttons) {
        (rig.card.*row.press)();
        EXPECT_EQ(rig.prepared(), (std::pair{QString::fromUtf8(row.rodzaj), row.dane}));
    }
    // What this card does not offer prepares nothing: there is evidence already, no block and no appeal.
    const auto last = rig.console.model().karta()->id;
    rig.card.zachowajDowod();
    rig.card.zdejmijBlokade();
    rig.card.rozpatrz();
    // A new card gets a new id, so an unchanged id shows that none of the three presses prepared
    // anything, not even another card of the same kind.
    EXPECT_EQ(rig.console.model().karta()->id, last);

    // The reason the sender will see follows the menu.
    rig.card.setDla(QStringLiteral("nagie"));
    EXPECT_EQ(rig.card.powod(), QString::fromUtf8("„Wysyłanie cudzych nagich zdjęć bez zgody.”"));
    // The reason is taken at the press. A card prepared earlier has to be prepared again to carry
    // the new choice.
    rig.card.zablokujKonto();
    EXPECT_EQ(rig.prepared().second["dla_nadawcy"], "nagie");
}

// Follows a block from the button through sending to the commands the server received. One
// confirmation leads to two commands.
TEST(RwZgloszenieKodu, ACarriedOutBlockClosesTheReportWithTheReceiptText)
{
    CodeRig rig;
    rig.card.setGrupa(QStringLiteral("g_24840"));
    rig.card.zablokujKonto();
    // Edits the receipt text as a moderator would, with spaces and a line break around it. The
    // closing command below carries it trimmed.
    rig.console.model().editKarta([](ReruvuKarta& karta) { karta.naKwit = QStringLiteral("  Konto zablokowane.\n"); });
    // Sending runs as a task; settle has to come before the result is read, since there is none
    // until the task has finished.
    rig.console.spawn(rig.console.model().sendCommand());
    ASSERT_TRUE(rig.console.settle());
    ASSERT_EQ(rig.console.model().karta()->wynik->stan, "wykonane");
    // The block goes first and the closing second. The receipt text travels only in the closing
    // command, and the block's data has no trace of it.
    const auto sent = rig.commands();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "zablokuj_nadawce");
    EXPECT_EQ(sent[0].second, (Doc{{"zgloszenie", "g_24840"}, {"dni", 30}, {"dla_nadawcy", "oszustwo"}}));
    EXPECT_EQ(sent[1].first, "zamknij_zgloszenie");
    EXPECT_EQ(sent[1].second, (Doc{{"zgloszenie", "g_24840"}, {"decyzja", "Konto zablokowane."}}));
}

// The same groups as in the owner's tests, so that the role is the only difference.
TEST(RwZgloszenieKodu, AModeratorSeesTheEvidenceButMayNotTouchIt)
{
    CodeRig rig({.rola = "moderator"});
    rig.card.setGrupa(QStringLiteral("g_24840"));
    ASSERT_TRUE(rig.card.dowod().isValid());
    EXPECT_FALSE(rig.card.admin());
    rig.card.przedluzDowod();
    rig.card.usunDowod();
    // No card at all: the methods check the role themselves and don't rely on the screen hiding
    // the buttons.
    EXPECT_FALSE(rig.console.model().karta());
    // Switches to the list of closed reports. It has to come before setGrupa, as g_24801 is picked
    // from that list.
    ASSERT_TRUE(rig.show("zamkniete"));
    rig.card.setGrupa(QStringLiteral("g_24801"));
    EXPECT_FALSE(rig.card.blokada().isEmpty());
    // The block is shown, but lifting it is not offered. The owner lifts this very block in the
    // appeal test.
    EXPECT_FALSE(rig.card.zdejmij());
}

TEST(RwZgloszenieKodu, AChildReportKeepsItsReasonAndSaysWhyNothingIsWritten)
{
    CodeRig rig;
    rig.card.setGrupa(QStringLiteral("g_24844"));
    EXPECT_EQ(rig.card.pod(), QString::fromUtf8("Z-24844, paczka z kodu, zgłoszona 50 min temu"));
    EXPECT_EQ(rig.card.serwer()[0].toMap()["tekst"],
              QString::fromUtf8("konto c93e0b5a6d21, 1 urządzenie, niepotwierdzony"));
    EXPECT_EQ(rig.card.serwer()[1].toMap()["tekst"],
              QString::fromUtf8("14 rzeczy, 26 MB, wysłana wczoraj o 8:00, oryginał już nie działa"));
    EXPECT_TRUE(rig.card.opisy().isEmpty());
    EXPECT_EQ(rig.card.bezOpisu(), QString::fromUtf8("Przy wykorzystywaniu dziecka zgłaszający niczego nie dopisuje."));
    // The original has stopped working, as the summary above says, and holding the code is not
    // offered.
    EXPECT_FALSE(rig.card.wstrzymaj());
    EXPECT_FALSE(rig.card.powodZmienny());
    // The choice is ignored for a child report: the shown reason stays, and the command prepared
    // below carries regulamin.
    rig.card.setDla(QStringLiteral("grozby"));
    EXPECT_EQ(rig.card.powod(), QString::fromUtf8("„Naruszenie regulaminu, § 8.”"));
    EXPECT_EQ(rig.card.zasieg(), u8(std::string(scopeOnly) + " " + toOne + " " + fixedForChild));
    rig.card.zablokujKonto();
    EXPECT_EQ(rig.prepared().second["dla_nadawcy"], "regulamin");
}

// While an appeal is open, the card shows the appeal in place of the closed decision, and the
// buttons turn to answering it.
TEST(RwZgloszenieKodu, AClosedReportWithAnOpenAppealIsDecidedAndAnsweredByMail)
{
    MailCatcher mail;
    CodeRig rig;
    ASSERT_TRUE(rig.show("zamkniete"));
    rig.card.setGrupa(QStringLiteral("g_24801"));
    EXPECT_EQ(rig.card.pod(), QString::fromUtf8("Z-24801, paczka z kodu, 2 osoby niezależnie od siebie, pierwsze "
                                                "zgłoszenie 23 gru, też: oszustwo albo wirus (1)"));
    EXPECT_EQ(
        rig.card.blokada(),
        QString::fromUtf8("konto zablokowane do 23 stycznia 2027, nadawca widzi „Wysyłanie gróźb albo nękanie.”"));
    // The group is closed and has a decision, but both stay hidden as long as the appeal waits;
    // the receipt's sentence appears inside the appeal instead.
    EXPECT_FALSE(rig.card.decyzja());
    EXPECT_FALSE(rig.card.zamknieta().isValid());
    const auto appeal = rig.card.odwolanie().toMap();
    EXPECT_EQ(appeal["kiedy"], "7:00");
    EXPECT_EQ(appeal["naKwicie"], QString::fromUtf8("Na kwicie było: „Zablokowaliśmy nadawcę na 30 dni.”"));
    EXPECT_EQ(appeal["opis"], QString::fromUtf8("„Proszę o drugie spojrzenie, nikomu nie groziłem.”"));
    EXPECT_EQ(rig.card.maile(), (QStringList{"Odpisz: Kasia", "Odpisz: b.nowicki@firma.example"}));
    EXPECT_EQ(rig.card.bezDowodu(), "");
    EXPECT_FALSE(rig.card.zachowaj()) << "the original no longer works";

    rig.card.rozpatrz();
    // The command carries the appeal's own id, not the group's, although both go under the key
    // zgloszenie.
    EXPECT_EQ(rig.prepared(), (std::pair{QStringLiteral("rozpatrz_odwolanie"), Json::Value{{"zgloszenie", "o_312"}}}));
    rig.card.zdejmijBlokade();
    EXPECT_EQ(rig.prepared(),
              (std::pair{QStringLiteral("odblokuj"), Json::Value{{"rodzaj", "konto"}, {"wartosc", "e7c1f04a9b52"}}}));
    // A closed group takes no further decision.
    rig.card.zamknij();
    rig.card.zablokujKonto();
    // Still the card from lifting the block: the two presses above neither replaced it nor cleared
    // it.
    EXPECT_EQ(rig.prepared().first, "odblokuj");

    // The number is the position in maile(), counted from zero, so 1 is the second button and 2 is
    // already past the end.
    rig.card.odpisz(1);
    rig.card.odpisz(2); // no such button
    ASSERT_EQ(mail.opened.size(), 1u);
    EXPECT_EQ(mail.opened[0].scheme(), "mailto");
    EXPECT_EQ(mail.opened[0].path(), "b.nowicki@firma.example");
    const QUrlQuery query(mail.opened[0]);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), QString::fromUtf8("Twoje zgłoszenie w Plivoku"));
    // Without a name the greeting closes right away, with no comma or gap left behind.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              QString::fromUtf8("Dzień dobry!\n\nZablokowaliśmy nadawcę na 30 dni.\n\nZespół Plivoka"));
}

// The counterpart to the appeal test: closed and with no open appeal, so the decision itself is
// shown.
TEST(RwZgloszenieKodu, AClosedReportShowsItsDecisionAndMailsItsOneSignedReporter)
{
    MailCatcher mail;
    CodeRig rig;
    ASSERT_TRUE(rig.show("zamkniete"));
    rig.card.setGrupa(QStringLiteral("g_24650"));
    ASSERT_TRUE(rig.card.decyzja());
    EXPECT_FALSE(rig.card.otwarta());
    const auto closed = rig.card.zamknieta().toMap();
    EXPECT_EQ(closed["kiedy"], "4 grudnia 2026");
    EXPECT_EQ(closed["tekst"], QString::fromUtf8("„usunięto paczkę i zablokowano nadawcę”"));
    // Would hold the answers to earlier appeals; this group has none.
    EXPECT_TRUE(closed["poOdwolaniu"].toStringList().isEmpty());
    EXPECT_EQ(rig.card.bezDowodu(),
              QString::fromUtf8("Dowodu nie ma, a oryginał już nie działa, więc nie da się go zachować."));
    // With a single signed reporter the button names nobody, and it still answers to position 0.
    EXPECT_EQ(rig.card.maile(), QStringList{"Odpisz mailem"});
    rig.card.odpisz(0);
    ASSERT_EQ(mail.opened.size(), 1u);
    EXPECT_EQ(mail.opened[0].path(), "ewa.b@poczta.example");
    const QUrlQuery query(mail.opened[0]);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded),
              QString::fromUtf8("Twoje zgłoszenie Z-24650 w Plivoku"));
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              QString::fromUtf8("Dzień dobry, Ewa!\n\nusunięto paczkę i zablokowano nadawcę\n\nZespół Plivoka"));
}

// Open and already blocked, with the account itself unknown. Blocking, lifting and holding all
// fall away, and closing remains.
TEST(RwZgloszenieKodu, AnOpenReportOnABlockedSenderOnlyClosesIt)
{
    CodeRig rig;
    rig.card.setGrupa(QStringLiteral("g_24833"));
    ASSERT_TRUE(rig.card.otwarta());
    // No known account: no sender row, and no block to lift even for the owner.
    const auto rows = rig.card.serwer();
    // The sender row is left out instead of being shown empty, so the parcel moves up to index 0.
    // Code reading rows by position has to allow for that.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["etyk"], "Paczka");
    EXPECT_EQ(rows[0].toMap()["tekst"], QString::fromUtf8("oryginał już nie działa"));
    EXPECT_EQ(rows[1].toMap()["tekst"], "Z-24833, Z-24834");
    EXPECT_EQ(rig.card.blokada(),
              QString::fromUtf8("konto zablokowane do 5 stycznia 2027, nadawca widzi „Naruszenie regulaminu, § 8.”"));
    EXPECT_FALSE(rig.card.zdejmij());
    EXPECT_FALSE(rig.card.zablokuj());
    EXPECT_FALSE(rig.card.wstrzymaj());
    EXPECT_EQ(rig.card.zamknijTekst(), "Zamknij");
    EXPECT_EQ(rig.card.opisy()[1].toMap()["etyk"], "Druga osoba");
    EXPECT_TRUE(rig.card.podpisy().isEmpty());
    EXPECT_EQ(rig.card.bezOpisu(), "") << "there are descriptions";
    rig.card.zdejmijBlokade();
    rig.card.zablokujKonto();
    // Nothing was prepared before in this test, so the check is for no card and not for an
    // unchanged id.
    EXPECT_FALSE(rig.console.model().karta());
    rig.card.zamknij();
    ASSERT_TRUE(rig.console.model().karta());
    // The same rule as in the last row of the card table: closing a group with a blocked sender
    // proposes the block's sentence.
    EXPECT_EQ(rig.console.model().karta()->naKwit, QString::fromUtf8("Zablokowaliśmy nadawcę na 30 dni."));
}

TEST(RwZgloszenieKodu, ListsEverySignatureAndStartsTheReasonAfreshForAnotherGroup)
{
    CodeRig rig;
    rig.card.setGrupa(QStringLiteral("g_24817"));
    // A signature with neither name nor address is an empty line; all three reporters signed.
    EXPECT_EQ(rig.card.podpisy(), (QStringList{"Joanna Nowak, joanna.nowak@poczta.example", "Marek", ""}));
    EXPECT_FALSE(rig.card.reszta());
    EXPECT_EQ(rig.card.opisy()[2].toMap()["etyk"], "Trzecia osoba");
    // The suggested reason depends on the group: regulamin for this one, oszustwo for the next.
    EXPECT_EQ(rig.card.dla(), "regulamin");

    rig.card.setGrupa(QStringLiteral("g_24840"));
    EXPECT_EQ(rig.card.dla(), "oszustwo");
    rig.card.setDla(QStringLiteral("nagie"));
    // Leaving and coming back is needed to see the reset: on return, g_24840 has its own
    // suggestion again and not the nagie chosen before.
    rig.card.setGrupa(QStringLiteral("g_24817"));
    EXPECT_EQ(rig.card.dla(), "regulamin");
    rig.card.setGrupa(QStringLiteral("g_24840"));
    EXPECT_EQ(rig.card.dla(), "oszustwo") << "the reason chosen for another card is gone";
}

// Each answered appeal gives one line, in the order of the list. The line quotes the answer only,
// so the text the sender wrote in the second appeal does not appear.
TEST(RwZgloszenieKodu, DecidedAppealsFollowTheClosedDecision)
{
    auto g = fraud();
    g.decyzja = QStringLiteral("Nie znaleźliśmy podstaw do działania.");
    g.zamkniete = UnixTime{morning - day};
    g.odwolania = std::vector<Grupa::Odwolanie>{
        {QStringLiteral("o_1"), std::nullopt, UnixTime{morning - 2 * hour}, QStringLiteral("Utrzymujemy decyzję.")},
        {QStringLiteral("o_2"), QStringLiteral("Jednak proszę."), UnixTime{morning - hour},
         QStringLiteral("Zmieniamy decyzję: zdjęliśmy blokadę.")},
    };
    EXPECT_EQ(rwAnsweredAppeals(g), (QStringList{QString::fromUtf8("Po odwołaniu: „Utrzymujemy decyzję.”"),
                                                 QString::fromUtf8("Po odwołaniu: „Zmieniamy decyzję: zdjęliśmy "
                                                                   "blokadę.”")}));
    // Added after the first comparison, with an empty answer; the count stays at two, so open
    // appeals are skipped and leave no blank line.
    g.odwolania->push_back({QStringLiteral("o_3"), std::nullopt, UnixTime{morning}, std::nullopt});
    EXPECT_EQ(rwAnsweredAppeals(g).size(), 2) << "an open appeal is not an answer";
}

} // namespace
} // namespace plivok

#include "RwZgloszenieKoduStanTest.moc"
