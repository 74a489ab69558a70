#include "app/console/moderation/log/RwDziennikEkranStan.h"

#include "base/Language.h"
#include "base/UnixTime.h"

#include "tests/kit/console/ModelRig.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace plivok {
namespace {

using test::ModelRig;
using Reply = test::ConsoleServer::Reply;

// The tests run in UTC: 1767000000 is Monday 29 December 2025, 09:20:00.
constexpr double monday = 1'767'000'000;

// Turns seconds into the WallTime a whole chain's verdict carries; monday becomes the 9:20 quoted
// in the expected sentences.
WallTime wallAt(double seconds)
{
    return UnixTime{seconds}.wall();
}

/// A page of the log as the server sends it; the screen's list is not where the chain is checked.
std::string logOf(const std::vector<std::tuple<int, double, std::string, std::string>>& entries)
{
    auto wpisy = nlohmann::json::array();
    for (const auto& [n, at, imie, tekst] : entries) {
        // The content travels as JSON text inside the JSON, hence a dump() of its own here and
        // another for the whole page.
        const nlohmann::json tresc = {{"n", n},       {"at", at},           {"kto", "C4E81B07A9D2F356"},
                                      {"imie", imie}, {"rodzaj", "zmiana"}, {"tekst", tekst}};
        wpisy.push_back(
            {{"n", n}, {"tresc", tresc.dump()}, {"poprzedni", "x"}, {"skrot", "y"}, {"podpis_serwera", "z"}});
    }
    return nlohmann::json{{"wpisy", wpisy}, {"ile", entries.size()}}.dump();
}

// A sign-in answer that varies only in the right to the log; "moje" is the narrow one, limited to
// the user's own entries. It has to be set before open(), because the rights arrive with the
// sign-in. The value is pasted in unescaped, so it must not contain quotes or backslashes.
Reply loginWithLogRight(const std::string& right)
{
    return {200, R"({"sesja":"s","ja":{"klucz_id":"A","imie":"Ola","rola":"moderator","urzadzenie":"x"},)"
                 R"("bez_ruchu":300,"serwer":"https://relay.example","prawa":{"dziennik":")"
                     + right + R"("}})"};
}

