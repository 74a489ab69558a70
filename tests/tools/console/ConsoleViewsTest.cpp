#include "app/console/window/commands/RwCzekajaceStan.h"
#include "app/console/window/commands/RwKartaPoleceniaStan.h"

#include "base/Base64Url.h"
#include "base/Language.h"
#include "kit/console/ReruvuSigning.h"

#include "tests/support/Wait.h"
#include "tests/tools/console/ConsoleStandIn.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

const nlohmann::json limit = {{"nazwa", "kody"}, {"wartosc", 5}};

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

QVariantMap rowOf(const RwCzekajaceStan& sheet, const std::string& id)
{
    for (const auto& row : sheet.wiersze())
        if (row.toMap().value("id").toString().toStdString() == id)
            return row.toMap();
    return {};
}

} // namespace

TEST(Czekajace, CoSignsAWaitingCommandWithTheSecondKey)
{
    Language::Binding polish{Language::pl};
    test::ConsoleStandIn console;
    const auto id = console.seedWaiting(console.admin, "zmien_limit", limit);
    console.open();
    RwCzekajaceStan sheet;
    sheet.setReruvu(console.model.get());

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

    const auto before = console.owner->signatures;
    sheet.podpisz(QString::fromStdString(id));
    ASSERT_TRUE(test::waitFor([&] { return sheet.wiersze().isEmpty(); }));
    EXPECT_EQ(console.owner->signatures, before + 1);
    const auto command = commandOnServer(console, id);
    EXPECT_EQ(command["stan"], "wykonane");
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
    EXPECT_EQ(view.wiersze().front().toStringList().back(), "Ala, klucz " + id.left(4) + u'\u00A0' + id.mid(4, 4));

    view.podpisz();
    EXPECT_TRUE(view.podpisuje());
    EXPECT_FALSE(view.moznaPodpisac()); // one card is not signed twice at once
    ASSERT_TRUE(test::waitFor([&] { return !view.podpisuje(); }));
    EXPECT_EQ(console.owner->signatures, 2); // the login and the command
    EXPECT_EQ(view.twarz(), "wykonane");
}
