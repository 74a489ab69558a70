/*
 * Exercises the owner's stored record and the rules for the owner's device list. The first half
 * builds JSON text around a fixed key and birth second, decodes it, and checks which damage reads
 * as an absent field and which rejects the whole record. The second half passes small cards, a map
 * from device id to last-seen second and a fixed current time to static functions, so no store or
 * clock is involved.
 */
#include "kit/ownid/OwnPerson.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/ownid/OwnDevices.h"

#include "tests/kit/ownid/OwnTesting.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;

const QString key43 = Base64Url::encode(QByteArray(32, '\x07'));

// rest is spliced in before the closing brace, so it must be empty or begin with a comma.
QByteArray record(const QString& rest)
{
    return (QStringLiteral(R"({"key":")") + key43 + QStringLiteral(R"(","born":5)") + rest + u'}').toUtf8();
}

TEST(OwnPerson, BareRecordReadsAndWritesOnlyItsIdentity)
{
    const OwnPerson own = OwnPerson::decode(record({}));
    EXPECT_EQ(own.key, QByteArray(32, '\x07'));
    EXPECT_EQ(own.born, 5);
    EXPECT_TRUE(own.seen.empty());
    EXPECT_FALSE(own.card || own.handle || own.proof || own.findable || own.find || own.changed || own.listed);
    EXPECT_EQ(own.encode(), (QStringLiteral(R"({"born":5,"key":")") + key43 + QStringLiteral("\"}")).toUtf8());
}

