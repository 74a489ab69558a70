/*
 * Covers commands that wait for approval, read both singly and as a list, and the rule for which
 * ids are accepted. The two readings differ on purpose in these tests: a single command keeps
 * whatever id it was sent, while the list checks each id and moves entries it can't use to
 * pominiete. One bad entry therefore costs only itself in a list, but a fault in a single command
 * refuses the answer.
 */
#include "kit/console/RwPolecenie.h"
#include "kit/console/RwJson.h"
#include "kit/console/RwPolecenia.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace plivok;
using namespace plivok::test;

TEST(RwPolecenie, ReadsTheWaitingCommands)
{
    const auto waiting = rwDecodeFixture<RwPolecenia>("polecenia.json");
    ASSERT_EQ(waiting.polecenia.size(), 2u);
    // A reference into waiting, which has to stay alive for as long as deletion is used, here to
    // the end of the test.
    const auto& deletion = waiting.polecenia[0];
    EXPECT_EQ(deletion.id, u"c1f04b9e7a2d4c68b3e5f0a1d2c3b4a5");
    EXPECT_EQ(deletion.rodzaj, u"usun_konto");
    EXPECT_EQ(deletion.opis, u"Usunięcie konta 5fe2a81b0c77 razem z jego paczkami i nazwami.");
    EXPECT_EQ(deletion.stan, u"czeka");
    EXPECT_EQ(deletion.powod, u"Konto wyłącznie do rozsyłania spamu, Z-24833.");
    EXPECT_TRUE(deletion.tresc.startsWith(u"eyJyb2R6YWoiOiJ1c3VuX2tvbnRvIiwi"));
    // What the second key signs: a deletion reaches its account through one device, and says nothing more.
    const auto content = Json::parse(QByteArray::fromBase64(deletion.tresc.toLatin1(), QByteArray::Base64UrlEncoding));
    const auto& dane = content.at("dane");
    // The size and the contains check work together: one member, and that member is urzadzenie, so
    // any further field added to the content fails the test.
    ASSERT_TRUE(dane.is_object());
    EXPECT_EQ(dane.size(), 1u) << dane.dump();
    EXPECT_TRUE(dane.contains("urzadzenie") && dane.at("urzadzenie").is_string()) << dane.dump();
    EXPECT_EQ(deletion.autor, u"Paweł Kamiński");
    EXPECT_EQ(deletion.podpisy,
              (std::vector<RwPolecenie::Podpis>{{"C4E81B07A9D2F356", "Paweł Kamiński", UnixTime{1798536600}}}));
    // One signature of the two needed is present, which fits the state czeka; the finished sample
    // below carries both.
    EXPECT_EQ(deletion.wymaga, 2);
    EXPECT_EQ(deletion.utworzone, UnixTime{1798536600});
    // 1798623000 - 1798536600 = 86400, so this command expires a day after it was made.
    EXPECT_EQ(deletion.wygasa, UnixTime{1798623000});
    EXPECT_FALSE(deletion.zatwierdzoneSsh);
    EXPECT_TRUE(rwDecodeFixture<RwPolecenia>("polecenia-puste.json").polecenia.empty());

    const auto done = rwDecodeFixture<RwPolecenie>("polecenie-wykonane.json");
    EXPECT_EQ(done.stan, u"wykonane");
    // The same command at a later stage: the id stays while the state and the signatures change,
    // so equality has to look beyond the id.
    EXPECT_EQ(done.id, deletion.id);
    ASSERT_EQ(done.podpisy.size(), 2u);
    // The fraction of a second survives the read; rounding the time to whole seconds would fail
    // here.
    EXPECT_EQ(done.podpisy[1].at, UnixTime{1798538404.75});
    EXPECT_NE(done, deletion);
    EXPECT_EQ(rwDecodeFixture<RwPolecenie>("polecenie-przekazane.json").stan, u"przekazane");
    EXPECT_EQ(rwDecodeFixture<RwPolecenie>("polecenie-odrzucone.json").stan, u"odrzucone");
    EXPECT_TRUE(rwDecodeFixture<RwPolecenie>("polecenie-ssh.json").zatwierdzoneSsh);
    EXPECT_EQ(rwDecodeFixture<RwPolecenie>("polecenie-czeka.json").rodzaj, u"zmien_role");
    EXPECT_EQ(qHash(deletion), qHash(rwDecodeFixture<RwPolecenia>("polecenia.json").polecenia[0]));
}

