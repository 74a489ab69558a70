/*
 * Checks the verifying of a server's signed audit chain, both through a model that fetches it in
 * pages and directly on one long page. Entries are built so that each hash covers the one before,
 * and a test server hands them out from the number asked for. Tests then spoil, shorten or extend
 * the chain and compare the verdict, the pages requested and the stored head. That stored head
 * links the checks: a later one starts from it, so what an earlier check stored decides what the
 * next one asks for.
 */
#include "base/Base64Url.h"
#include "kit/console/Reruvu.h"

#include "tests/kit/console/ModelRig.h"
#include "tests/support/Wait.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace plivok {
namespace {

using test::ConsoleServer;
using test::ModelRig;

// A server's audit chain, hashed and signed as the protocol describes it, apart from the code under test.
struct Entry {
    // Numbers start at 1, so entry n sits at index n - 1. `poprzedni` repeats the `skrot` of the
    // entry before.
    std::int64_t n;
    std::string tresc, poprzedni, skrot, podpis;
};

// The previous hash is part of the input, so changing one entry invalidates the links of those
// after it. The result is 64 lowercase hex digits.
std::string hashOf(const std::string& previous, const std::string& tresc)
{
    return QCryptographicHash::hash(QByteArray::fromStdString("reruvu v1 dziennik\n" + previous + "\n" + tresc),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string signatureOf(const Ed25519::PrivateKey& key, const std::string& skrot)
{
    // What is signed is the hex text of the hash under its own label, not the content; the content
    // is covered only through the hash.
    const auto signature = key.sign(QByteArray::fromStdString("reruvu v1 wpis\n" + skrot));
    return Base64Url::encode(std::span<const std::uint8_t>(signature)).toStdString();
}

std::vector<Entry> chainOf(const Ed25519::PrivateKey& key, int count, const std::string& tekst = "wszedł")
{
    std::vector<Entry> entries;
    // The first entry has no predecessor, so 64 zeros take the place of its hash.
    std::string previous(64, '0');
    for (int n = 1; n <= count; ++n) {
        // The JSON is put together as text because the hash covers these exact bytes. `tekst` goes
        // in unescaped, so it must not hold quotes or backslashes.
        const auto tresc = R"({"n":)" + std::to_string(n)
                           + R"(,"at":1798538400,"kto":"0ED3A6AB957FF6F5","imie":"Ala","rodzaj":"wejscie","tekst":")"
                           + tekst + "\"}";
        const auto skrot = hashOf(previous, tresc);
        entries.push_back({n, tresc, previous, skrot, signatureOf(key, skrot)});
        previous = skrot;
    }
    return entries;
}

// Serves pages of up to 50 entries from "od" on, with the head it is given on the pages it is told to.
struct ChainServer {
    std::vector<Entry> entries;
    // Set apart from the entries, so that a test can name a head above or below the last entry
    // served.
    std::int64_t head = 0;
    std::function<bool(std::int64_t od)> withHead = [](std::int64_t) { return true; };
    std::function<bool(std::int64_t od)> empty = [](std::int64_t) { return false; };

    ConsoleServer::Reply page(const ConsoleServer::Seen& seen) const
    {
        // The target must contain "od="; stoll stops at the first character that is not a digit.
        const auto od = std::stoll(seen.target.substr(seen.target.find("od=") + 3));
        auto wpisy = nlohmann::json::array();
        for (const auto& entry : entries)
            if (entry.n >= od && wpisy.size() < 50 && !empty(od))
                wpisy.push_back({{"n", entry.n},
                                 {"tresc", entry.tresc},
                                 {"poprzedni", entry.poprzedni},
                                 {"skrot", entry.skrot},
                                 {"podpis_serwera", entry.podpis}});
        // Without a head "glowa" is still sent, as null. With one, its hash and signature are mere
        // "x", and a whole chain is still expected to pass.
        nlohmann::json body = {{"wpisy", wpisy}, {"glowa", nullptr}};
        if (withHead(od))
            body["glowa"] = {{"n", head}, {"skrot", "x"}, {"podpis_serwera", "x"}};
        return {200, body.dump()};
    }
};

class ChainCheck : public ::testing::Test {
protected:
    // Before the rig, so that it outlives the server that serves it.
    ChainServer chain;
    ModelRig rig;

    void SetUp() override
    {
        // 120 entries take three pages: 1 to 50, 51 to 100 and 101 to 120.
        chain.entries = chainOf(rig.console.key(), 120);
        chain.head = 120;
    }

    // The chain above from now on, as it changes.
    void serve()
    {
        // The page is made from `chain` at each request, so a test can change the chain between
        // checks without calling this again.
        rig.answer("/v1/dziennik/lancuch", [this](const ConsoleServer::Seen& seen) { return chain.page(seen); });
    }

    // A session on the first `count` entries of the chain, checked once, so that their head is stored.
    void openOnTheFirst(std::size_t count)
    {
        // `count` must not exceed the 120 entries of SetUp, or resize would append empty ones.
        chain.entries.resize(count);
        chain.head = std::int64_t(count);
        serve();
        rig.open();
        rig.settle();
    }

    std::vector<std::string> ods() const
    {
        std::vector<std::string> found;
        for (const auto& seen : rig.seen("/v1/dziennik/lancuch"))
            found.push_back(seen.target.substr(seen.target.find("od=") + 3));
        return found;
    }

    // Runs one more check and reduces its outcome to a string: "caly" with the count for a whole
    // chain, otherwise the message shown.
    QString verdict()
    {
        test::run(rig.model->checkChain());
        rig.settle();
        const auto& lancuch = rig.model->lancuch();
        return lancuch.kind == ReruvuLancuch::Kind::caly ? "caly " + QString::number(lancuch.ile) : lancuch.tekst;
    }

    std::optional<std::string> storedHead() const
    {
        const auto bytes = rig.secrets.load("reruvu.glowa");
        return bytes ? std::optional(bytes->toStdString()) : std::nullopt;
    }
};

TEST_F(ChainCheck, AWholeChainIsVerifiedPageByPageAndThenOnlyFromItsHead)
{
    // Serving has to be set up before open(), because opening already runs a check.
    serve();
    rig.open();
    rig.settle();
    EXPECT_EQ(rig.model->lancuch(), ReruvuLancuch::caly(120, rig.clock.now()));
    EXPECT_EQ(ods(), (std::vector<std::string>{"1", "51", "101"}));
    EXPECT_EQ(storedHead(), R"({"n":120,"skrot":")" + chain.entries.back().skrot + "\"}");

    EXPECT_EQ(verdict(), "caly 120");
    // The stored head itself is asked for again, not the entry after it, so its hash can be
    // compared with the stored one.
    EXPECT_EQ(ods().back(), "120") << "a second run asks only from the stored head";
    EXPECT_EQ(ods().size(), 4u);

    // The same text gives the same first 120 hashes, so this only appends ten entries. From 120 on
    // there are eleven, which fit one page.
    chain.entries = chainOf(rig.console.key(), 130);
    chain.head = 130;
    EXPECT_EQ(verdict(), "caly 130");
    EXPECT_EQ(ods().back(), "120");
    EXPECT_EQ(storedHead(), R"({"n":130,"skrot":")" + chain.entries.back().skrot + "\"}");
}

