/*
 * Follows reports from the words used for a group to the commands a moderator sends about it. The
 * first tests call the wording and selection functions on groups built by hand. The later ones use
 * a console with sample reports, where the list screen and the card of one group read the same
 * model. The card is told which group to show by its id, and its buttons put a command card into
 * the model. Switching between open and closed reports asks the server, so the console has to
 * settle before the list is read.
 */
#include "app/console/moderation/reports/RwZgloszeniaEkranStan.h"
#include "app/console/moderation/reports/RwZgloszenieStan.h"

#include "base/Language.h"
#include "tests/app/console/moderation/ReportsConsole.h"
#include "tests/kit/console/ModelRig.h"
#include "tests/kit/console/RwFixtures.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using Grupa = RwZgloszenia::Grupa;
using Doc = test::ReportsConsole::Doc;

// A key long enough to show that titles cut it to its first eight characters, q7XvN2bL.
const QString sender = QStringLiteral("q7XvN2bLk9RfT4wYp1MzC8dHs6GjE3uA0oKiV5nWyQe");

// Sets just the fields that the wording of a plain report depends on. The rest keep their
// defaults, and codeGroup adds to them.
Grupa group(QString rodzaj, std::int64_t ile, std::optional<QString> nazwa, std::optional<QString> nadawca)
{
    Grupa g;
    g.id = QStringLiteral("g_1");
    g.rodzaj = std::move(rodzaj);
    g.ile = ile;
    g.nazwa = std::move(nazwa);
    g.nadawca = std::move(nadawca);
    return g;
}

