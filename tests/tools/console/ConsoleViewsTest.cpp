#include "app/console/window/commands/RwCzekajaceStan.h"
#include "app/console/window/commands/RwKartaPoleceniaStan.h"
#include "app/console/window/sidebar/RwPasekStan.h"

#include "base/Base64Url.h"
#include "base/Language.h"
#include "base/Log.h"
#include "kit/console/ReruvuSigning.h"

#include "tests/support/Wait.h"
#include "tests/tools/console/ConsoleStandIn.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace plivok;

namespace {

// One payload for most seeded commands; the co-signing test also compares the row's signed content
// with it, so seed and expectation can't drift apart.
const nlohmann::json limit = {{"nazwa", "kody"}, {"wartosc", 5}};

// Copies the record out inside with(), so that the caller can look at it after the access to the
// state has ended. An unknown id gives a null value, which matches none of the expected states.
nlohmann::json commandOnServer(test::ConsoleStandIn& console, const std::string& id)
{
    nlohmann::json found;
    console.server.stan().with([&](nlohmann::json& state) {
        for (const auto& command : state["polecenia"])
            if (command["id"] == id)
                found = command;
    });
    return found;
}

// An empty map stands for "no such row". Its missing values read as false and as empty text, so a
// test that expects those must also prove that the row is there.
QVariantMap rowOf(const RwCzekajaceStan& sheet, const std::string& id)
{
    for (const auto& row : sheet.wiersze())
        if (row.toMap().value("id").toString().toStdString() == id)
            return row.toMap();
    return {};
}

/// Holds the server's answers to `path` until the view that asked is gone, then lets them go.
void answerAfterTheViewHasGone(test::ConsoleStandIn& console, const std::string& path,
                               const std::function<void()>& viewGoes)
{
    // The view has already acted when the hold is set. The wait for one held answer proves that
    // the request was caught, so the view really goes while its answer is pending. An ASSERT that
    // fails here leaves only this helper, not the test that called it.
    console.server.faults().hold(path);
    ASSERT_TRUE(test::waitFor([&] { return console.server.faults().held() == 1; })) << path;
    viewGoes();
    console.server.faults().release();
    // Once the model has no work left, the reload that follows the answer is over too, and the
    // caller can check the list without waiting again.
    ASSERT_TRUE(test::waitFor([&] { return console.model->working() == 0; })) << path;
}

} // namespace

TEST(Czekajace, ASheetClosedWhileTheServerAnswersStillBringsTheNewList)
{
    // `what` serves twice: as the last part of the request's path and as the label of a failure.
    // `act` is the sheet's method that sends that request, and `stan` the state that the server
    // must end in.
    struct Case {
        const char* what;
        void (RwCzekajaceStan::*act)(const QString&);
        const char* stan;
    };
    for (const auto& [what, act, stan] : {Case{"podpis", &RwCzekajaceStan::podpisz, "wykonane"},
                                          Case{"odrzuc", &RwCzekajaceStan::odrzuc, "odrzucone"}}) {
        // A new server and model for each case, so the badge starts from exactly one waiting
        // command both times.
        test::ConsoleStandIn console;
        const auto id = console.seedWaiting(console.admin, "zmien_limit", limit);
        console.open();
        // The badge is a second view of the same model and outlives the sheet. It can fall from 1
        // to 0 only if the model itself reloads the list, with the sheet gone.
        RwPasekStan badge;
        badge.setReruvu(console.model.get());
        ASSERT_EQ(badge.czeka(), 1) << what;
        auto sheet = std::make_unique<RwCzekajaceStan>();
        sheet->setReruvu(console.model.get());
        (sheet.get()->*act)(QString::fromStdString(id));
        answerAfterTheViewHasGone(console, "/v1/polecenia/" + id + "/" + what, [&] { sheet.reset(); });
        EXPECT_EQ(commandOnServer(console, id)["stan"], stan) << what;
        EXPECT_EQ(badge.czeka(), 0) << what << ": the list came back without the command";
    }
}