TEST(OwnPerson, MalformedOptionalFieldsReadAsAbsent)
{
    // A proof is 72 bytes, an 8-byte expiry and a 64-byte signature, so 71 and 73 miss it by one
    // on either side. A bad field costs only itself, not the record.
    const QString cases[] = {
        QStringLiteral(R"(,"proof":")") + Base64Url::encode(QByteArray(71, 'p')) + u'"',
        QStringLiteral(R"(,"proof":")") + Base64Url::encode(QByteArray(73, 'p')) + u'"',
        QStringLiteral(R"(,"findable":"yes")"),
        QStringLiteral(R"(,"handle":7,"changed":"x","listed":[],"find":{"post":"x"})"),
        QStringLiteral(R"(,"seen":{"abc":"yesterday"})"),
    };
    for (const QString& rest : cases) {
        const OwnPerson own = OwnPerson::decode(record(rest));
        EXPECT_FALSE(own.proof || own.findable || own.handle || own.changed || own.listed || own.find) << rest;
        EXPECT_TRUE(own.seen.empty()) << rest;
    }
    const OwnPerson proven =
        OwnPerson::decode(record(QStringLiteral(R"(,"proof":")") + Base64Url::encode(QByteArray(72, 'p')) + u'"'));
    EXPECT_EQ(proven.proof, QByteArray(72, 'p'));
}

TEST(OwnPerson, TheIdentityMustRead)
{
    // The padded form is refused: 32 bytes are exactly 43 characters, with no trailing equals
    // sign.
    EXPECT_THROW(
        (void)OwnPerson::decode(QStringLiteral(R"({"key":")").append(key43).append(u"=\",\"born\":5}").toUtf8()),
        DeviceCardError);
    EXPECT_THROW((void)OwnPerson::decode(R"({"key":7,"born":5})"), DeviceCardError);
    EXPECT_THROW((void)OwnPerson::decode(R"({"key":null,"born":5})"), DeviceCardError) << "null is not a text";
    // A missing key is a JsonError, while a key of the wrong type is a DeviceCardError.
    EXPECT_THROW((void)OwnPerson::decode(R"({"born":5})"), JsonError);
    EXPECT_THROW((void)OwnPerson::decode(record({}).replace("\"born\":5", "\"born\":\"5\"")), JsonError);
    // Unlike the optional fields above, a present but unreadable card rejects the record.
    EXPECT_THROW((void)OwnPerson::decode(record(QStringLiteral(R"(,"card":{"bytes":"!"})"))), JsonError);
}

TEST(OwnPerson, StoredFormIsSortedWithPlainSlashes)
{
    OwnPerson own = OwnPerson::decode(record({}));
    own.seen = {{QStringLiteral("abcdefghijk"), 9}};
    own.find =
        FindKey{Base64Url::encode(QByteArray(32, 'f')), *UrlText::parse(u"https://relay.example/x"), QString(22, u'B')};
    own.handle = QStringLiteral("kot");
    own.listed = 3;
    const QByteArray bytes = own.encode();
    EXPECT_FALSE(bytes.contains("\\/"));
    EXPECT_TRUE(bytes.contains(R"("seen":{"abcdefghijk":9})"));
    const char* order[] = {"\"born\"", "\"find\"", "\"handle\"", "\"key\"", "\"listed\"", "\"seen\""};
    // Starting at -1 also catches a missing name, since indexOf then returns -1, which is not
    // greater than last.
    qsizetype last = -1;
    for (const char* each : order) {
        const qsizetype found = bytes.indexOf(each);
        EXPECT_GT(found, last) << each;
        last = found;
    }
    EXPECT_EQ(OwnPerson::decode(bytes), own);
}

// ---- Own device rules ----

QString idOf(std::uint8_t fill)
{
    return DeviceIdentity::shortID(bytesOf(keyOf(fill)));
}

PersonCard cardOf(std::initializer_list<std::uint8_t> fills, std::uint8_t mainFill)
{
    PersonCard card;
    for (const auto fill : fills)
        card.devices.push_back(device(fill));
    card.main = keyOf(mainFill);
    return card;
}

std::vector<std::uint8_t> fillsOf(const PersonCard& card)
{
    std::vector<std::uint8_t> fills;
    for (const auto& each : card.devices)
        fills.push_back(each.pub[0]);
    return fills;
}

TEST(OwnDevices, SeenIsRenewedAtMostDaily)
{
    // A stored second is replaced once it is 86,400 seconds old; at 86,399 it stays, so refreshes
    // within a day leave the map unchanged.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {startSecond - 86'399, startSecond - 86'399},
        {startSecond - 86'400, startSecond},
        {startSecond + 50, startSecond + 50}, // ahead of the clock: left alone
    };
    for (const auto& [stored, kept] : cases) {
        const auto seen = OwnDevices::markSeen({{idOf(1), stored}}, keyOf(1), startSecond);
        EXPECT_EQ(seen.at(idOf(1)), kept) << stored;
    }
    EXPECT_EQ(OwnDevices::markSeen({}, keyOf(1), startSecond).at(idOf(1)), startSecond);
}

TEST(OwnDevices, PutReplacesInPlaceOrEvictsTheLeastSeen)
{
    PersonCard full = cardOf({1, 2, 3, 4, 5, 6, 7, 8}, 1);
    // An identical entry is no change, even with the flag for taking over main set.
    EXPECT_FALSE(OwnDevices::put(full, device(4), {}, true));
    EXPECT_EQ(fillsOf(full), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_TRUE(OwnDevices::put(full, device(4, DeviceKind::mac, "https://other.example"), {}, false));
    EXPECT_EQ(full.devices.size(), 8u);
    EXPECT_EQ(full.devices[3].server->text(), u"https://other.example");

    // Never-seen devices go first, the earlier one on a tie; the main device is never chosen.
    const OwnDevices::Seen seen{{idOf(2), 100}, {idOf(3), 50}, {idOf(4), 60}, {idOf(5), 70},
                                {idOf(6), 80},  {idOf(8), 90}, {idOf(9), 200}};
    // Device 7 has no seen entry and goes. For device 10 the oldest is device 3 at 50; device 1
    // also has no entry but is main.
    EXPECT_TRUE(OwnDevices::put(full, device(9), seen, false));
    EXPECT_EQ(fillsOf(full), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_TRUE(OwnDevices::put(full, device(10), seen, false));
    EXPECT_EQ(fillsOf(full), (std::vector<std::uint8_t>{1, 2, 4, 5, 6, 8, 9, 10}));

    PersonCard seven = cardOf({1, 2, 3, 4, 5, 6, 7}, 1);
    EXPECT_TRUE(OwnDevices::put(seven, device(9), {}, false));
    EXPECT_EQ(seven.devices.size(), 8u);
}

TEST(OwnDevices, NewDeviceTakesMainOnlyFromItsOwnKind)
{
    // The existing main is a Mac, so an iPhone cannot take over from it, and a Mac does so only
    // when the flag asks.
    const std::tuple<DeviceKind, bool, std::uint8_t> cases[] = {
        {DeviceKind::iphone, true, 1},
        {DeviceKind::mac, true, 9},
        {DeviceKind::mac, false, 1},
    };
    for (const auto& [kind, takeMain, main] : cases) {
        PersonCard card = cardOf({1, 2}, 1);
        OwnDevices::put(card, device(9, kind), {}, takeMain);
        EXPECT_EQ(card.main, keyOf(main));
    }
}

TEST(OwnDevices, StaleAfterThirtyDaysUnlessKeptOrMain)
{
    PersonCard card = cardOf({1, 2, 3, 4, 5}, 1);
    // The limit is 2,592,000 seconds, inclusive: device 2 is exactly that old and stays, device 3
    // is one second older and goes. Device 4 has no entry and stays, although eviction would pick
    // such a device first.
    const OwnDevices::Seen seen{
        {idOf(1), 0}, {idOf(2), startSecond - 2'592'000}, {idOf(3), startSecond - 2'592'001}, {idOf(5), 0}};
    EXPECT_TRUE(OwnDevices::removeStale(card, seen, keyOf(5), startSecond));
    EXPECT_EQ(fillsOf(card), (std::vector<std::uint8_t>{1, 2, 4, 5}));
    EXPECT_FALSE(OwnDevices::removeStale(card, seen, keyOf(5), startSecond));
    // Subtracting this from the current second would overflow a 64-bit integer; the device must
    // still count as stale.
    const OwnDevices::Seen corrupt{{idOf(2), std::numeric_limits<std::int64_t>::min()}};
    EXPECT_TRUE(OwnDevices::removeStale(card, corrupt, keyOf(5), startSecond));
}

TEST(OwnDevices, EvictionAndPruning)
{
    const PersonCard card = cardOf({1, 2}, 1);
    // Both keys passed are exempt, so a card with only those devices yields no candidate;
    // otherwise the result is an index.
    EXPECT_FALSE(OwnDevices::leastRecentlySeen(card.devices, keyOf(1), keyOf(2), {}));
    EXPECT_EQ(OwnDevices::leastRecentlySeen(card.devices, keyOf(1), keyOf(9), {{idOf(2), 5}}), 1u);
    const auto pruned =
        OwnDevices::pruneSeen({{idOf(1), 1}, {idOf(3), 3}, {QStringLiteral("nothing"), 4}}, card.devices);
    EXPECT_EQ(pruned, (OwnDevices::Seen{{idOf(1), 1}}));
    EXPECT_TRUE(OwnDevices::pruneSeen({{idOf(1), 1}}, {}).empty());
}

} // namespace
} // namespace plivok
