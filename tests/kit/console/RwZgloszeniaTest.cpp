/*
 * Checks the decoding of reports, grouped in RwZgloszenia, and of the guards, limits and blocks in
 * RwNaduzycia. The fixtures cover open and closed reports and an answer given while the relay is
 * down; the last test spoils single members and expects a refusal each time. Much of the checking
 * is about what is missing, because an absent member, an empty list, a zero and a false have to
 * stay apart after decoding. Groups are picked by index, so the order of the entries in the
 * fixture files matters.
 */
#include "kit/console/RwZgloszenia.h"
#include "kit/console/RwNaduzycia.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace plivok;
using namespace plivok::test;

using Grupa = RwZgloszenia::Grupa;

// The four groups differ in which optional members they carry: a reported name, a sender, and two
// parcels. A member that belongs to another kind stays nullopt, as nadawca does in the first
// group.
TEST(RwZgloszenia, ReadsOpenReportsOfEveryKind)
{
    const auto answer = rwDecodeFixture<RwZgloszenia>("zgloszenia-otwarte.json");
    EXPECT_EQ(answer.stan, u"otwarte");
    EXPECT_EQ(answer.ileOtwartych, 4);
    ASSERT_TRUE(answer.miejsceDowodow);
    EXPECT_EQ(answer.miejsceDowodow->zajete, 27787264);
    // The ceiling, 5368709120, is above 4294967295, so it would not fit a 32-bit member.
    EXPECT_EQ(answer.miejsceDowodow->sufit, 5368709120);
    EXPECT_EQ(answer.miejsceDowodow->rezerwaOk, true);
    ASSERT_EQ(answer.zgloszenia.size(), 4u);

    const auto& name = answer.zgloszenia[0];
    EXPECT_EQ(name.id, u"g_24817");
    // The lists and counts of this group agree on three reports: three ids, three descriptions,
    // three numbers, ile at 3, and rodzaje with 1 + 2.
    EXPECT_EQ(name.ids, (std::vector<QString>{"z_8c41f2", "z_8c52a9", "z_8c60d3"}));
    EXPECT_EQ(name.nazwa, u"anna.nowak"_qs);
    EXPECT_EQ(name.nadawca, std::nullopt);
    EXPECT_EQ(name.opisy.size(), 3u);
    EXPECT_EQ(name.ile, 3);
    ASSERT_TRUE(name.karta);
    // The card inside the report must equal the one in nazwa.json, so these two fixtures have to
    // be edited together.
    EXPECT_EQ(name.karta, rwDecodeFixture<RwNazwa>("nazwa.json"));
    const std::map<QString, std::int64_t> kinds{{"fraud", 1}, {"podszywanie", 2}};
    EXPECT_EQ(name.rodzaje, kinds);
    EXPECT_EQ(name.numery, (std::vector<QString>{"24817", "24822", "24830"}));
    ASSERT_TRUE(name.podpisy);
    EXPECT_EQ(name.podpisy->at(0), (Grupa::Podpis{QString("Joanna Nowak"), QString("joanna.nowak@poczta.example")}));
    EXPECT_EQ(name.podpisy->at(1).email, std::nullopt);
    // A signature with neither name nor address keeps its place in the list as an empty Podpis and
    // is not dropped.
    EXPECT_EQ(name.podpisy->at(2), Grupa::Podpis{});
    EXPECT_EQ(name.odwolania, std::nullopt);
    // openAppeal() has to cope with a group that has no list of appeals at all, and then returns
    // nullopt.
    EXPECT_EQ(name.openAppeal(), std::nullopt);
    EXPECT_EQ(name.cel, std::nullopt);

    const auto& sender = answer.zgloszenia[1];
    EXPECT_EQ(sender.nadawca, u"q7XvN2bLk9RfT4wYp1MzC8dHs6GjE3uA0oKiV5nWyQe"_qs);
    // The assertion has to come first: widok is optional, and the lines below read through it.
    ASSERT_TRUE(sender.widok);
    EXPECT_EQ(sender.widok->paczki1H, 48);
    EXPECT_EQ(sender.widok->skrzynki1H, 41);
    EXPECT_EQ(sender.widok->paczki.size(), 2u);
    EXPECT_EQ(sender.zablokowany, (RwBlokada{QString("konto"), QString("5fe2a81b0c77"), UnixTime{1799143200},
                                             "Masowa wysyłka reklam kasyna.", QString("regulamin")}));

    const auto& code = answer.zgloszenia[2];
    EXPECT_EQ(code.cel, u"kod"_qs);
    EXPECT_EQ(code.waga, 1482752);
    EXPECT_EQ(code.rzeczy, 2);
    EXPECT_EQ(code.droga, u"kod"_qs);
    EXPECT_EQ(code.wyslano, UnixTime{1798519200});
    EXPECT_EQ(code.potwierdzony, true);
    EXPECT_EQ(code.nadawcaKonto, (Grupa::Konto{"a04d9e3c7b18", 2, UnixTime{1798020000}}));
    EXPECT_EQ(code.dowod, (Grupa::Dowod{UnixTime{1801044000}, 3}));
    EXPECT_EQ(code.oryginalDo, UnixTime{1798606800});
    EXPECT_EQ(code.pierwsze, UnixTime{1798527600});
    EXPECT_EQ(code.zamkniete, std::nullopt);

    // A reported parcel that no longer works, from a sender who is not confirmed.
    const auto& child = answer.zgloszenia[3];
    EXPECT_EQ(child.rodzaj, u"child");
    EXPECT_TRUE(child.opisy.empty());
    EXPECT_EQ(child.oryginalDo, std::nullopt);
    // potwierdzony has three states: true in the group above, false in the fourth closed report,
    // and nullopt here. Testing only whether it holds a value would mix up the first two.
    EXPECT_EQ(child.potwierdzony, std::nullopt);
    EXPECT_EQ(child.nadawcaKonto->od, std::nullopt);
    // Zero openings is a figure that was sent, not a missing one.
    EXPECT_EQ(child.dowod->otwarcia, 0);
}

