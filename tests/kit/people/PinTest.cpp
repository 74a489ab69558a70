/*
 * Checks how pins, warnings, people and the whole list pass between JSON and memory, and what a
 * person derives from the pin. Strictness differs by field: a malformed key fails the whole read,
 * while a malformed seed just reads as none. Many inputs are JSON written by hand, so a change of
 * the stored form shows even where encoding and decoding still agree with each other. The last
 * test joins the parts into a full list and reads it back under the options of the people file.
 */
#include "Cards.h"

#include "kit/identity/DeviceIdentity.h"
#include "kit/people/PeopleFile.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;

// The text form of filled(1), as the first test shows by reading it into Pin::fresh(filled(1), 5).
const QString keyA = post(1);
const QString keyB = post(2);

// Decodes with the default options, unlike the list test at the end, which passes
// PeopleFile::options().
Pin readPin(const QByteArray& json)
{
    return Json::decode<Pin>(json);
}

TEST(Pin, ThreeKeysReadToAnEmptyPinAndWriteBackAsThree)
{
    const QByteArray json = "{\"person\":\"" + keyA.toUtf8() + "\",\"born\":5,\"seq\":0}";
    const Pin pin = readPin(json);
    EXPECT_EQ(pin, Pin::fresh(filled(1), 5));
    // Comparing bytes also fixes the order of the keys, and that fields without a value are left
    // out rather than written as null or empty lists.
    EXPECT_EQ(Json::encode(pin), json);
}

TEST(Pin, KeysMustBeStrictThirtyTwoBytes)
{
    // Thirty-two bytes are 256 bits, and 43 characters of six bits hold 258. The last character
    // therefore has two spare bits, which must be zero. "B" stands for 000001, so it sets one of
    // them.
    const QString good = keyA;
    const QString cases[] = {
        good.left(42) + u'=',                   // padded
        good.left(42) + u'+',                   // standard alphabet
        Base64Url::encode(QByteArray(31, 'x')), // 31 bytes
        Base64Url::encode(QByteArray(33, 'x')), // 33 bytes
        good.left(42) + u'B',                   // stray bits in the last character
    };
    // Each bad text is tried in three places: the required person key, the optional pendingKey and
    // an element of devices. An optional key that is present but malformed is an error, not a
    // missing key.
    for (const QString& bad : cases) {
        const QByteArray text = bad.toUtf8();
        EXPECT_THROW((void)readPin("{\"person\":\"" + text + "\",\"born\":1,\"seq\":0}"), JsonError)
            << text.toStdString();
        EXPECT_THROW((void)readPin("{\"person\":\"" + keyA.toUtf8() + "\",\"born\":1,\"seq\":0,\"pendingKey\":\"" + text
                                   + "\"}"),
                     JsonError)
            << text.toStdString();
        const QByteArray devices =
            "{\"person\":\"" + keyA.toUtf8() + "\",\"born\":1,\"seq\":0,\"devices\":[\"" + bad.toUtf8() + "\"]}";
        EXPECT_THROW((void)readPin(devices), JsonError) << bad.toStdString();
    }
    // A good key before the number does not rescue the list: one element of the wrong type fails
    // the read.
    const QByteArray numberDevice =
        "{\"person\":\"" + keyA.toUtf8() + "\",\"born\":1,\"seq\":0,\"devices\":[\"" + keyB.toUtf8() + "\",7]}";
    EXPECT_THROW((void)readPin(numberDevice), JsonError);
    // Here seq is missing, and it has no default.
    EXPECT_THROW((void)readPin("{\"person\":\"" + keyA.toUtf8() + "\",\"born\":1}"), JsonError);
}