TEST(RwPolecenie, OnlyIdsSafeInAPathAndAShellLineAreTaken)
{
    // The accepted characters are ASCII letters, digits, '-' and '_', and at least one is needed.
    // The rows ending in a line break matter because '$' in many regex dialects also matches just
    // before a final newline. The row with a NUL gives its length, since a plain literal would be
    // cut at "ab".
    const std::pair<QString, bool> cases[] = {
        {"c1f04b9e7a2d4c68b3e5f0a1d2c3b4a5", true},
        {"Polecenie_7-B", true},
        {"-", true},
        {"_", true},
        {"", false},
        {"../../v1/zespol", false},
        {"abc/podpis", false},
        {"abc?x=1", false},
        {"abc#x", false},
        {"%2e%2e", false},
        {"a.b", false},
        {"a b", false},
        {"abc;reboot", false},
        {"$(reboot)", false},
        {"`id`", false},
        {"abc|sh", false},
        {"abc&", false},
        {"a'b", false},
        {"a\"b", false},
        {"abc\n", false},
        {"abc\r", false},
        {"a\tb", false},
        {QStringView(u"ab\u0000c", 4).toString(), false},
        {"zażółć", false},
        {u"abc\u00A0"_qs, false},
        {u"\uFF41bc"_qs, false}, // a full-width letter
        {"a+b", false},
        {"a=b", false},
    };
    for (const auto& [id, safe] : cases) {
        EXPECT_EQ(RwPolecenie::isSafeId(id), safe) << id.toStdString();
        // The id check belongs to the waiting list, whose ids go into paths and into a shell line.
        auto row =
            rwDecodeChanged<RwPolecenie>("polecenie-czeka.json", [&id](Json::Value& v) { v["id"] = id.toStdString(); });
        // Reading a single command doesn't apply the id rule, so code that builds a path or a
        // shell line from such an id must call isSafeId itself.
        EXPECT_EQ(row.id, id) << "an answer keeps its id as sent";
        auto item = Json::parse(rwFixture("polecenie-czeka.json"));
        item["id"] = id.toStdString();
        // The nested braces make an object with the one key polecenia, holding an empty array that
        // the next line fills.
        Json::Value list = {{"polecenia", Json::Value::array()}};
        list["polecenia"].push_back(item);
        const auto waiting = rwDecode<RwPolecenia>(Json::dump(list));
        // The two sizes add up to one for each id, so an entry is either listed or noted as left
        // out, and never vanishes silently.
        EXPECT_EQ(waiting.polecenia.size(), safe ? 1u : 0u) << id.toStdString();
        EXPECT_EQ(waiting.pominiete.size(), safe ? 0u : 1u) << id.toStdString();
    }
}

TEST(RwPolecenie, ACommandThatDoesNotReadIsLeftOutOfTheListAlone)
{
    const auto first = rwDecodeFixture<RwPolecenia>("polecenia.json").polecenia.at(0);
    // Leaves four entries: the first untouched, the second with a bad id, then two copies of the
    // first, one renamed to a1 and one without an id. The good entry after the bad one shows that
    // reading goes on.
    const auto list = rwDecodeChanged<RwPolecenia>("polecenia.json", [](Json::Value& v) {
        auto& all = v["polecenia"];
        all[1]["id"] = "x/../y\n";
        all.push_back(all[0]);
        all[2]["id"] = "a1";
        all.push_back(all[0]);
        all[3].erase("id");
    });
    ASSERT_EQ(list.polecenia.size(), 2u);
    EXPECT_EQ(list.polecenia[0], first);
    EXPECT_EQ(list.polecenia[1].id, "a1");
    // The line break in the bad id is replaced by '?'. An entry with no id is named by its place
    // counted from one, so index 3 becomes #4.
    EXPECT_EQ(list.pominiete, (std::vector<QString>{"x/../y?", "#4"})) << "printable in a log line";
    // What was left out is no part of the list as written.
    EXPECT_FALSE(Json::toValue(list, rwJsonOptions()).dump().contains("x/../y"));
}

TEST(RwPolecenie, AnyFaultFailsTheWholeAnswer)
{
    // Starts from the finished command because that sample has two signatures, and one row below
    // spoils the second.
    const auto command = rwSpoiler<RwPolecenie>("polecenie-wykonane.json");
    // Here a missing id or one of the wrong type is an error, whereas an unsafe but textual id is
    // not. The value for 64 bits is 2^63, one more than the largest signed number.
    const RwRefusal cases[] = {
        {"no id", command([](Json::Value& v) { v.erase("id"); })},
        {"an id of null", command([](Json::Value& v) { v["id"] = nullptr; })},
        {"an id as a number", command([](Json::Value& v) { v["id"] = 7; })},
        {"no content", command([](Json::Value& v) { v.erase("tresc"); })},
        {"signatures needed of a fraction", command([](Json::Value& v) { v["wymaga"] = 1.5; })},
        {"signatures needed beyond 64 bits", command([](Json::Value& v) { v["wymaga"] = 9223372036854775808u; })},
        {"a signature without its key", command([](Json::Value& v) { v["podpisy"][1].erase("klucz_id"); })},
        {"a signature time as text", command([](Json::Value& v) { v["podpisy"][0]["at"] = "teraz"; })},
        {"no terminal approval flag", command([](Json::Value& v) { v.erase("zatwierdzone_ssh"); })},
        {"no expiry", command([](Json::Value& v) { v.erase("wygasa"); })},
    };
    expectEachRefused(cases);
}
