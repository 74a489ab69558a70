/*
 * Checks the console's sidebar: which screens it offers, their badges, and its lines about the
 * server and the operator. Each test builds a StandInConsole with the role, rights or faults it
 * needs and reads RwBokStan over its model. The sidebar draws on two separate fetches, the pulse
 * and the sample, and some tests renew just one of them to see which line depends on it.
 */
#include "app/console/window/sidebar/RwBokStan.h"

#include "base/Language.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace plivok {
namespace {

/// The shown groups as "screen screen|screen", a "+" before each group that keeps its gap above.
std::string layout(const RwBokStan& side)
{
    // Two groups, teraz with ruch and then konta with a gap, come out as "teraz ruch|+konta". No
    // groups at all give an empty string.
    std::string out;
    for (const auto& group : side.grupy()) {
        if (!out.empty())
            out += '|';
        if (group.odstep)
            out += '+';
        for (std::size_t i = 0; i < group.ekrany.size(); ++i)
            out += (i ? " " : "") + ReruvuEkrany::rawName(group.ekrany[i].ekran).toStdString();
    }
    return out;
}

SerwerStan::Doc rights(std::initializer_list<const char*> screens)
{
    // A screen that is not named is simply absent from the document, and absent means no right to
    // it.
    auto doc = SerwerStan::Doc::object();
    for (const auto* screen : screens)
        doc[screen] = "tak";
    return doc;
}

TEST(RwBokStan, OffersOnlyScreensWithARightAndKeepsTheGapOfEveryLaterGroup)
{
    const struct {
        std::optional<SerwerStan::Doc> prawa;
        const char* role;
        std::string shown;
    } cases[] = {
        {std::nullopt, "wlasciciel", "teraz ruch maszyna|+konta nazwy zgloszenia naduzycia|+dziennik zespol"},
        {std::nullopt, "moderator", "teraz ruch|+nazwy zgloszenia naduzycia|+dziennik"},
        {std::nullopt, "obserwator", "teraz ruch maszyna|+naduzycia"},
        // A hidden first group takes no gap away from the next; a group with nothing left leaves none.
        {rights({"konta", "zgloszenia", "dziennik"}), "wlasciciel", "+konta zgloszenia|+dziennik"},
        {rights({"zespol"}), "wlasciciel", "+zespol"},
        {SerwerStan::Doc::object(), "wlasciciel", ""},
    };
    for (const auto& row : cases) {
        StandInConsole console{{.rola = row.role, .prawa = row.prawa}};
        console.start();
        console.open();
        RwBokStan side;
        side.setReruvu(&console.model());
        EXPECT_EQ(layout(side), row.shown) << row.role << (row.prawa ? row.prawa->dump() : "");
    }
}

TEST(RwBokStan, InvertsOnlyTheReportsBadgeAndShowsNoneWithoutACount)
{
    StandInConsole console{{}};
    console.start();
    console.open();
    RwBokStan side;
    side.setReruvu(&console.model());
    // The sample pulse counts 4 reports and 2 similar names; nothing for the other screens.
    const auto groups = side.grupy();
    // Flattened by screen, so the checks do not depend on the grouping. A screen missing from the
    // sidebar makes at throw, which fails the test.
    std::map<ReruvuEkran, RwBokEkran> rows;
    for (const auto& group : groups)
        for (const auto& row : group.ekrany)
            rows.emplace(row.ekran, row);
    EXPECT_EQ(rows.at(ReruvuEkran::zgloszenia).odznaka, "4");
    EXPECT_TRUE(rows.at(ReruvuEkran::zgloszenia).wyrozniona);
    EXPECT_EQ(rows.at(ReruvuEkran::nazwy).odznaka, "2");
    EXPECT_FALSE(rows.at(ReruvuEkran::nazwy).wyrozniona);
    // A screen without a count has an empty badge, not a zero.
    EXPECT_EQ(rows.at(ReruvuEkran::konta).odznaka, "");
    EXPECT_TRUE(rows.at(ReruvuEkran::teraz).wybrany);
    EXPECT_FALSE(rows.at(ReruvuEkran::zgloszenia).wybrany);

    // The choice goes by the screen's raw name and lands in the model, which holds the current
    // screen.
    side.wybierz(QStringLiteral("zgloszenia"));
    console.settle();
    EXPECT_EQ(console.model().ekran(), ReruvuEkran::zgloszenia);
    // The relay down: its pulse has no badges at all.
    console.server().faults().relayDown(true);
    // The fault changes nothing already fetched; a new pulse has to be asked for before the badges
    // can go.
    console.spawn(console.model().pulse());
    console.settle();
    for (const auto& group : side.grupy())
        for (const auto& row : group.ekrany)
            EXPECT_EQ(row.odznaka, "") << ReruvuEkrany::rawName(row.ekran).toStdString();
}

TEST(RwBokStan, SaysWhichServerAndWhetherItAnswers)
{
    StandInConsole console{{}};
    console.start();
    RwBokStan side;
    side.setReruvu(&console.model());
    EXPECT_EQ(side.serwer(), "127.0.0.1");
    // The version is known only from an open session; until then the line has just its label.
    EXPECT_EQ(side.wersja(), "serwer");
    EXPECT_FALSE(side.serwerAlarm());
    console.open();
    EXPECT_EQ(side.wersja(), "serwer 2.14.3");
    EXPECT_FALSE(side.serwerAlarm());
    // The relay down: the pulse says so, and the sample without the relay names no version.
    console.server().faults().relayDown(true);
    console.spawn(console.model().pulse());
    console.settle();
    EXPECT_TRUE(side.serwerAlarm());
    // Only the pulse was renewed, so the alarm is up while the version still comes from the
    // earlier sample. The refresh below replaces the sample, and then the line changes.
    EXPECT_EQ(side.wersja(), "serwer 2.14.3");
    console.spawn(console.model().refresh(false));
    console.settle();
    EXPECT_EQ(side.wersja(), "serwer nie odpowiada");
    EXPECT_TRUE(side.serwerAlarm());

    // The same sidebar is moved to a model with no server, and must drop the name it showed
    // before.
    StandInConsole fresh{{.serwer = false}};
    fresh.start();
    side.setReruvu(&fresh.model());
    EXPECT_EQ(side.serwer(), "");
}

TEST(RwBokStan, NamesServersByTheirHostWithoutTheConsolePrefix)
{
    // Only the host is kept, without port or path, and "reruvu." is taken out wherever it stands:
    // a.reruvu.b.reruvu.c gives a.b.c. Another prefix such as "konsola." stays. An address without
    // a host is used whole, with the same cut.
    const std::pair<const char*, const char*> cases[] = {
        {"https://reruvu.plivok.pl", "plivok.pl"},    {"https://konsola.plivok.pl:8443/v1", "konsola.plivok.pl"},
        {"https://reruvu.reruvu.example", "example"}, {"https://a.reruvu.b.reruvu.c", "a.b.c"},
        {"urn:reruvu.serwer", "urn:serwer"},
    };
    for (const auto& [url, title] : cases)
        EXPECT_EQ(rwServerTitle({*UrlText::parse(QString::fromLatin1(url)), {}}), QString::fromLatin1(title)) << url;
}

TEST(RwBokStan, SaysWhoIsSignedInWithWhichKey)
{
    // The name carries markup to show that the sidebar hands it on unchanged, neither stripped nor
    // escaped.
    StandInConsole console{{.rola = "administrator", .imie = "Kuba <b>Zieliński</b>"}};
    console.start();
    RwBokStan side;
    side.setReruvu(&console.model());
    EXPECT_EQ(side.kto(), "");
    // Two groups of four uppercase hex digits, joined by a no-break space. The key is known from
    // start on, while the name above waits for the login.
    const QRegularExpression keyLine{QStringLiteral("^Ten komputer, klucz [0-9A-F]{4}\u00a0[0-9A-F]{4}$")};
    EXPECT_TRUE(keyLine.match(side.klucz()).hasMatch()) << side.klucz().toStdString();
    console.open();
    EXPECT_EQ(side.kto(), "Kuba <b>Zieliński</b>, administrator");
    {
        const Language::Binding english{Language::en};
        EXPECT_TRUE(side.klucz().startsWith(u"This computer, key ")) << side.klucz().toStdString();
    }

    // Without a key the label stays, with nothing after it.
    StandInConsole keyless{{.klucz = false}};
    keyless.start();
    side.setReruvu(&keyless.model());
    EXPECT_EQ(side.klucz(), "Ten komputer, klucz ");
}

} // namespace
} // namespace plivok