TEST_F(ChainCheck, VerdictsOfABrokenChain)
{
    rig.open(); // on an empty log: no head is stored
    const auto otherKey = Ed25519::PrivateKey::generate();
    struct Case {
        std::function<void(ChainServer&)> spoil;
        QString text;
        /// The pages asked for, by their "od".
        std::vector<std::string> ods;
    };
    // Indexes are one below the entry numbers: entries[16] is entry 17, and tresc[5] is the first
    // digit of its "n", so 17 becomes 97 and the hash no longer fits.
    const Case cases[] = {
        {[](ChainServer& server) { server.entries[16].tresc[5] = '9'; }, "Wpis nr 17 nie pasuje do łańcucha.", {"1"}},
        {[&](ChainServer& server) { server.entries[4].podpis = signatureOf(otherKey, server.entries[4].skrot); },
         "Wpis nr 5 nie pasuje do łańcucha.",
         {"1"}},
        {[&](ChainServer& server) {
             // Only the letter case is wrong: entry 3 is signed anew over its upper-case hash and
             // entry 4 points to it. The verdict still falls on entry 3, so the hash must match as
             // exact text.
             auto& entry = server.entries[2];
             entry.skrot = QByteArray::fromStdString(entry.skrot).toUpper().toStdString();
             entry.podpis = signatureOf(rig.console.key(), entry.skrot);
             server.entries[3].poprzedni = entry.skrot;
         },
         "Wpis nr 3 nie pasuje do łańcucha.",
         {"1"}},
        {[](ChainServer& server) { server.empty = [](std::int64_t od) { return od == 51; }; },
         "Łańcuch się urywa: sprawdzanie stanęło na wpisie nr 50.",
         {"1", "51"}},
        // A head that one page named and no later page reaches: the page that names none ends the paging.
        {[](ChainServer& server) { server.withHead = [](std::int64_t od) { return od == 1; }; },
         "Łańcuch się urywa: sprawdzanie stanęło na wpisie nr 100.",
         {"1", "51"}},
    };
    for (const auto& [spoil, text, asked] : cases) {
        ChainServer server = chain;
        spoil(server);
        // Each case serves its own spoiled copy, which leaves the fixture's chain whole for the
        // next one.
        rig.answer("/v1/dziennik/lancuch", [server](const ConsoleServer::Seen& seen) { return server.page(seen); });
        // Requests pile up over the cases, so only those after this count belong to the current
        // one. As no head gets stored, each case starts again at 1.
        const auto before = ods().size();
        EXPECT_EQ(verdict(), text) << text.toStdString();
        const auto all = ods();
        EXPECT_EQ(std::vector(all.begin() + std::ptrdiff_t(before), all.end()), asked) << text.toStdString();
        EXPECT_FALSE(storedHead()) << "a broken chain stores nothing";
    }
}