TEST(Czekajace, ACommandWithAnOddIdIsLeftOutAloneFromTheList)
{
    test::ConsoleStandIn console;
    // The odd command sits between two good ones, so the test would notice a loader that stops at
    // the first bad entry as well as one that drops the whole list.
    const auto first = console.seedWaiting(console.admin, "zmien_limit", limit);
    const auto odd = console.seedWaiting(console.admin, "zmien_limit", limit);
    const auto last = console.seedWaiting(console.admin, "zmien_limit", limit);
    console.server.stan().with([&](nlohmann::json& state) {
        for (auto& command : state["polecenia"])
            if (command["id"] == odd)
                command["id"] = "p2; reboot";
    });
    std::vector<QString> lines;
    // The capture must be in place before open(), because the first load is what meets the odd id.
    const Log::Capture capture([&](Log::Level, QStringView, QStringView line) { lines.push_back(line.toString()); });
    console.open();
    RwCzekajaceStan sheet;
    sheet.setReruvu(console.model.get());
    RwPasekStan badge;
    badge.setReruvu(console.model.get());
    ASSERT_EQ(sheet.wiersze().size(), 2);
    EXPECT_FALSE(rowOf(sheet, first).isEmpty());
    EXPECT_FALSE(rowOf(sheet, last).isEmpty());
    EXPECT_EQ(badge.czeka(), 2);

    // Said once, not again at every refresh.
    test::run(console.model->refresh(true));
    // The captured lines span both loads, the one in open() and the refresh just above, so a count
    // of 1 rules out a second report.
    EXPECT_EQ(std::ranges::count_if(lines, [](const QString& line) { return line.contains(u"p2; reboot"); }), 1);
    EXPECT_EQ(badge.czeka(), 2);
}

TEST(Czekajace, TheDemosWaitingNewcomerIsLetInByTheSecondKey)
{
    // The demo makes its own commands, so the test finds the id by kind and not by seeding.
    StandInConsole demo{{.czeka = 3}};
    demo.start();
    demo.open();
    std::string id;
    demo.server().stan().with([&](nlohmann::json& state) {
        for (const auto& command : state["polecenia"])
            if (command["rodzaj"] == "dodaj_osobe")
                id = command["id"];
    });
    ASSERT_FALSE(id.empty());
    RwCzekajaceStan sheet;
    sheet.setReruvu(&demo.model());
    ASSERT_FALSE(rowOf(sheet, id).isEmpty());
    sheet.podpisz(QString::fromStdString(id));
    ASSERT_TRUE(demo.settle());
    // Two results are checked: the command's state, and its effect, a new person in the list of
    // operators with the moderator's role.
    demo.server().stan().with([&](nlohmann::json& state) {
        for (const auto& command : state["polecenia"])
            if (command["id"] == id)
                EXPECT_EQ(command["stan"], "wykonane");
        EXPECT_TRUE(std::ranges::any_of(state["operatorzy"], [](const nlohmann::json& person) {
            return person["imie"] == "Maria Kowalczyk" && person["rola"] == "moderator";
        }));
    });
}

TEST(Czekajace, CoSignsAWaitingCommandWithTheSecondKey)
{
    // The texts expected below are Polish, so the binding has to last as long as the rows are
    // read.
    Language::Binding polish{Language::pl};
    test::ConsoleStandIn console;
    const auto id = console.seedWaiting(console.admin, "zmien_limit", limit);
    console.open();
    RwCzekajaceStan sheet;
    sheet.setReruvu(console.model.get());

    // A copy taken before signing; the row itself leaves the sheet once the command is carried
    // out.
    const auto row = rowOf(sheet, id);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_TRUE(row.value("kto").toString().startsWith("Bartek, "));
    EXPECT_TRUE(row.value("kto").toString().endsWith(", powód: więcej kodów na weekend"));
    EXPECT_TRUE(row.value("podpisy").toString().startsWith("Podpisy 1 z 2, wygasa o "));
    // What the row shows is the very content that the administrator signed.
    const auto shown = nlohmann::json::parse(row.value("tresc").toString().toStdString());
    EXPECT_EQ(shown["rodzaj"], "zmien_limit");
    EXPECT_EQ(shown["dane"], limit);
    EXPECT_EQ(row.value("uwaga").toString(), "");
    EXPECT_TRUE(row.value("mozna").toBool());

    // The login has already used the key, so the test counts from here: one signature more, not
    // one in all.
    const auto before = console.owner->signatures;
    sheet.podpisz(QString::fromStdString(id));
    ASSERT_TRUE(test::waitFor([&] { return sheet.wiersze().isEmpty(); }));
    EXPECT_EQ(console.owner->signatures, before + 1);
    const auto command = commandOnServer(console, id);
    EXPECT_EQ(command["stan"], "wykonane");
    // The size has to hold before index 1 is read. Index 0 is the administrator's signature from
    // the seeding, index 1 the one just added under the owner's key id.
    ASSERT_EQ(command["podpisy"].size(), 2u);
    EXPECT_EQ(command["podpisy"][1]["klucz_id"], reruvuKeyId(console.owner->pub()).toStdString());
}