TEST(RwZgloszenia, ReadsClosedReportsWithTheirAppeals)
{
    const auto answer = rwDecodeFixture<RwZgloszenia>("zgloszenia-zamkniete.json");
    EXPECT_EQ(answer.stan, u"zamkniete");
    // ileOtwartych counts open groups and not the ones listed: it stays at 4 although this answer
    // carries five closed groups.
    EXPECT_EQ(answer.ileOtwartych, 4);
    EXPECT_EQ(answer.miejsceDowodow->rezerwaOk, std::nullopt);
    ASSERT_EQ(answer.zgloszenia.size(), 5u);
    const auto& spam = answer.zgloszenia[0];
    EXPECT_EQ(spam.decyzja, u"zablokowano nadawcę na 7 dni"_qs);
    EXPECT_EQ(spam.zamkniete, UnixTime{1798537990});
    EXPECT_EQ(spam.zablokowany->rodzaj, std::nullopt);
    EXPECT_EQ(spam.zablokowany->dlaNadawcy, std::nullopt);
    EXPECT_EQ(answer.zgloszenia[3].potwierdzony, false);
    // An unfamiliar kind is kept as the text that was sent and does not fail the answer.
    EXPECT_EQ(answer.zgloszenia[2].rodzaj, u"inne_zgloszenie"); // shown as "Inne"
}

// openAppeal() goes by the order of the list and by the absence of decyzja. No list, an empty list
// and a list where each appeal is decided all give nullopt.
TEST(RwZgloszenia, TheOpenAppealIsTheFirstWithoutADecision)
{
    const auto groups = rwDecodeFixture<RwZgloszenia>("zgloszenia-zamkniete.json").zgloszenia;
    EXPECT_EQ(groups[0].openAppeal(), (Grupa::Odwolanie{"o_311", QString("To była jednorazowa akcja, przepraszam."),
                                                        UnixTime{1798538100}, std::nullopt}));
    // Two decided appeals and then one that waits.
    EXPECT_EQ(groups[1].openAppeal(),
              (Grupa::Odwolanie{"o_309", QString("Proszę jeszcze raz."), UnixTime{1798365600}, std::nullopt}));
    EXPECT_EQ(groups[2].openAppeal(), std::nullopt); // every appeal decided
    EXPECT_EQ(groups[3].openAppeal(), std::nullopt); // an empty list

    // A copy is changed so that two appeals wait at once. With the decision at index 1 removed,
    // both o_301 and o_309 are open, and the earlier entry, o_301, is returned.
    auto twoOpen = groups[1];
    twoOpen.odwolania->at(1).decyzja.reset();
    EXPECT_EQ(twoOpen.openAppeal()->id, u"o_301");
}

