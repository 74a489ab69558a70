/*
 * Decodes JSON sample answers into a team list and log pages, then checks their values, the hash
 * chain, the server signatures and the time order, and that malformed answers are refused whole. A
 * log entry is read in two steps: RwDziennik keeps its content as raw text, and RwTrescWpisu::read
 * parses that text separately. Unreadable content therefore costs one entry, while a fault in the
 * page around it costs the whole answer. Expected values are tied to the fixture files, so the two
 * must change together.
 */
#include "kit/console/RwDziennik.h"
#include "kit/console/RwTrescWpisu.h"
#include "kit/console/RwZespol.h"

#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "base/Sha256.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace plivok;
using namespace plivok::test;

TEST(RwZespol, ReadsTheTeamAndItsDoors)
{
    const auto team = rwDecodeFixture<RwZespol>("zespol.json");
    EXPECT_FALSE(team.drzwi);
    EXPECT_TRUE(rwDecodeFixture<RwZespol>("zespol-drzwi.json").drzwi);
    // Stops the test on a wrong count, because the fixed indexes below would run past a shorter
    // list.
    ASSERT_EQ(team.zespol.size(), 5u);
    EXPECT_EQ(team.zespol[0].rola, u"wlasciciel");
    EXPECT_EQ(team.zespol[0].ostatnio, UnixTime{1798534860});
    // A valid key never used, and a revoked one.
    const auto& observer = team.zespol[3];
    EXPECT_EQ(observer, (RwZespol::Osoba{"8A27F0C3D61E4B95", "Michał Dąbrowski", "obserwator", "Laptop domowy",
                                         UnixTime{1797328800}, "Paweł Kamiński", std::nullopt, std::nullopt}));
    const auto& revoked = team.zespol[4];
    EXPECT_EQ(revoked.kluczId, u"E05C3A9172BD8F46");
    EXPECT_EQ(revoked.odwolano, UnixTime{1790762400});
    // The last use lies 432000 seconds, five days, before the revocation.
    EXPECT_EQ(revoked.ostatnio, UnixTime{1790330400});
    EXPECT_NE(observer, revoked);
    // Equal people must hash equally even when decoded from different files, so both fixtures have
    // to keep the same person at index 3.
    EXPECT_EQ(qHash(observer), qHash(rwDecodeFixture<RwZespol>("zespol-drzwi.json").zespol[3]));
}

TEST(RwDziennik, ReadsAPageOfTheLog)
{
    const auto page = rwDecodeFixture<RwDziennik>("dziennik.json");
    ASSERT_EQ(page.wpisy.size(), 200u);
    EXPECT_EQ(page.wpisy.front().n, 1200);
    EXPECT_EQ(page.wpisy.back().n, 1001);
    // The count covers the whole log, not the page: 200 entries arrive here, numbered 1200 down to
    // 1001.
    EXPECT_EQ(page.ile, 1200);
    ASSERT_TRUE(page.glowa);
    EXPECT_EQ(page.glowa->n, 1200);
    EXPECT_EQ(page.glowa->skrot, page.wpisy.front().skrot);
    // The content stays the text that was hashed, byte for byte.
    EXPECT_EQ(
        page.wpisy.front().tresc,
        uR"({"n":1200,"at":1798538305,"kto":"C4E81B07A9D2F356","imie":"Paweł Kamiński","rodzaj":"zajrzenie","tekst":"Zajrzano do konta 3b7f0e1c9d24: zgłoszenie Z-24817."})");
    // A 64-byte signature takes 86 Base64 characters, or 88 with two padding signs; both forms
    // occur and stay as sent.
    EXPECT_EQ(page.wpisy[3].podpisSerwera.size(), 88); // padded
    EXPECT_EQ(page.wpisy[0].podpisSerwera.size(), 86);

    const auto chain = rwDecodeFixture<RwDziennik>("dziennik-lancuch.json");
    EXPECT_EQ(chain.wpisy.size(), 20u);
    EXPECT_EQ(chain.wpisy.front().n, 1181);
    EXPECT_EQ(chain.ile, std::nullopt);
}

TEST(RwDziennik, TheSampleChainHoldsTogetherUnderTheSampleServersKey)
{
    // The public key that the sample answers' README gives.
    const auto key = *Base64Url::decode(u"DS_xGxYtT4EYdCNQQVz0fxNEdOSF19PglYJxZEc_fx0");
    const auto hex = [](const Sha256::Digest& digest) {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest.data()), Sha256::size).toHex());
    };
    for (const char* file : {"dziennik-lancuch.json", "dziennik-niepelny.json"}) {
        auto entries = rwDecodeFixture<RwDziennik>(file).wpisy;
        // Links are checked from older to newer, so a page that starts with its newest entry is
        // turned round first.
        if (entries.front().n > entries.back().n)
            std::ranges::reverse(entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            // The first entry's predecessor is not on the page, so its link is used only as input
            // to the hash.
            if (i > 0)
                EXPECT_EQ(e.poprzedni, entries[i - 1].skrot) << file << " " << e.n;
            // The hash covers a label line, the previous hash as hex text and the content, with no
            // newline at the end. Writing the JSON out again with other spacing or key order would
            // change the digest.
            EXPECT_EQ(e.skrot, hex(Sha256::hash(("reruvu v1 dziennik\n" + e.poprzedni + "\n" + e.tresc).toUtf8())))
                << file << " " << e.n;
            const auto signatureBytes = Base64Url::decodeLenient(e.podpisSerwera);
            ASSERT_TRUE(signatureBytes) << file << " " << e.n;
            // The signature covers the hash's hex text under its own label, not the content
            // directly; the check above ties that hash to the content.
            EXPECT_TRUE(Ed25519::verify(key, ("reruvu v1 wpis\n" + e.skrot).toUtf8(), *signatureBytes))
                << file << " " << e.n;
        }
    }
}