TEST(Czekajace, RejectsWithoutTheKey)
{
    test::ConsoleStandIn console;
    const auto id = console.seedWaiting(console.admin, "zmien_limit", limit);
    console.open();
    RwCzekajaceStan sheet;
    sheet.setReruvu(console.model.get());
    // Rejecting must not touch the key, so the count has to stay the same while the server's state
    // still changes.
    const auto before = console.owner->signatures;
    sheet.odrzuc(QString::fromStdString(id));
    ASSERT_TRUE(test::waitFor([&] { return sheet.wiersze().isEmpty(); }));
    EXPECT_EQ(console.owner->signatures, before);
    EXPECT_EQ(commandOnServer(console, id)["stan"], "odrzucone");
}

TEST(Czekajace, NeverSignsContentThatIsNotWhatItClaims)
{
    Language::Binding polish{Language::pl};
    test::ConsoleStandIn console;
    const auto otherKind = console.seedWaiting(console.admin, "zmien_limit", limit);
    const auto garbled = console.seedWaiting(console.admin, "zmien_limit", limit);
    const auto valid = console.seedWaiting(console.admin, "zmien_limit", {{"nazwa", "paczki"}, {"wartosc", 9}});
    // The records are spoiled before open(), so the model never sees them whole. One keeps its
    // signed content but claims another kind; the other has content that can't be decoded, as `*`
    // is in no Base64 alphabet. The third stays as it was, to show that its neighbours don't block
    // it.
    console.server.stan().with([&](nlohmann::json& state) {
        for (auto& command : state["polecenia"]) {
            if (command["id"] == otherKind)
                command["rodzaj"] = "usun_konto"; // the record says one thing, the signed content another
            if (command["id"] == garbled)
                command["tresc"] = "nie*base64";
        }
    });
    console.open();
    RwCzekajaceStan sheet;
    sheet.setReruvu(console.model.get());
    ASSERT_EQ(sheet.wiersze().size(), 3);
    for (const auto& id : {otherKind, garbled}) {
        const auto row = rowOf(sheet, id);
        EXPECT_EQ(row.value("tresc").toString(), "") << id;
        EXPECT_EQ(row.value("uwaga").toString(),
                  "Treść tego polecenia nie zgadza się z jego opisem, więc nie można go podpisać.");
        EXPECT_FALSE(row.value("mozna").toBool()) << id;
        // podpisz is called although the row says it can't be signed: the refusal must hold in the
        // call itself, not just in what the sheet offers. The one signature left on the server is
        // the administrator's.
        const auto before = console.owner->signatures;
        sheet.podpisz(QString::fromStdString(id));
        ASSERT_TRUE(test::waitFor([&] { return console.model->working() == 0; }));
        EXPECT_EQ(console.owner->signatures, before) << id;
        EXPECT_EQ(commandOnServer(console, id)["podpisy"].size(), 1u) << id;
    }
    EXPECT_TRUE(rowOf(sheet, valid).value("mozna").toBool());
}