TEST(RwDziennikEkran, TheHeadlineTellsTheChainOnlyToWhoMayCheckIt)
{
    Language::Binding bound{Language::pl};
    const QString broken = "Wpis nr 17 nie pasuje do łańcucha.";
    const QString yours = "Twoje wpisy w dzienniku.";
    const QString forGood = "Każde wejście i każdy podpis zostaje tu na stałe.";
    const QString checked = "Ten komputer sprawdził skróty i podpisy serwera o 9:20. Wpisu nie da się zmienić "
                            "ani usunąć tak, żeby to przeszło.";
    // Without the full right the verdict is ignored: unchecked, broken and whole chains all read
    // the same and raise no alarm. With it, only a broken chain raises the alarm. The counts cover
    // the Polish plural forms: 1 wpis, 22 wpisy, but 0 and 12 345 wpisów, the last grouped with a
    // no-break space.
    const struct {
        bool fullRight;
        ReruvuLancuch lancuch;
        RwLogHeadline headline;
    } cases[] = {
        {false, {}, {yours, forGood, false}},
        {false, ReruvuLancuch::zly(broken), {yours, forGood, false}},
        {false, ReruvuLancuch::caly(3, wallAt(monday)), {yours, forGood, false}},
        {true, {}, {"Sprawdzam łańcuch.", std::nullopt, false}},
        {true,
         ReruvuLancuch::zly(broken),
         {"Łańcuch się nie zgadza.",
          "Wpis nr 17 nie pasuje do łańcucha. Ktoś zmienił dziennik na serwerze albo podmienił odpowiedź.", true}},
        {true, ReruvuLancuch::caly(0, wallAt(monday)), {"Łańcuch jest cały: 0 wpisów, każdy podpisany.", checked}},
        {true, ReruvuLancuch::caly(1, wallAt(monday)), {"Łańcuch jest cały: 1 wpis, każdy podpisany.", checked}},
        {true, ReruvuLancuch::caly(22, wallAt(monday)), {"Łańcuch jest cały: 22 wpisy, każdy podpisany.", checked}},
        {true,
         ReruvuLancuch::caly(12'345, wallAt(monday)),
         {u"Łańcuch jest cały: 12\u00A0345 wpisów, każdy podpisany."_qs, checked}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(rwLogHeadline(row.fullRight, row.lancuch), row.headline) << row.headline.zdanie.toStdString();

    Language::Binding english{Language::en};
    const auto headline = rwLogHeadline(true, ReruvuLancuch::caly(1'234, wallAt(monday)));
    EXPECT_EQ(headline.zdanie, "The chain is whole: 1,234 entries, each one signed.");
    EXPECT_EQ(rwLogHeadline(true, ReruvuLancuch::caly(1, wallAt(monday))).zdanie,
              "The chain is whole: 1 entry, each one signed.");
    // A narrow no-break space, U+202F, stands before AM; a plain space in the expected text would
    // not match.
    EXPECT_TRUE(headline.pod->startsWith(u"This computer checked the server's hashes and signatures at 9:20\u202FAM."))
        << headline.pod->toStdString();
}

TEST(RwDziennikEkran, EntriesOfTodayShowTheirTimeAloneAndOlderOnesTheDayToo)
{
    // The present is an hour after monday, 10:20. The second entry is from 14:20 the day before,
    // only 20 hours earlier, and still reads as yesterday: the calendar day decides, not a span of
    // 24 hours.
    const struct {
        const char* what;
        double at;
        QString polish, english;
    } cases[] = {
        {"today", monday, "9:20", u"9:20\u202FAM"_qs},
        {"yesterday", monday - 86'400 + 5 * 3600, "wczoraj 14:20", u"yesterday 2:20\u202FPM"_qs},
        {"a week ago", monday - 7 * 86'400, "22 gru 9:20", u"Dec 22 9:20\u202FAM"_qs},
    };
    for (const auto& row : cases) {
        Language::Binding polish{Language::pl};
        EXPECT_EQ(rwLogWhen(row.at, monday + 3600), row.polish) << row.what;
        Language::Binding english{Language::en};
        EXPECT_EQ(rwLogWhen(row.at, monday + 3600), row.english) << row.what;
    }
}

TEST(RwDziennikEkran, FiltersAreChosenInTheModelAndAskTheServer)
{
    Language::Binding bound{Language::pl};
    std::vector<QString> labels;
    for (const auto& filter : rwLogFilters())
        labels.push_back(filter.key + u'=' + filter.label);
    EXPECT_EQ(labels, (std::vector<QString>{"=Wszystko", "zmiana=Zmiany", "zajrzenie=Zajrzenia", "wejscie=Wejścia",
                                            "serwer=Serwer"}));

    ModelRig rig;
    rig.answer("/v1/dziennik", {200, logOf({{12, monday, "Ola", "Zmieniono próg."}})});
    rig.open();
    rig.model->select(ReruvuEkran::dziennik);
    rig.settle();
    RwDziennikEkranStan stan;
    // A fixed clock, so that what counts as today does not depend on the day the tests run.
    stan.now = [] { return monday + 60; };
    stan.setReruvu(rig.model.get());
    EXPECT_EQ(stan.wybrany(), "") << "no filter: Wszystko is the one chosen";

    // The question mark limits this to requests for the list; the chain check at
    // /v1/dziennik/lancuch, which sign-in also makes, is left out.
    const auto asked = [&] { return rig.seen("/v1/dziennik?"); };
    const auto before = asked().size();
    stan.wybierz("zajrzenie");
    EXPECT_EQ(rig.model->dziennikFiltr(), "zajrzenie");
    EXPECT_EQ(stan.wybrany(), "zajrzenie");
    // The server sees a request before the model has taken in the answer, so the wait also needs
    // the model idle before the next choice is made.
    ASSERT_TRUE(test::waitFor([&] { return asked().size() == before + 1 && !rig.model->trwa(); }));
    EXPECT_EQ(asked().back().target, "/v1/dziennik?ile=200&rodzaj=zajrzenie");

    stan.wybierz("zajrzenie"); // the one already chosen loads again
    ASSERT_TRUE(test::waitFor([&] { return asked().size() == before + 2 && !rig.model->trwa(); }));
    stan.wybierz("");
    // The empty key becomes no filter in the model, and the request then carries no rodzaj
    // parameter.
    EXPECT_EQ(rig.model->dziennikFiltr(), std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return asked().size() == before + 3 && !rig.model->trwa(); }));
    EXPECT_EQ(asked().back().target, "/v1/dziennik?ile=200");

    // Set on the model, past the screen, to show that wybrany() reads the model's filter and keeps
    // no choice of its own.
    rig.model->setDziennikFiltr(QStringLiteral("nieznany"));
    EXPECT_EQ(stan.wybrany(), "nieznany") << "matches no entry, so none is chosen";
}

TEST(RwDziennikEkran, RowsFollowTheModelsEntries)
{
    Language::Binding bound{Language::pl};
    ModelRig rig;
    rig.answer("/v1/dziennik", {200, logOf({{1200, monday, "Paweł Kamiński", "Zajrzano do konta 3b7f0e1c9d24."},
                                            {1199, monday - 86'400, "serwer", "Kopia zapasowa gotowa."}})});
    rig.open();
    RwDziennikEkranStan stan;
    stan.now = [] { return monday + 60; };
    stan.setReruvu(rig.model.get());
    EXPECT_TRUE(stan.wiersze().isEmpty()) << "nothing loaded yet: the header row stands alone";
    // Counting starts before the list is loaded, so the single change expected below covers both
    // rows arriving together.
    int changes = 0;
    QObject::connect(&stan, &RwDziennikEkranStan::wierszeChanged, [&] { ++changes; });
    rig.model->select(ReruvuEkran::dziennik);
    rig.settle();
    ASSERT_EQ(stan.wiersze().size(), 2);
    // The entry number is plain text without grouping, unlike the count in the headline.
    EXPECT_EQ(stan.wiersze()[0].toMap(), (QVariantMap{{"n", "1200"},
                                                      {"kiedy", "9:20"},
                                                      {"imie", "Paweł Kamiński"},
                                                      {"tekst", "Zajrzano do konta 3b7f0e1c9d24."}}));
    EXPECT_EQ(stan.wiersze()[1].toMap()["kiedy"], "wczoraj 9:20");
    EXPECT_EQ(changes, 1);

    // The timer's reload of the same entries leaves the rows alone.
    test::run(rig.model->refresh(true));
    EXPECT_EQ(changes, 1);
}

TEST(RwDziennikEkran, TheCheckButtonIsOnlyForTheFullRightAndRunsTheChainCheck)
{
    Language::Binding bound{Language::pl};
    {
        ModelRig rig;
        rig.answer("/v1/wejscie", loginWithLogRight("moje"));
        rig.open();
        rig.model->select(ReruvuEkran::dziennik);
        rig.settle();
        RwDziennikEkranStan stan;
        stan.setReruvu(rig.model.get());
        EXPECT_FALSE(stan.pelnePrawo());
        EXPECT_EQ(stan.zdanie(), "Twoje wpisy w dzienniku.");
        // Without the full right the call does nothing: no check is running straight after it, and
        // the last line of this block finds no chain request, not even one from sign-in.
        stan.sprawdz();
        EXPECT_FALSE(stan.sprawdza());
        stan.wybierz("wejscie");
        // One request came from select() and the second from the filter, which makes index 1 the
        // filter's.
        ASSERT_TRUE(test::waitFor([&] { return rig.seen("/v1/dziennik?").size() == 2; }));
        EXPECT_EQ(rig.seen("/v1/dziennik?")[1].target, "/v1/dziennik?ile=200&rodzaj=wejscie") << "filters still work";
        EXPECT_TRUE(rig.seen("/v1/dziennik/lancuch").empty());
    }

    // With no sign-in answer of its own, this rig grants the full right.
    ModelRig rig;
    rig.open();
    RwDziennikEkranStan stan;
    stan.setReruvu(rig.model.get());
    EXPECT_TRUE(stan.pelnePrawo());
    EXPECT_EQ(stan.zdanie(), "Łańcuch jest cały: 0 wpisów, każdy podpisany.") << "the check at sign-in";

    // The server now hands out an entry that names no chain before it.
    rig.answer("/v1/dziennik/lancuch",
               {200, R"({"wpisy":[{"n":1,"tresc":"{}","poprzedni":"x","skrot":"y","podpis_serwera":"z"}],)"
                     R"("glowa":{"n":1,"skrot":"y","podpis_serwera":"z"}})"});
    // Held only after open(), so that the check at sign-in has already finished and the button's
    // request is the one that waits.
    rig.console.hold("/v1/dziennik/lancuch");
    stan.sprawdz();
    EXPECT_TRUE(stan.sprawdza());
    // The second press must come while the first request is really under way, so the test waits
    // until the server holds it.
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    stan.sprawdz(); // a second press while the first runs starts nothing
    rig.console.release();
    ASSERT_TRUE(test::waitFor([&] { return !stan.sprawdza(); }));
    // One request from sign-in and one from the first press; had the second press started a check,
    // there would be three.
    EXPECT_EQ(rig.seen("/v1/dziennik/lancuch").size(), 2u);
    EXPECT_TRUE(stan.alarm());
    EXPECT_EQ(stan.zdanie(), "Łańcuch się nie zgadza.");
    EXPECT_EQ(stan.pod(), "Wpis nr 1 nie pasuje do łańcucha. Ktoś zmienił dziennik na serwerze albo podmienił "
                          "odpowiedź.");
}

TEST(RwDziennikEkran, AScreenThatGoesMidLoadLeavesTheModelIdleOnceTheAnswerLands)
{
    ModelRig rig;
    rig.open();
    rig.model->select(ReruvuEkran::dziennik);
    rig.settle();
    rig.console.hold("/v1/dziennik?");
    // Kept on the heap so that the test can destroy the screen at a chosen moment, while the
    // answer is still held.
    auto stan = std::make_unique<RwDziennikEkranStan>();
    stan->setReruvu(rig.model.get());
    stan->wybierz("serwer");
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    EXPECT_TRUE(rig.model->trwa());
    stan.reset();
    rig.console.release();
    EXPECT_TRUE(test::waitFor([&] { return !rig.model->trwa(); })) << "the load goes on without the screen";
}

TEST(RwDziennikEkran, LeavingTheScreenMidCheckKeepsTheVerdict)
{
    ModelRig rig;
    rig.open();
    // Set after open(), so the check at sign-in did not get this broken chain. The zly verdict at
    // the end can then come only from the check the screen started.
    rig.answer("/v1/dziennik/lancuch",
               {200, R"({"wpisy":[{"n":1,"tresc":"{}","poprzedni":"x","skrot":"y","podpis_serwera":"z"}],)"
                     R"("glowa":{"n":1,"skrot":"y","podpis_serwera":"z"}})"});
    rig.console.hold("/v1/dziennik/lancuch");
    auto stan = std::make_unique<RwDziennikEkranStan>();
    stan->setReruvu(rig.model.get());
    stan->sprawdz();
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    stan.reset();
    rig.console.release();
    rig.settle();
    EXPECT_EQ(rig.model->lancuch().kind, ReruvuLancuch::Kind::zly) << "the verdict lands in the model";
}

TEST(RwDziennikEkran, LeavingTheScreenAfterAFilterKeepsItsEntries)
{
    ModelRig rig;
    rig.answer("/v1/dziennik", {200, logOf({{12, monday, "Ola", "Zmieniono próg."}})});
    rig.open();
    rig.model->select(ReruvuEkran::dziennik);
    rig.settle();
    ASSERT_EQ(rig.model->dziennik().size(), 1u);
    // Two entries instead of one, so the final count tells the filter's load from the first one.
    rig.answer("/v1/dziennik", {200, logOf({{13, monday, "Ola", "Zajrzano do konta 3b7f0e1c9d24."},
                                            {11, monday, "Ola", "Zajrzano do konta 9a8b7c6d5e4f."}})});
    rig.console.hold("/v1/dziennik");
    auto stan = std::make_unique<RwDziennikEkranStan>();
    stan->setReruvu(rig.model.get());
    stan->wybierz("zajrzenie");
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    stan.reset();
    rig.console.release();
    ASSERT_TRUE(test::waitFor([&] { return !rig.model->trwa(); }));
    rig.settle();
    EXPECT_EQ(rig.model->dziennik().size(), 2u) << "the chosen filter's entries land in the model";
}

TEST(RwDziennikEkran, AModelThatGoesTakesTheScreensCheckWithIt)
{
    Language::Binding bound{Language::pl};
    ModelRig rig;
    rig.open();
    RwDziennikEkranStan stan;
    stan.setReruvu(rig.model.get());
    rig.console.hold("/v1/dziennik/lancuch");
    stan.sprawdz();
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    // The model goes first here, while the screen stays alive. The screen has to drop its pointer
    // and end its running check; with no model there is no full right either, so the headline
    // falls back to the narrow sentence.
    rig.model.reset();
    EXPECT_EQ(stan.reruvu(), nullptr);
    EXPECT_FALSE(stan.sprawdza()) << "the check that awaited the model is gone with it";
    EXPECT_EQ(stan.zdanie(), "Twoje wpisy w dzienniku.");
    // Let go after the checks, so none of them can depend on the answer.
    rig.console.release();
}

// The list model follows the rows with the fewest changes, so that a reload keeps the items of the rows
// that stay: one new entry is one insertion, one that went is one removal.
TEST(RwDziennikEkran, TheRowsListMovesOnlyTheRowsThatChanged)
{
    // Builds rows with the same keys as the screen's own. Time and name are the same throughout,
    // so rows differ only in number and text.
    const auto rowsOf = [](std::initializer_list<std::pair<int, const char*>> rows) {
        QVariantList list;
        for (const auto& [n, tekst] : rows)
            list.push_back(
                QVariantMap{{"n", QString::number(n)}, {"kiedy", "9:20"}, {"imie", "Ala"}, {"tekst", tekst}});
        return list;
    };
    // The numbers count signals, not rows: three rows put into an empty list are one insertion. A
    // row is known by its "n", so a new text under the same number is a change, not a removal and
    // an insertion.
    struct Case {
        QVariantList before, after;
        int inserted, removed, moved, changed;
    };
    // In the last case 5 and 3 stay; 6, 4 and 2 go in at three separate places, making three
    // insertions, and 1 leaves in one removal. In the fourth, row 1 jumps from the bottom to the
    // top as one move, instead of 3 and 2 each moving down.
    const Case cases[] = {
        {rowsOf({{3, "c"}, {2, "b"}, {1, "a"}}), rowsOf({{4, "d"}, {3, "c"}, {2, "b"}}), 1, 1, 0, 0},
        {rowsOf({{3, "c"}, {2, "b"}, {1, "a"}}), rowsOf({{3, "c"}, {2, "b"}, {1, "a"}}), 0, 0, 0, 0},
        {rowsOf({{3, "c"}, {2, "b"}, {1, "a"}}), rowsOf({{3, "c"}, {2, "B"}, {1, "a"}}), 0, 0, 0, 1},
        {rowsOf({{3, "c"}, {2, "b"}, {1, "a"}}), rowsOf({{1, "a"}, {3, "c"}, {2, "b"}}), 0, 0, 1, 0},
        {rowsOf({}), rowsOf({{6, "f"}, {5, "e"}, {4, "d"}}), 1, 0, 0, 0},
        {rowsOf({{3, "c"}, {2, "b"}, {1, "a"}}), rowsOf({}), 0, 1, 0, 0},
        {rowsOf({{5, "e"}, {3, "c"}, {1, "a"}}), rowsOf({{6, "f"}, {5, "e"}, {4, "d"}, {3, "c"}, {2, "b"}}), 3, 1, 0,
         0},
    };
    for (const auto& [before, after, inserted, removed, moved, changed] : cases) {
        RwDziennikWiersze list;
        // The first fill happens before the signals are connected, so it is not counted.
        list.follow(before);
        int counts[4] = {};
        QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&] { ++counts[0]; });
        QObject::connect(&list, &QAbstractItemModel::rowsRemoved, [&] { ++counts[1]; });
        QObject::connect(&list, &QAbstractItemModel::rowsMoved, [&] { ++counts[2]; });
        QObject::connect(&list, &QAbstractItemModel::dataChanged, [&] { ++counts[3]; });
        list.follow(after);
        // Reads the rows back through the roles, as a view would. The role names must equal the
        // map keys, and the comparison catches a list that sends the right number of signals but
        // ends with wrong contents or order.
        QVariantList shown;
        for (int row = 0; row < list.rowCount(); ++row) {
            QVariantMap map;
            for (const auto& [role, name] : list.roleNames().asKeyValueRange())
                map[QString::fromLatin1(name)] = list.data(list.index(row), role);
            shown.push_back(map);
        }
        EXPECT_EQ(shown, after);
        EXPECT_EQ(counts[0], inserted) << "runs of rows inserted";
        EXPECT_EQ(counts[1], removed) << "runs of rows removed";
        EXPECT_EQ(counts[2], moved);
        EXPECT_EQ(counts[3], changed);
    }
}

} // namespace
} // namespace plivok