TEST_F(ChainCheck, ALogThatNamesNoHeadIsWholeUpToItsLastEntry)
{
    chain.withHead = [](std::int64_t) { return false; };
    serve();
    rig.open();
    rig.settle();
    // A page without a head asks for no further page.
    EXPECT_EQ(ods(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(rig.model->lancuch(), ReruvuLancuch::caly(50, rig.clock.now()));
    EXPECT_EQ(storedHead(), R"({"n":50,"skrot":")" + chain.entries[49].skrot + "\"}");

    // The next check goes on from there.
    EXPECT_EQ(verdict(), "caly 99");
    // A page from 50 on holds entries 50 to 99, hence the verdict of 99 although the chain has
    // 120.
    EXPECT_EQ(ods(), (std::vector<std::string>{"1", "50"}));
}

TEST_F(ChainCheck, ALogRewrittenOrShortenedBehindTheStoredHead)
{
    openOnTheFirst(40);
    ASSERT_EQ(rig.model->lancuch().ile, 40);
    // Kept for the end: none of the failed checks below may move the stored head.
    const auto head = storedHead();

    chain.head = 35; // entry 40 still there, but the server's head is below it
    EXPECT_EQ(verdict(), "Dziennik jest krótszy niż ten, który ten komputer widział.");
    chain.entries = chainOf(rig.console.key(), 40, "przepisane"); // the same numbers, another history
    chain.head = 40;
    EXPECT_EQ(verdict(), "Wpis nr 40 nie jest już tym, który ten komputer widział.");
    chain.entries.resize(39);
    EXPECT_EQ(verdict(), "Wpis nr 40 nie jest już tym, który ten komputer widział.") << "an empty first page";
    EXPECT_EQ(storedHead(), head);
}

TEST_F(ChainCheck, AnAnswerAfterACloseChangesNothing)
{
    openOnTheFirst(40);
    const auto lancuch = rig.model->lancuch();
    const auto head = storedHead();
    chain.entries = chainOf(rig.console.key(), 45, "przepisane"); // would be a broken chain
    chain.head = 45;
    // The reply is held so that the close falls between request and answer. Without the wait for
    // held() == 1, the session could close before the request was even out.
    rig.console.hold("/v1/dziennik/lancuch");
    rig.spawn(rig.model->checkChain());
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    rig.model->close("Zamknięty ręcznie.");
    rig.console.release();
    rig.settle();
    EXPECT_EQ(rig.model->lancuch(), lancuch);
    EXPECT_EQ(storedHead(), head);
    EXPECT_FALSE(rig.model->komunikat());
}

TEST(ChainCheckKeyring, AHeadThatCannotBeReadIsAnErrorOfTheCheck)
{
    ModelRig rig;
    test::PartlyLockedStore store;
    // The server's entry stays readable and only the head is locked, so opening gets as far as the
    // check. The head is read before the first page, which is why no request is seen.
    store.inner.write(rig.console.server().toJson(), "reruvu.serwer");
    store.locked = {"reruvu.glowa"};
    rig.make(&store);
    test::run(rig.model->open());
    EXPECT_EQ(rig.model->lancuch().kind, ReruvuLancuch::Kind::niesprawdzony);
    EXPECT_EQ(rig.model->komunikat(),
              "Nie mogę sprawdzić łańcucha, bo pęk kluczy jest zablokowany albo nie odpowiada.");
    EXPECT_TRUE(rig.seen("/v1/dziennik/lancuch").empty());
}

// A page long enough that its signatures are checked in many batches at once: the verdict is still that of
// a walk in order, the first entry that fails either way.
TEST(ChainPage, TheFirstEntryThatFailsWhicheverItsFault)
{
    const auto key = Ed25519::PrivateKey::generate();
    const auto otherKey = Ed25519::PrivateKey::generate();
    const auto pub = key.publicKey();
    const QByteArray serverKey(reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size()));
    const auto chain = chainOf(key, 600);
    struct Case {
        // These are indexes from 0, while `broken` is an entry number from 1: a bad signature at
        // 100 and a bad hash at 299 give 101.
        std::vector<int> badSignatures, badHashes;
        std::optional<std::int64_t> broken;
    };
    const Case cases[] = {
        {{}, {}, std::nullopt}, {{450}, {}, 451}, {{}, {299}, 300}, {{100}, {299}, 101},
        {{520, 40}, {299}, 41}, {{0}, {}, 1},     {{}, {599}, 600}, {{310}, {310}, 311},
    };
    for (const auto& [badSignatures, badHashes, broken] : cases) {
        std::vector<RwDziennik::Wpis> entries;
        for (const auto& entry : chain)
            entries.push_back({entry.n, QString::fromStdString(entry.tresc), QString::fromStdString(entry.poprzedni),
                               QString::fromStdString(entry.skrot), QString::fromStdString(entry.podpis)});
        // A signature by another key over the correct hash: the hash check passes and only the
        // signature fails.
        for (const int i : badSignatures)
            entries[std::size_t(i)].podpisSerwera =
                QString::fromStdString(signatureOf(otherKey, chain[std::size_t(i)].skrot));
        // The added space changes the content but neither the hash nor the signature, so only the
        // hash check fails.
        for (const int i : badHashes)
            entries[std::size_t(i)].tresc += u' ';
        const auto check = verifyChainPage(serverKey, QString(64, u'0'), entries);
        EXPECT_EQ(check.broken, broken);
        // The last good entry is the one before the broken one, or 600 when none is (601 - 1). If
        // entry 1 is broken this is 0: there is no last entry, and `previous` stays at the zeros
        // passed in.
        const std::int64_t last = broken.value_or(601) - 1;
        EXPECT_EQ(check.last, last > 0 ? std::optional(last) : std::nullopt);
        EXPECT_EQ(check.previous.toStdString(), last > 0 ? chain[std::size_t(last - 1)].skrot : std::string(64, '0'));
    }
}

} // namespace
} // namespace plivok