TEST(Czekajace, KnowsWhatThisKeyHasSignedAlready)
{
    test::ConsoleStandIn console;
    // Seeded with the owner's own key, so this console has given its signature already and mustn't
    // offer to give it again; the other command differs only in its author.
    const auto own = console.seedWaiting(*console.owner, "zmien_limit", limit);
    const auto theirs = console.seedWaiting(console.admin, "zmien_limit", limit);
    console.open();
    RwCzekajaceStan sheet;
    sheet.setReruvu(console.model.get());
    EXPECT_TRUE(rowOf(sheet, own).value("podpisane").toBool());
    EXPECT_FALSE(rowOf(sheet, own).value("mozna").toBool());
    EXPECT_FALSE(rowOf(sheet, theirs).value("podpisane").toBool());
    EXPECT_TRUE(rowOf(sheet, theirs).value("mozna").toBool());
}

TEST(Czekajace, WithoutAKeyNothingCountsAsSignedHere)
{
    test::ConsoleStandIn console(false);
    RwCzekajaceStan sheet;
    sheet.setReruvu(console.model.get());
    // Built by hand, as this console never opens a session. The signature carries the owner's key
    // id, so the answer can be false only because the model has no key to compare it with.
    RwPolecenie polecenie;
    polecenie.id = "p1";
    polecenie.stan = "czeka";
    polecenie.podpisy = {{reruvuKeyId(console.owner->pub()), "Ala", {}}};
    EXPECT_FALSE(sheet.signedHere(polecenie));
}

TEST(CardSigning, SendsThroughTheModelAndShowsTheAnswer)
{
    Language::Binding polish{Language::pl};
    test::ConsoleStandIn console;
    console.open();
    RwKartaPoleceniaStan view;
    view.setReruvu(console.model.get());
    Reruvu::KartaPolecenia karta;
    karta.rodzaj = "zablokuj_nadawce";
    karta.tytul = "Zablokuj nadawcę na 30 dni";
    karta.dane = {{"nadawca", "K"}, {"dni", 30}};
    karta.powod = "spam";
    console.model->setKarta(karta);
    const auto id = reruvuKeyId(console.owner->pub());
    // The key id is shown as two groups of four: an id that begins "abcd1234" reads "abcd 1234".
    EXPECT_EQ(view.wiersze().front().toStringList().back(), "Ala, klucz " + id.left(4) + u' ' + id.mid(4, 4));

    view.podpisz();
    // Read straight after the call, with no wait between: the signing must count as begun before
    // any answer can arrive.
    EXPECT_TRUE(view.podpisuje());
    EXPECT_FALSE(view.moznaPodpisac()); // one card is not signed twice at once
    ASSERT_TRUE(test::waitFor([&] { return !view.podpisuje(); }));
    EXPECT_EQ(console.owner->signatures, 2); // the login and the command
    EXPECT_EQ(view.twarz(), "wykonane");
}

TEST(CardSigning, ACardDismissedWhileTheServerAnswersComesBackWithTheReceipt)
{
    test::ConsoleStandIn console;
    console.open();
    auto view = std::make_unique<RwKartaPoleceniaStan>();
    view->setReruvu(console.model.get());
    Reruvu::KartaPolecenia karta;
    karta.rodzaj = "zmien_limit";
    karta.tytul = "Zmień limit kodów";
    karta.dane = limit;
    karta.powod = "więcej kodów na weekend";
    console.model->setKarta(karta);
    view->podpisz();
    // The path has no id, since this request hands in a new command. The card is closed and its
    // view destroyed while the answer is held, and the model must have no card at that moment, or
    // its return later would prove nothing.
    answerAfterTheViewHasGone(console, "/v1/polecenia", [&] {
        view->zamknij();
        view.reset();
        EXPECT_FALSE(console.model->karta());
    });
    // The server took the command, and the model says so: the card shows it again, and the waiting list
    // already holds it.
    ASSERT_TRUE(console.model->karta());
    ASSERT_TRUE(console.model->karta()->wynik);
    EXPECT_EQ(console.model->karta()->wynik->stan, "czeka");
    // A new view that took no part in the sending, so what it shows can come only from the model.
    // This kind needs two signatures and has one, hence "czeka" and not "wykonane".
    RwKartaPoleceniaStan reopened;
    reopened.setReruvu(console.model.get());
    EXPECT_EQ(reopened.twarz(), "czeka");
    RwPasekStan badge;
    badge.setReruvu(console.model.get());
    EXPECT_EQ(badge.czeka(), 1);
}