TEST(RwZgloszenia, AGroupOfOnlyItsRequiredMembers)
{
    // These seven members are enough for a group to decode. Everything else must be left at its
    // default, or the comparison with the hand-built group fails.
    const auto group = rwDecode<Grupa>(
        R"({"id":"g_1","ids":["z_1"],"rodzaj":"spam","opisy":[],"pierwsze":1798000000,"ostatnie":1798000000,"ile":1})");
    Grupa expected;
    expected.id = "g_1";
    expected.ids = {"z_1"};
    expected.rodzaj = "spam";
    expected.pierwsze = expected.ostatnie = UnixTime{1798000000};
    expected.ile = 1;
    EXPECT_EQ(group, expected);
    // Equal groups must give equal hashes for a given seed, whether they were decoded or built by
    // hand.
    EXPECT_EQ(qHash(group, 11), qHash(expected, 11));
    auto other = expected;
    // Setting one optional member is enough to make the group differ, so both the comparison and
    // the hash have to take rodzaje in.
    other.rodzaje = std::map<QString, std::int64_t>{{"spam", 1}};
    EXPECT_NE(group, other);
    EXPECT_NE(qHash(group), qHash(other));
}

TEST(RwNaduzycia, ReadsGuardsGaugesThresholdsAndBlocks)
{
    const auto answer = rwDecodeFixture<RwNaduzycia>("naduzycia.json");
    ASSERT_EQ(answer.straznicy.size(), 18u);
    const auto& searches = answer.straznicy[5];
    EXPECT_EQ(searches.nazwa, u"wyszukania_nazw");
    EXPECT_EQ(searches.limit, 60);
    EXPECT_EQ(searches.okno, 60);
    EXPECT_EQ(searches.blokada, 300);
    EXPECT_TRUE(searches.rosnie);
    EXPECT_EQ(searches.odbite1H, 211);
    EXPECT_EQ(searches.zablokowane, 2);
    // Keys are kept as text, because a guard may hold a single address or a whole range such as
    // 2001:db8:7c1::/48. The list has two entries, which matches zablokowane.
    EXPECT_EQ(searches.lista, (std::vector<RwNaduzycia::Zablokowany>{{"198.51.100.23", UnixTime{1798538340}},
                                                                     {"2001:db8:7c1::/48", UnixTime{1798537980}}}));
    // A guard that counts its blocks without naming them, and one that names none.
    EXPECT_EQ(answer.straznicy[2].zablokowane, 1);
    EXPECT_EQ(answer.straznicy[2].lista, std::nullopt);
    // An empty list and a missing one are different answers: here the guard sent a list with
    // nothing in it. The number of blocks therefore has to come from zablokowane and not from the
    // list.
    EXPECT_EQ(answer.straznicy[0].lista, std::vector<RwNaduzycia::Zablokowany>{});
    EXPECT_EQ(answer.straznicy[17].nazwa, u"proby_sesji");

    EXPECT_EQ(answer.reczne, 3);
    EXPECT_TRUE(answer.relay);
    using Gauge = std::vector<std::optional<double>>;
    // A gauge is a list whose second entry may be null, as in pushe, or left out, as in wyzwania.
    // Code that wants the second number has to check both the size and the value.
    const std::map<QString, Gauge> gauges{
        {"konta_doba", {37, 500}}, {"kody", {1423, 20000}}, {"pushe", {5120, std::nullopt}}, {"wyzwania", {12}}};
    EXPECT_EQ(answer.limity, gauges);
    EXPECT_EQ(answer.progi.size(), 8u);
    EXPECT_EQ(answer.progi.at("account_daily_limit"), 500);
    EXPECT_EQ(answer.progi.at("challenge_ip_limit"), 30);
    // zmienione carries the values themselves and not only the names: account_daily_limit is 500
    // here and in progi.
    const std::map<QString, double> changed{{"account_daily_limit", 500}, {"parcel_poster_limit", 120}};
    EXPECT_EQ(answer.zmienione, changed);
    EXPECT_FALSE(answer.kodyWstrzymane);
    ASSERT_TRUE(answer.blokady);
    ASSERT_EQ(answer.blokady->size(), 3u);
    EXPECT_EQ(answer.blokady->at(0),
              (RwNaduzycia::Blokada{"nadawca", "q7XvN2bLk9RfT4wYp1MzC8dHs6GjE3uA0oKiV5nWyQe", UnixTime{1799143200},
                                    "Spam z kasynem, Z-24833.", UnixTime{1798536000}}));
    EXPECT_EQ(answer.blokady->at(2).wartosc, u"2001:db8:4f2a::/48");

    // With the relay down the answer still decodes. Guards and gauges are empty, while blokady is
    // nullopt, which tells "not known" from "no blocks".
    const auto down = rwDecodeFixture<RwNaduzycia>("naduzycia-bez-relay.json");
    EXPECT_FALSE(down.relay);
    EXPECT_TRUE(down.kodyWstrzymane);
    EXPECT_TRUE(down.straznicy.empty());
    EXPECT_TRUE(down.limity.empty());
    EXPECT_EQ(down.blokady, std::nullopt);
}