TEST(Pin, BadSeedsReadAsNoneWithoutError)
{
    // Unlike a bad key, a bad seed must not cost the reader the whole pin, so these reads give
    // empty fields instead of throwing.
    const QString s1 = post(11), s2 = post(12);
    const QByteArray base = "{\"person\":\"" + keyA.toUtf8() + "\",\"born\":1,\"seq\":0,";
    const Pin odd = readPin(base + "\"mySeed\":42,\"unsentSeed\":\"\",\"theirSeed\":\""
                            + Base64Url::encode(QByteArray(31, 'x')).toUtf8() + "\"}");
    EXPECT_FALSE(odd.mySeed || odd.unsentSeed || odd.theirSeed);

    // Bad elements are dropped one by one and a repeated seed counts once, so six elements leave
    // s1 and s2 in their order.
    const Pin mixed = readPin(base + "\"formerSeeds\":[\"nope\",7,null,\"" + s1.toUtf8() + "\",\"" + s1.toUtf8()
                              + "\",\"" + s2.toUtf8() + "\"]}");
    EXPECT_EQ(mixed.formerSeeds, (std::vector<QString>{s1, s2}));

    QByteArray ten = base + "\"formerSeeds\":[";
    std::vector<QString> all;
    for (int i = 0; i < 10; ++i) {
        all.push_back(post(std::uint8_t(20 + i)));
        ten += (i ? ",\"" : "\"") + all.back().toUtf8() + "\"";
    }
    // Reading keeps the last eight: of post(20) to post(29), the first two go and post(22) to
    // post(29) stay.
    EXPECT_EQ(readPin(ten + "]}").formerSeeds, std::vector<QString>(all.begin() + 2, all.end()));
    // A single text where a list belongs is not taken as a list of one.
    EXPECT_TRUE(readPin(base + "\"formerSeeds\":\"" + s1.toUtf8() + "\"}").formerSeeds.empty());
}

TEST(Pin, KeepsFormerSeedsNewAndAtMostEight)
{
    // The pin's own current and unsent seeds are set first, because keepFormerSeeds must leave
    // them out of the former ones.
    Pin pin = Pin::fresh(filled(1));
    pin.mySeed = post(1);
    pin.unsentSeed = post(2);
    std::vector<QString> seeds{post(1), post(2)};
    for (int i = 0; i < 10; ++i)
        seeds.push_back(post(std::uint8_t(30 + i)));
    // The repeat of post(31) comes last on purpose: it must not move that seed to the newest
    // place.
    seeds.push_back(post(31));
    pin.keepFormerSeeds(seeds);
    // Traced: post(1) and post(2) are in use and go, the second post(31) goes as a repeat, and ten
    // remain, post(30) to post(39). The newest eight are post(32) to post(39), which start at
    // index 4 and end before the repeat.
    EXPECT_EQ(pin.formerSeeds, std::vector<QString>(seeds.begin() + 4, seeds.end() - 1));
    // Oldest first: the former seeds, then the current one, then the one not yet sent.
    std::vector<QString> all = pin.formerSeeds;
    all.push_back(post(1));
    all.push_back(post(2));
    EXPECT_EQ(pin.allSeeds(), all);
}

TEST(Pin, WarningNeedsExactlyOneCase)
{
    const auto read = [](const char* json) { return Json::decode<Person::Warning>(QByteArray(json)); };
    // An unknown key beside a known one is ignored; only the known cases are counted.
    EXPECT_EQ(read(R"({"lookalike":{"name":"Ola"},"other":1})"), Person::Warning::lookalike(QStringLiteral("Ola")));
    EXPECT_EQ(read(R"({"notSamePerson":{"handle":"ola","name":"Ola"}})"),
              Person::Warning::notSamePerson(QStringLiteral("ola"), QStringLiteral("Ola")));
    // No known case and two known cases fail alike, with the same message.
    for (const char* bad : {"{}", R"({"lookalike":{"name":"a"},"notSamePerson":{"handle":"b","name":"c"}})"}) {
        try {
            (void)read(bad);
            // Reached only when the read did not throw. The try block stands in place of
            // EXPECT_THROW because the text of the error is checked too.
            ADD_FAILURE() << bad;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.description(), QStringLiteral("Invalid number of keys found, expected one."));
        }
    }
    // The case is right but its handle is missing, and that is an error as well.
    EXPECT_THROW((void)read(R"({"notSamePerson":{"name":"c"}})"), JsonError);
    EXPECT_EQ(Json::encode(Person::Warning::notSamePerson(QStringLiteral("ola"), QStringLiteral("Ola"))),
              QByteArray(R"({"notSamePerson":{"handle":"ola","name":"Ola"}})"));
}

TEST(Pin, FormerNeedsSince)
{
    EXPECT_THROW((void)Json::decode<Pin::Former>(QByteArray(R"({"name":"Ola"})")), JsonError);
    // The other two fields may be missing and then read as empty; since may not.
    EXPECT_EQ(Json::decode<Pin::Former>(QByteArray(R"({"since":3})")), (Pin::Former{{}, {}, UnixTime{3}}));
}