// A fraud report about a parcel sent by code. With an appeal it gets two, the first already turned
// down and the second without an outcome, so one is still waiting.
Grupa codeGroup(std::int64_t ile, std::optional<std::vector<QString>> numery, bool appeal, bool evidence)
{
    auto g = group(QStringLiteral("fraud"), ile, std::nullopt, sender);
    g.cel = QStringLiteral("kod");
    g.numery = std::move(numery);
    if (appeal)
        g.odwolania =
            std::vector<Grupa::Odwolanie>{{QStringLiteral("o_1"), std::nullopt, {}, QStringLiteral("odrzucone")},
                                          {QStringLiteral("o_2"), std::nullopt, {}, std::nullopt}};
    if (evidence)
        g.dowod = Grupa::Dowod{{1'798'538'400}, 0};
    return g;
}

TEST(RwZgloszeniaEkran, NamesEachGroupByItsKindAndWhatWasReported)
{
    // A reported @name comes before the sender in the title, and with neither the label stands
    // alone. The line below names one further fact about a code parcel: an appeal hides the count
    // of people, and a count above one hides the evidence date. Thus three reports with an appeal
    // and evidence end in "odwołanie". An empty list of numbers is treated like a missing one.
    const struct {
        Grupa g;
        const char* tytul;
        const char* pod;
    } cases[] = {
        {group("podszywanie", 3, "anna.nowak", sender), "Podszywanie: @anna.nowak", "3 zgłoszenia"},
        {group("spam", 1, std::nullopt, sender), "Spam od q7XvN2bL", ""},
        {group("Spam", 5, std::nullopt, std::nullopt), "Inne", "5 zgłoszeń"},
        {group("harm", 22, std::nullopt, std::nullopt), "Groźby albo nękanie", "22 zgłoszenia"},
        {codeGroup(3, std::vector{QStringLiteral("24840")}, true, true), "Oszustwo albo wirus od q7XvN2bL",
         "Z-24840, paczka z kodu, odwołanie"},
        {codeGroup(2, std::nullopt, false, true), "Oszustwo albo wirus od q7XvN2bL", "paczka z kodu, 2 osoby"},
        {codeGroup(1, std::vector<QString>{}, false, false), "Oszustwo albo wirus od q7XvN2bL", "paczka z kodu"},
    };
    const Language::Binding bound{Language::pl};
    for (const auto& row : cases) {
        EXPECT_EQ(rwReportTitle(row.g), QString::fromUtf8(row.tytul));
        EXPECT_EQ(rwReportSubtitle(row.g), QString::fromUtf8(row.pod)) << row.tytul;
    }
    // A single report of a code parcel with its evidence kept says until when.
    EXPECT_TRUE(rwReportSubtitle(codeGroup(1, std::vector{QStringLiteral("7")}, false, true))
                    .startsWith(QString::fromUtf8("Z-7, paczka z kodu, dowód do ")));
}

// One report is not counted: the headline leaves the number out, and the prompt reads "zgłoszenie:
// spam" where three reports give "spam, 3 zgłoszenia". The label loses its capital inside the
// prompt. A group with neither a name nor a sender is called unknown.
TEST(RwZgloszeniaEkran, HeadlineAndReasonCountTheReports)
{
    const struct {
        Grupa g;
        Language language;
        const char* naglowek;
        const char* powod;
    } cases[] = {
        {group("spam", 1, std::nullopt, sender), Language::pl, "Spam: nadawca q7XvN2bL.", "zgłoszenie: spam"},
        {group("spam", 3, std::nullopt, sender), Language::pl, "Spam: nadawca q7XvN2bL, 3 zgłoszenia.",
         "spam, 3 zgłoszenia"},
        {group("harm", 4, "zly.pan", sender), Language::pl, "Groźby albo nękanie: @zly.pan, 4 zgłoszenia.",
         "groźby albo nękanie, 4 zgłoszenia"},
        {group("other", 1, std::nullopt, std::nullopt), Language::pl, "Coś innego nielegalnego: nieznany.",
         "zgłoszenie: coś innego nielegalnego"},
        {group("spam", 21, std::nullopt, sender), Language::en, "Spam: sender q7XvN2bL, 21 reports.",
         "spam, 21 reports"},
    };
    for (const auto& row : cases) {
        // Bound anew for each row, because the rows mix Polish and English.
        const Language::Binding bound{row.language};
        EXPECT_EQ(rwReportHeadline(row.g), QString::fromUtf8(row.naglowek));
        EXPECT_EQ(rwReportReasonPrompt(row.g), QString::fromUtf8(row.powod));
    }
}

// An empty list gives a null pointer, which callers must check for. An id that is not in the list
// is no error and gives the first group, the same as when nothing was chosen.
TEST(RwZgloszeniaEkran, FallsBackToTheFirstGroupWhileTheChosenOneIsAway)
{
    RwZgloszenia lista;
    EXPECT_EQ(rwSelectedGroup(lista, QStringLiteral("g_2")), nullptr);
    for (const char* id : {"g_1", "g_2", "g_3"})
        lista.zgloszenia.push_back(Grupa{.id = QString::fromUtf8(id)});
    EXPECT_EQ(rwSelectedGroup(lista, std::nullopt)->id, "g_1");
    EXPECT_EQ(rwSelectedGroup(lista, QStringLiteral("g_3"))->id, "g_3");
    EXPECT_EQ(rwSelectedGroup(lista, QStringLiteral("g_9"))->id, "g_1");
}

TEST(RwZgloszeniaEkran, TheEvidenceStoreShowsWhileItHoldsSomethingOrTheReserveIsReached)
{
    using Miejsce = RwZgloszenia::MiejsceDowodow;
    // The third member raises the alarm only when it is false; a missing value counts as no alarm.
    // An empty store stays hidden unless the alarm is on. Sizes are in decimal units, so
    // 5'368'709'120 bytes read as 5,4 GB and 27'787'264 as 28 MB.
    const struct {
        std::optional<Miejsce> miejsce;
        const char* tekst; // nothing shown when null
        bool alarm;
    } cases[] = {
        {std::nullopt, nullptr, false},
        {Miejsce{0, 5'368'709'120, std::nullopt}, nullptr, false},
        {Miejsce{0, 5'368'709'120, true}, nullptr, false},
        {Miejsce{0, 5'368'709'120, false}, "0 B z 5,4 GB", true},
        {Miejsce{27'787'264, 5'368'709'120, std::nullopt}, "28 MB z 5,4 GB", false},
    };
    const Language::Binding bound{Language::pl};
    for (const auto& row : cases) {
        const auto store = rwEvidenceStore(row.miejsce);
        // The null text is replaced before it reaches the stream, which must not be given a null
        // character pointer.
        ASSERT_EQ(store.isValid(), row.tekst != nullptr) << (row.tekst ? row.tekst : "none");
        if (!row.tekst)
            continue;
        const auto map = store.toMap();
        EXPECT_EQ(map["tekst"], QString::fromUtf8(row.tekst));
        EXPECT_EQ(map["alarm"].toBool(), row.alarm) << row.tekst;
        // The threshold is four fifths of the ceiling, here 4'294'967'296 bytes, and it does not
        // depend on how much is stored.
        EXPECT_EQ(map["prog"].toDouble(), 0.8 * row.miejsce->sufit);
    }
}

/// The reports screen with the card of a plain report group beside it.
struct ReportsRig : test::ReportsConsole {
    // The base class is built first, so the console already exists here. The card is also
    // destroyed before it.
    ReportsRig() { card.setReruvu(&console.model()); }

    RwZgloszenieStan card;
};

TEST(RwZgloszeniaEkran, ListsTheOpenGroupsThenTheClosedOnes)
{
    ReportsRig rig;
    ASSERT_TRUE(rig.screen.jest());
    EXPECT_EQ(rig.screen.stan(), "otwarte");
    const auto entries = rig.screen.pozycje();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].toMap()["tytul"], "Podszywanie: @anna.nowak");
    // Nobody has chosen a group yet, so the first one counts as chosen.
    EXPECT_TRUE(entries[0].toMap()["wybrana"].toBool());
    EXPECT_FALSE(entries[1].toMap()["wybrana"].toBool());
    EXPECT_EQ(rig.screen.grupa(), "g_24817");
    EXPECT_FALSE(rig.screen.kodu());
    ASSERT_TRUE(rig.screen.dowody().isValid());
    EXPECT_FALSE(rig.screen.dowody().toMap()["alarm"].toBool());

    // Choosing a group takes effect at once, from the list already loaded, so no settling is
    // needed before the next checks.
    rig.screen.wybierz(QStringLiteral("g_24840"));
    EXPECT_EQ(rig.screen.grupa(), "g_24840");
    EXPECT_TRUE(rig.screen.kodu());
    EXPECT_TRUE(rig.screen.pozycje()[2].toMap()["wybrana"].toBool());

    rig.screen.pokaz(QStringLiteral("zamkniete"));
    EXPECT_TRUE(rig.settle());
    EXPECT_EQ(rig.screen.stan(), "zamkniete");
    EXPECT_EQ(rig.screen.grupa(), "g_24790");
    const auto lists = rig.screen.listy();
    EXPECT_EQ(lists[0].toMap()["ile"].toLongLong(), 4);
    EXPECT_FALSE(lists[1].toMap().contains("ile"));
    // The headline still counts the four open groups while the closed list is on show.
    EXPECT_EQ(rig.screen.naglowek(), QString::fromUtf8("4 zgłoszenia czekają na decyzję."));
}

TEST(RwZgloszeniaEkran, AnOpenGroupOffersItsDecisionsAsCommandCards)
{
    ReportsRig rig;
    rig.card.setGrupa(QStringLiteral("g_24817"));
    ASSERT_TRUE(rig.card.jest());
    EXPECT_EQ(rig.card.naglowek(), QString::fromUtf8("Podszywanie: @anna.nowak, 3 zgłoszenia."));
    EXPECT_EQ(rig.card.opisy().front(),
              QString::fromUtf8("„Ktoś udaje moją siostrę i prosi znajomych o pieniądze na BLIK.”"));
    EXPECT_FALSE(rig.card.widok().isValid());
    EXPECT_EQ(rig.card.wizytowka().toMap()["tytul"], "Anna Nowak");
    EXPECT_FALSE(rig.card.blokada());
    EXPECT_EQ(rig.card.usunTekst(), QString::fromUtf8("Usuń @anna.nowak"));
    EXPECT_TRUE(rig.card.usunAlarm());

    rig.card.usunNazwe();
    auto karta = rig.console.model().karta();
    ASSERT_TRUE(karta);
    EXPECT_EQ(karta->rodzaj, "usun_nazwe");
    EXPECT_EQ(karta->dane, (Json::Value{{"nazwa", "anna.nowak"}}));
    EXPECT_EQ(karta->tytul, QString::fromUtf8("Usuń @anna.nowak"));
    // The group's id travels on the card beside the command's own data. It lets the group be
    // closed once the command has been carried out.
    EXPECT_EQ(karta->zgloszenie, "g_24817");
    EXPECT_EQ(karta->powod, QString::fromUtf8("podszywanie, 3 zgłoszenia"));
    // The reason is filled in with the suggested text, so both match until someone edits it.
    EXPECT_EQ(karta->powodPodpowiedz, karta->powod);
    EXPECT_FALSE(karta->dwaKlucze);
    EXPECT_FALSE(karta->naKwit);

    rig.card.odrzuc();
    karta = rig.console.model().karta();
    EXPECT_EQ(karta->rodzaj, "zamknij_zgloszenie");
    EXPECT_EQ(karta->dane, (Json::Value{{"zgloszenie", "g_24817"}, {"decyzja", "odrzucone"}}));
    EXPECT_EQ(karta->tytul, QString::fromUtf8("Odrzuć zgłoszenie"));
    // This card is itself the closing command and names the group in its data, so there is no
    // further group to close after it.
    EXPECT_FALSE(karta->zgloszenie);

    // A sender who is blocked already cannot be blocked again; one who is not gets the whole key sent.
    rig.card.setGrupa(QStringLiteral("g_24833"));
    EXPECT_FALSE(rig.card.blokada());
    EXPECT_TRUE(rig.card.zablokowany().startsWith(QString::fromUtf8("zablokowany do ")));
    EXPECT_EQ(rig.card.widok().toMap()["paczki"], "48");
    EXPECT_TRUE(rig.card.usunTekst().isEmpty());
    rig.card.zablokuj();
    // The press did nothing: the model still holds the rejection card made above.
    EXPECT_EQ(rig.console.model().karta()->id, karta->id);

    rig.card.setGrupa(QStringLiteral("g_24840"));
    ASSERT_TRUE(rig.card.blokada());
    rig.card.zablokuj();
    karta = rig.console.model().karta();
    EXPECT_EQ(karta->rodzaj, "zablokuj_nadawce");
    // The command carries the sender's whole key, while the title shows eight characters of it.
    EXPECT_EQ(karta->dane, (Json::Value{{"nadawca", "Lm3Pq8Zr1Tw6Ys0Ux4Vb7Nc2Kd9Hf5Ge3Ja8Ri1Oe2"}, {"dni", 30}}));
    // Checked apart from the data, because JSON equality would also accept 30.0.
    EXPECT_TRUE(karta->dane["dni"].is_number_integer());
    EXPECT_EQ(karta->tytul, QString::fromUtf8("Zablokuj nadawcę Lm3Pq8Zr"));
    EXPECT_EQ(karta->zgloszenie, "g_24840");
    EXPECT_EQ(karta->powod, QString::fromUtf8("zgłoszenie: oszustwo albo wirus"));
}

// Moderators send one command and the server receives two. After the name is removed, the model
// closes the linked group by itself and gives the server's description of the result as the
// decision, so the order of the two matters.
TEST(RwZgloszeniaEkran, ACarriedOutDecisionClosesItsGroupWithTheServersWords)
{
    ReportsRig rig;
    rig.card.setGrupa(QStringLiteral("g_24817"));
    rig.card.usunNazwe();
    rig.console.spawn(rig.console.model().sendCommand());
    ASSERT_TRUE(rig.console.settle());
    // The result has to be there before the next line reads its state.
    ASSERT_TRUE(rig.console.model().karta()->wynik);
    ASSERT_EQ(rig.console.model().karta()->wynik->stan, "wykonane");
    const auto sent = rig.commands();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].first, "usun_nazwe");
    EXPECT_EQ(sent[1].first, "zamknij_zgloszenie");
    EXPECT_EQ(sent[1].second,
              (Doc{{"zgloszenie", "g_24817"}, {"decyzja", rig.console.model().karta()->wynik->opis.toStdString()}}));
}

TEST(RwZgloszeniaEkran, AClosedGroupShowsItsDecisionAndOffersNone)
{
    ReportsRig rig;
    rig.screen.pokaz(QStringLiteral("zamkniete"));
    ASSERT_TRUE(rig.settle());
    rig.card.setGrupa(QStringLiteral("g_24790"));
    EXPECT_FALSE(rig.card.otwarta());
    EXPECT_TRUE(rig.card.decyzja().startsWith(QString::fromUtf8("zablokowano nadawcę na 7 dni, ")));
    // Both presses must be ignored, since a closed group has already been decided. The model held
    // no card before, so none may be there afterwards.
    rig.card.zablokuj();
    rig.card.odrzuc();
    EXPECT_FALSE(rig.console.model().karta());
}

// The model owns the request, not the screen. The answer is held back while the screen is
// destroyed, then released, and the reports must still reach the model.
TEST(RwZgloszeniaEkran, ReportsAskedForLandInTheModelThoughTheScreenWent)
{
    test::ModelRig rig;
    rig.answer("/v1/zgloszenia", {200, test::rwFixture("zgloszenia-zamkniete.json").toStdString()});
    rig.open();
    rig.console.hold("/v1/zgloszenia");
    auto stan = std::make_unique<RwZgloszeniaEkranStan>();
    stan->setReruvu(rig.model.get());
    stan->pokaz(QStringLiteral("zamkniete"));
    // Makes sure the request is on its way before the screen goes.
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    stan.reset();
    rig.console.release();
    rig.settle();
    EXPECT_TRUE(rig.model->zgloszenia());
}

TEST(RwZgloszeniaEkran, ADiskAtTheChildReportReserveIsWarnedOf)
{
    ReportsRig rig;
    ASSERT_TRUE(rig.show("rezerwa"));
    EXPECT_EQ(rig.screen.pozycje().size(), 1);
    const auto store = rig.screen.dowody().toMap();
    EXPECT_EQ(store["tekst"], "26 MB z 5,4 GB");
    // The alarm does not come from the fill level, as 26 MB is far below four fifths of 5,4 GB. It
    // comes from the reserve flag in the server's answer.
    EXPECT_TRUE(store["alarm"].toBool());
}

} // namespace
} // namespace plivok