TEST(RwDziennik, TheSampleLogRunsForwardInTime)
{
    // A chain only grows at its end, so a later number never carries an earlier time.
    for (const char* file : {"dziennik.json", "dziennik-lancuch.json"}) {
        auto entries = rwDecodeFixture<RwDziennik>(file).wpisy;
        std::ranges::sort(entries, {}, &RwDziennik::Wpis::n);
        // Equal times pass. Calling value() needs content that reads, so dziennik-niepelny.json,
        // which has entries that don't, cannot join this list.
        for (std::size_t i = 1; i < entries.size(); ++i)
            EXPECT_LE(RwTrescWpisu::read(entries[i - 1].tresc).value().at,
                      RwTrescWpisu::read(entries[i].tresc).value().at)
                << file << " " << entries[i].n;
    }
}

TEST(RwTrescWpisu, ReadsEachEntrysContentAndLeavesOutWhatDoesNotRead)
{
    const auto page = rwDecodeFixture<RwDziennik>("dziennik.json");
    for (const auto& entry : page.wpisy) {
        const auto content = RwTrescWpisu::read(entry.tresc);
        ASSERT_TRUE(content) << entry.n;
        // The number is held twice, and only the copy inside the content is covered by the hash,
        // so the two must agree.
        EXPECT_EQ(content->n, entry.n);
    }
    EXPECT_EQ(RwTrescWpisu::read(page.wpisy.front().tresc),
              (RwTrescWpisu{1200, UnixTime{1798538305}, "C4E81B07A9D2F356", "Paweł Kamiński", "zajrzenie",
                            "Zajrzano do konta 3b7f0e1c9d24: zgłoszenie Z-24817."}));

    const auto broken = rwDecodeFixture<RwDziennik>("dziennik-niepelny.json");
    std::vector<std::int64_t> readable;
    for (const auto& entry : broken.wpisy)
        if (RwTrescWpisu::read(entry.tresc))
            readable.push_back(entry.n);
    EXPECT_EQ(readable, (std::vector<std::int64_t>{1200, 1197, 1196}));

    // A whole number written as 1.0 reads but 1.5 does not, while the time may carry a fraction.
    // Unknown keys are ignored; a missing or null field, or text after the closing brace, makes
    // the read fail.
    const std::pair<const char*, bool> cases[] = {
        {R"({"n":1,"at":2.5,"kto":"serwer","imie":"serwer","rodzaj":"serwer","tekst":"t","nowe":1})", true},
        {R"({"n":1.0,"at":2,"kto":"k","imie":"i","rodzaj":"r","tekst":"t"})", true},
        {R"({"n":1.5,"at":2,"kto":"k","imie":"i","rodzaj":"r","tekst":"t"})", false},
        {R"({"n":1,"at":2,"kto":"k","imie":"i","rodzaj":"r"})", false},
        {R"({"n":1,"at":null,"kto":"k","imie":"i","rodzaj":"r","tekst":"t"})", false},
        {R"(null)", false},
        {R"([1])", false},
        {R"({"n":1,"at":2,"kto":"k","imie":"i","rodzaj":"r","tekst":"t"} x)", false},
        {"", false},
    };
    for (const auto& [text, reads] : cases)
        EXPECT_EQ(RwTrescWpisu::read(QString::fromUtf8(text)).has_value(), reads) << text;
}

TEST(RwDziennik, AnyFaultFailsTheWholeAnswer)
{
    const auto page = rwSpoiler<RwDziennik>("dziennik-lancuch.json");
    const auto team = rwSpoiler<RwZespol>("zespol.json");
    // Each case makes one edit to a sample that decodes in the tests above, so a refusal points to
    // that edit. For example, 1e21 exceeds the signed 64-bit limit of about 9.2e18, and 1 does not
    // pass for true.
    const RwRefusal cases[] = {
        {"no entries", page([](Json::Value& v) { v.erase("wpisy"); })},
        {"an entry number of a fraction", page([](Json::Value& v) { v["wpisy"][4]["n"] = 1185.5; })},
        {"an entry without its signature", page([](Json::Value& v) { v["wpisy"][7].erase("podpis_serwera"); })},
        {"content as an object", page([](Json::Value& v) { v["wpisy"][0]["tresc"] = Json::Value::object(); })},
        {"a head without its hash", page([](Json::Value& v) { v["glowa"].erase("skrot"); })},
        {"a head number beyond 64 bits", page([](Json::Value& v) { v["glowa"]["n"] = 1e21; })},
        {"a count as text", page([](Json::Value& v) { v["ile"] = "1200"; })},
        {"a team without its doors", team([](Json::Value& v) { v.erase("drzwi"); })},
        {"doors as a number", team([](Json::Value& v) { v["drzwi"] = 1; })},
        {"a person without who added them", team([](Json::Value& v) { v["zespol"][1].erase("dodal"); })},
        {"a revocation as text", team([](Json::Value& v) { v["zespol"][4]["odwolano"] = "wczoraj"; })},
    };
    expectEachRefused(cases);
}