TEST(Person, DeviceKeysAndChangedNumber)
{
    Person person = entry(device(1, u"Ola"_s), Person::State::added);
    // Without a pin, the device key on the card is the only one known.
    EXPECT_EQ(person.devicePubs(), std::vector<Key32>{filled(1)});
    EXPECT_FALSE(person.numberChanged());
    person.pin = Pin::fresh(filled(9));
    person.pin->devices = {filled(1), filled(2), filled(1)};
    // With a pin, its devices are listed in their order, and the second filled(1) is dropped.
    EXPECT_EQ(person.devicePubs(), (std::vector<Key32>{filled(1), filled(2)}));
    person.pin->pendingCards = {device(3, u"x"_s)};
    // Cards waiting in the pin do not count as a changed number; only a pending key does.
    EXPECT_FALSE(person.numberChanged());
    person.pin->pendingKey = filled(8);
    EXPECT_TRUE(person.numberChanged());
}

TEST(Person, IdFollowsThePin)
{
    Person person = entry(device(1, u"Ola"_s), Person::State::added);
    // Without a pin the id comes from the device key. Once pinned it comes from the person's key,
    // so it changes when a pin is set.
    EXPECT_EQ(person.id(), DeviceIdentity::shortID(bytesOf(filled(1))));
    person.pin = Pin::fresh(filled(9));
    Person other = entry(device(2, u"Ola"_s), Person::State::asking, Pin::fresh(filled(9)));
    EXPECT_EQ(person.id().size(), 11);
    // Different cards and states but the same pinned person give one id.
    EXPECT_EQ(person.id(), other.id());
}

TEST(People, ListReadsAndWritesInTheFileForm)
{
    const QByteArray card = Json::encode(device(1, u"Ola"_s));
    // A null posts and a missing formerPosts both read as empty.
    const People read = Json::decode<People>(
        "{\"list\":[{\"card\":" + card + ",\"state\":\"asking\",\"since\":0,\"posts\":null}]}", PeopleFile::options());
    ASSERT_EQ(read.list.size(), 1u);
    EXPECT_TRUE(read.list[0].posts.empty() && read.list[0].formerPosts.empty());
    EXPECT_FALSE(read.list[0].myPost || read.list[0].pin || read.list[0].warning);
    // Seconds since 2001 in the file, since 1970 in memory.
    EXPECT_EQ(read.list[0].since.seconds, 978'307'200);
    // Writing is not the mirror of reading here: the empty collections are written out as {} and
    // [], while the optional fields that are not set stay absent.
    EXPECT_EQ(Json::encode(read, PeopleFile::options()),
              "{\"list\":[{\"card\":" + card + ",\"state\":\"asking\",\"since\":0,\"posts\":{},\"formerPosts\":[]}]}");

    // One entry with the state "accepted" fails the whole decode; it is not skipped.
    EXPECT_THROW((void)Json::decode<People>("{\"list\":[{\"card\":" + card + ",\"state\":\"accepted\",\"since\":0}]}"),
                 JsonError);

    Someone ola;
    // Fills the optional fields, so that a field lost on either the way out or the way in breaks
    // the comparison at the end. The second person has no pin, which covers the sparse form in the
    // same list.
    Person full = entry(ola.fullProof(device(1, u"Ola"_s, 'A'), 3, u"Ola"_s), Person::State::added, pinFor(ola));
    full.pin->signedCard = ola.signedCard(device(1, u"Ola"_s, 'A'), 3, u"Ola"_s);
    full.pin->was = Pin::Former{u"Ola K"_s, std::nullopt, UnixTime{1.5e9}};
    full.pin->pendingKey = filled(5);
    full.pin->pendingCards = {device(4, u"x"_s, 'B')};
    full.pin->checked = UnixTime{1.6e9};
    full.myPost = post(7);
    full.posts = {{box('A'), post(8)}};
    full.warning = Person::Warning::lookalike(u"Ola"_s);
    full.formerPosts = {post(9)};
    const People people{{full, entry(device(2, u"Jan"_s), Person::State::waiting)}};
    EXPECT_EQ(Json::decode<People>(Json::encode(people, PeopleFile::options()), PeopleFile::options()), people);
}

} // namespace
} // namespace plivok
