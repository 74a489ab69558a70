/*
 * Checks what is written to disk and how damaged or odd input is read back. Each kind of file
 * answers trouble in its own way: the people file reports a reason, the cards file skips what it
 * cannot read, and delivered shares throw on a wrong shape but repair missing times. The last test
 * covers the rules for a relay account's address and token.
 */
#include "Cards.h"

#include "base/PrivateFile.h"
#include "kit/people/CardsFile.h"
#include "kit/people/DeliveredShares.h"
#include "kit/people/PeopleFile.h"
#include "kit/people/RelayAccountCheck.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plivok {
namespace {

using namespace test;
using Loaded = PeopleFile::Loaded;

TEST(PeopleFile, ReadsOrSaysWhyNot)
{
    const auto folder = freshFolder("file");
    // A missing file gives the default result, distinct from unreadable, so a first start is not
    // mistaken for damage.
    EXPECT_EQ(PeopleFile::load(folder / "missing.json"), Loaded{});
    // An empty file counts as a format error and not as an empty list.
    const std::pair<QByteArray, QString> cases[] = {
        {"", u"format"_s}, {"nie json", u"format"_s}, {"{\"list\":[{}]}", u"format"_s}};
    for (const auto& [bytes, reason] : cases) {
        PrivateFile::write(bytes, folder / "bad.json");
        EXPECT_EQ(PeopleFile::load(folder / "bad.json"), (Loaded{Loaded::Case::unreadable, {}, reason}));
    }
    // A folder under the file's name exists but cannot be read as a file, which separates the
    // reading reason "odczyt" from the parsing reason "format".
    std::filesystem::create_directory(folder / "folder.json");
    EXPECT_EQ(PeopleFile::load(folder / "folder.json").reason, u"odczyt"_s);

    const People people{{entry(device(1, u"Ola"_s, 'A'), Person::State::added)}};
    const auto file = folder / "deeper" / "people.json";
    PeopleFile::save(people, file);
    EXPECT_EQ(PeopleFile::load(file), (Loaded{Loaded::Case::people, people, {}}));
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CardsFile, OneBrokenCardSpoilsNothing)
{
    const DeviceCard first = device(1, u"Ola"_s, 'A'), third = device(3, u"Jan"_s);
    // The middle card lacks most fields and is dropped by itself, while its neighbours stay in
    // order. The third has no mailbox, so absent optional fields are tried as well.
    const QByteArray json = "[" + Json::encode(first) + ",{\"v\":1,\"id\":\"x\"}," + Json::encode(third) + "]";
    EXPECT_EQ(CardsFile::decode(json), (std::vector<DeviceCard>{first, third}));
    EXPECT_TRUE(CardsFile::decode("{\"cards\":[]}").empty());
    EXPECT_TRUE(CardsFile::decode("[").empty());

    const auto folder = freshFolder("cards");
    EXPECT_TRUE(CardsFile::load(folder / "none.json").empty());
    const std::vector<DeviceCard> cards{first, third};
    CardsFile::save(cards, folder / "in" / "cards.json");
    EXPECT_EQ(CardsFile::load(folder / "in" / "cards.json"), cards);
}

TEST(DeliveredShares, HashesAreShortAndUrlSafe)
{
    // SHA-256 of "abc" from RFC 6234, its first 16 bytes.
    EXPECT_EQ(DeliveredShares::hash(u"abc"), u"ungWv48Bz-pBQUDeXa4iIw"_s);
    DeliveredShares shares;
    shares.insert(u"abc", at(100));
    shares.insert(u"abc", at(200));
    EXPECT_TRUE(shares.contains(u"abc"));
    // The second insert of the same share changes nothing, so its age counts from the first
    // delivery.
    EXPECT_EQ(shares.times, std::vector<std::int64_t>{100});
}

TEST(DeliveredShares, ForgetsByAgeBeyondTheNewestFiveHundred)
{
    const std::int64_t old = nowSeconds - 15 * 86'400;
    DeliveredShares shares;
    for (int i = 0; i < 501; ++i) {
        shares.hashes.push_back(QString::number(i));
        shares.times.push_back(i < 3 ? old : nowSeconds);
    }
    // The insert makes 502 entries, three of them 15 days old. Only "0" and "1" go, because
    // removal stops at 500 entries even though "2" is just as old.
    shares.insert(u"new", now);
    EXPECT_EQ(shares.count(), 500u);
    EXPECT_EQ(shares.hashes.front(), u"2"_s) << "the newest five hundred stay whatever their age";

    DeliveredShares blocked;
    for (int i = 0; i < 600; ++i) {
        blocked.hashes.push_back(QString::number(i));
        blocked.times.push_back(i == 0 ? nowSeconds : old);
    }
    // Forgetting works from the front and stops at the first young entry, so 599 old ones stay
    // behind it and the count rises from 600 to 601.
    blocked.insert(u"new", now);
    EXPECT_EQ(blocked.count(), 601u) << "old entries behind a young one wait";

    DeliveredShares full;
    for (int i = 0; i < 5000; ++i) {
        full.hashes.push_back(QString::number(i));
        full.times.push_back(nowSeconds);
    }
    // Age does not matter at the upper limit: all 5,000 are young, and the new one still pushes
    // out "0".
    full.insert(u"new", now);
    EXPECT_EQ(full.count(), 5000u);
    EXPECT_EQ(full.hashes.front(), u"1"_s);
}

TEST(DeliveredShares, StoredTimesThatDoNotPairAreRenewed)
{
    QByteArray hashes = "[";
    for (int i = 0; i < 6000; ++i)
        hashes += (i ? ",\"h" : "\"h") + QByteArray::number(i) + "\"";
    hashes += "]";
    // With no times to pair, the last 5,000 of 6,000 hashes are kept, from h1000 on, and each gets
    // the time passed in, so they age from now instead of vanishing at once.
    const DeliveredShares none = DeliveredShares::decode("{\"hashes\":" + hashes + "}", at(77));
    EXPECT_EQ(none.count(), 5000u);
    EXPECT_EQ(none.hashes.front(), u"h1000"_s);
    EXPECT_EQ(none.times, std::vector<std::int64_t>(5000, 77));
    const DeliveredShares paired = DeliveredShares::decode(R"({"hashes":["a","b"],"times":[1,2]})", at(77));
    EXPECT_EQ(paired.times, (std::vector<std::int64_t>{1, 2}));
    // Decoding with another time gives an equal value, so stored times that do pair are used as
    // they are.
    EXPECT_EQ(DeliveredShares::decode(paired.encode(), at(5)), paired);
    // Only "times" may be left out: missing hashes throw, and so do times of the wrong type.
    EXPECT_THROW((void)DeliveredShares::decode(R"({"times":[1]})", now), JsonError);
    EXPECT_THROW((void)DeliveredShares::decode(R"({"hashes":[],"times":"x"})", now), JsonError);
}

TEST(RelayAccountCheck, ServerAndTokenMustBothHold)
{
    const QString good(16, u'a');
    // The token must have 16 to 256 characters. Those ending in "=" and "+" are 16 long as well,
    // so it is the character that fails them, not the length. Plain http is refused even for
    // localhost.
    const std::tuple<const char*, QString, bool> cases[] = {
        {"https://relay.example", good, true},
        {"https://relay.example", QString(256, u'_'), true},
        {"https://relay.example", QString(15, u'a'), false},
        {"https://relay.example", QString(257, u'a'), false},
        {"https://relay.example", good.left(15) + u'=', false},
        {"https://relay.example", good.left(15) + u'+', false},
        {"http://relay.example", good, false},
        {"http://localhost", good, false},
    };
    for (const auto& [server, token, acceptable] : cases)
        EXPECT_EQ(RelayAccountCheck::isAcceptable({*UrlText::parse(QString::fromLatin1(server)), token}), acceptable)
            << server << " " << token.size();
}

} // namespace
} // namespace plivok
