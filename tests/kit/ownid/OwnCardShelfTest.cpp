/*
 * Checks how the shelf keeps one shared-store entry per device card and which entries it hands
 * back. The first two tests save through a store that counts writes and can fail, then look into
 * or tamper with the memory store behind it. Entries are filed under a fixed prefix plus the
 * card's id, so a test can reach one directly. The merge test needs no store.
 */
#include "kit/ownid/OwnCardShelf.h"

#include "tests/kit/ownid/OwnTesting.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;

const UrlText relay = *UrlText::parse(u"https://relay.example");

const QString box = Base64Url::encode(QByteArray(16, 'b'));

DeviceCard cardOf(std::uint8_t fill, std::optional<QString> inBox = box)
{
    return {keyOf(fill), DeviceKind::mac, u"Mac", relay, std::move(inBox), Base64Url::encode(QByteArray(32, 'p'))};
}

QString keyFor(const DeviceCard& card)
{
    return QStringLiteral("urzadzenie.") + card.id;
}

TEST(OwnCardShelf, WritesOnlyWhatChangedAndDropsCardsThatCannotReceive)
{
    FlakySharedStore store;
    const OwnCardShelf shelf{store};
    const DeviceCard card = cardOf(1);
    shelf.save(card);
    shelf.save(card);
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(store.store.read(keyFor(card)), card.canonicalJSON());

    store.failReads = true; // an unreadable entry counts as nothing stored
    shelf.save(card);
    EXPECT_EQ(store.writes, 2);
    store.failReads = false;

    // The stored entry is removed, not overwritten, so the write count stays at 2.
    shelf.save(cardOf(1, std::nullopt));
    EXPECT_EQ(store.writes, 2);
    EXPECT_FALSE(store.store.read(keyFor(card)));

    store.failWrites = true;
    EXPECT_ANY_THROW(shelf.save(cardOf(2)));
}

TEST(OwnCardShelf, GivesOnlySoundEntriesOfTheListedDevices)
{
    FlakySharedStore store;
    const OwnCardShelf shelf{store};
    for (std::uint8_t fill : {4, 3, 1, 2})
        shelf.save(cardOf(fill));
    const std::vector<Key32> listed{keyOf(1), keyOf(2), keyOf(3), keyOf(4), keyOf(5), keyOf(6)};

    // Card 5 sits under card 4's key; card 6's entry is padded past the limit.
    store.store.write(cardOf(5).canonicalJSON(), keyFor(cardOf(4)));
    // Trailing spaces leave the JSON valid, so at maxEntry + 1 bytes length alone is the reason to
    // skip it.
    QByteArray padded = cardOf(6).canonicalJSON();
    padded.append(QByteArray(OwnCardShelf::maxEntry + 1 - padded.size(), ' '));
    store.store.write(padded, keyFor(cardOf(6)));
    store.store.write("{", QStringLiteral("urzadzenie.zzz"));

    // 4 is missing because its entry holds card 5, and 5 because it has no entry of its own. The
    // order is by the UTF-8 bytes of the id, not by the listed order.
    std::vector<QString> expected{cardOf(1).id, cardOf(2).id, cardOf(3).id};
    std::ranges::sort(expected, {}, [](const QString& id) { return id.toUtf8(); });
    const auto idsOf = [](const std::vector<DeviceCard>& cards) {
        std::vector<QString> ids;
        for (const auto& card : cards)
            ids.push_back(card.id);
        return ids;
    };
    EXPECT_EQ(idsOf(shelf.cards(listed)), expected);

    padded.chop(1);
    store.store.write(padded, keyFor(cardOf(6)));
    EXPECT_EQ(shelf.cards(std::vector{keyOf(6)}).size(), 1u) << "exactly at the limit is read";

    // The optional last key leaves out that device even though it is listed.
    EXPECT_EQ(idsOf(shelf.cards(std::vector{keyOf(1), keyOf(2)}, keyOf(1))), std::vector{cardOf(2).id});
    EXPECT_TRUE(shelf.cards({}).empty());
    store.failReads = true;
    EXPECT_TRUE(shelf.cards(listed).empty());
}

TEST(OwnCardShelf, MergeReplacesInPlaceAndAppendsNewDevices)
{
    DeviceCard renamed = cardOf(2);
    renamed.name = QStringLiteral("Nowy");
    DeviceCard renamedAgain = cardOf(2);
    renamedAgain.name = QStringLiteral("Jeszcze");
    DeviceCard fiveAgain = cardOf(5);
    fiveAgain.name = QStringLiteral("Drugi");
    const std::vector current{cardOf(1), cardOf(2), cardOf(3)};
    const std::vector incoming{cardOf(5), renamed, fiveAgain, renamedAgain, cardOf(4)};
    // Device 2 takes the first of its two incoming cards. Device 5 is not in current, so both its
    // cards are appended.
    const std::vector expected{cardOf(1), renamed, cardOf(3), cardOf(5), fiveAgain, cardOf(4)};
    EXPECT_EQ(OwnCardShelf::merged(current, incoming), expected);
}

} // namespace
} // namespace plivok