TEST(RwZgloszenia, AnyFaultFailsTheWholeAnswer)
{
    const auto reports = rwSpoiler<RwZgloszenia>("zgloszenia-otwarte.json");
    const auto abuse = rwSpoiler<RwNaduzycia>("naduzycia.json");
    // Optional parts may be missing, but once present they must be complete: a karta without nazwa
    // or a zablokowany without koniec refuses the whole answer. Null is allowed inside a gauge but
    // not in place of one. The value for reczne, 18446744073709551615, is the largest unsigned
    // 64-bit number; forced into a signed member it would turn into -1, so it has to be refused.
    const RwRefusal cases[] = {
        {"a group without its reports' ids", reports([](Json::Value& v) { v["zgloszenia"][3].erase("ids"); })},
        {"a count of a fraction", reports([](Json::Value& v) { v["zgloszenia"][0]["ile"] = 2.5; })},
        {"open groups as text", reports([](Json::Value& v) { v["ile_otwartych"] = "4"; })},
        {"a kind count of a fraction", reports([](Json::Value& v) { v["zgloszenia"][0]["rodzaje"]["fraud"] = 0.5; })},
        {"a card without its name", reports([](Json::Value& v) { v["zgloszenia"][0]["karta"].erase("nazwa"); })},
        {"a block without its end", reports([](Json::Value& v) { v["zgloszenia"][1]["zablokowany"].erase("koniec"); })},
        {"a view without its parcels", reports([](Json::Value& v) { v["zgloszenia"][1]["widok"].erase("paczki"); })},
        {"openings beyond 64 bits", reports([](Json::Value& v) { v["zgloszenia"][2]["dowod"]["otwarcia"] = 1e30; })},
        {"a sender account as a list",
         reports([](Json::Value& v) { v["zgloszenia"][2]["nadawca_konto"] = Json::Value::array(); })},
        {"confirmed as text", reports([](Json::Value& v) { v["zgloszenia"][2]["potwierdzony"] = "tak"; })},
        {"an appeal without its time",
         reports([](Json::Value& v) { v["zgloszenia"][0]["odwolania"] = Json::parse(R"([{"id":"o_1"}])"); })},
        {"evidence space without a ceiling", reports([](Json::Value& v) { v["miejsce_dowodow"].erase("sufit"); })},
        {"a guard without its window", abuse([](Json::Value& v) { v["straznicy"][4].erase("okno"); })},
        {"blocked of a fraction", abuse([](Json::Value& v) { v["straznicy"][5]["zablokowane"] = 2.5; })},
        {"a listed key without its end", abuse([](Json::Value& v) { v["straznicy"][5]["lista"][0].erase("do"); })},
        {"a gauge of text", abuse([](Json::Value& v) { v["limity"]["kody"][0] = "1423"; })},
        {"a gauge of null", abuse([](Json::Value& v) { v["limity"]["kody"] = nullptr; })},
        {"a threshold of null", abuse([](Json::Value& v) { v["progi"]["account_ip_limit"] = nullptr; })},
        {"manual blocks beyond 64 bits", abuse([](Json::Value& v) { v["reczne"] = 18446744073709551615u; })},
        {"a manual block without its start", abuse([](Json::Value& v) { v["blokady"][1].erase("od"); })},
        {"no paused flag", abuse([](Json::Value& v) { v.erase("kody_wstrzymane"); })},
    };
    expectEachRefused(cases);
}
