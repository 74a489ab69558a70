/*
 * Checks a three-way merge: `CardMerge` records what changed between an old and a new person card,
 * and `apply` replays that on a third card, which may list other devices. The key given to `apply`
 * names the kept device, which the merge may not remove. The result of `apply` tells whether the
 * target changed.
 */
#include "kit/identity/CardMerge.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

// One repeated byte makes a whole key, so devices in these tests can be told apart by a small
// number.
Key32 keyOf(std::uint8_t fill)
{
    Key32 key;
    key.fill(fill);
    return key;
}

PersonCard::Device device(std::uint8_t fill, DeviceKind kind = DeviceKind::iphone, const char* server = nullptr)
{
    PersonCard::Device made{keyOf(fill), kind, std::nullopt, std::nullopt};
    // Server and box are set together or not at all; a device with a server thus differs from the
    // plain one of the same key.
    if (server) {
        made.server = UrlText::parse(QString::fromLatin1(server));
        made.box = u"AbCdEfGhIjKlMnOpQrStUv"_s;
    }
    return made;
}

PersonCard card(std::vector<PersonCard::Device> devices, std::uint8_t main, QString name = u"Ola"_s)
{
    PersonCard made;
    made.name = std::move(name);
    made.devices = std::move(devices);
    made.main = keyOf(main);
    return made;
}

TEST(CardMerge, IdenticalCardsChangeNothing)
{
    const PersonCard same = card({device(1), device(2)}, 1);
    const CardMerge merge{same, same};
    EXPECT_EQ(merge, CardMerge{});
    PersonCard target = card({device(3)}, 3);
    // The target shares nothing with the compared cards and still stays as it was: only
    // differences are applied, not the new card itself.
    EXPECT_FALSE(merge.apply(target, keyOf(3)));
}

TEST(CardMerge, ChangedDeviceIsUpsertedInPlace)
{
    const CardMerge merge{card({device(1), device(2)}, 1),
                          card({device(1), device(2, DeviceKind::iphone, "https://b.example")}, 1)};
    // Device 1 is equal on both sides and so is not recorded; that is why the target below does
    // not gain it.
    EXPECT_EQ(merge.upserted, std::vector{device(2, DeviceKind::iphone, "https://b.example")});
    EXPECT_TRUE(merge.removed.empty());
    PersonCard target = card({device(2), device(5)}, 5);
    EXPECT_TRUE(merge.apply(target, keyOf(5)));
    EXPECT_EQ(target.devices, (std::vector{device(2, DeviceKind::iphone, "https://b.example"), device(5)}));
}

TEST(CardMerge, RemovingTheMainDeviceHandsMainToTheKeptDevice)
{
    const CardMerge merge{card({device(1), device(2)}, 1), card({device(2)}, 2)};
    EXPECT_EQ(merge.removed, std::vector{keyOf(1)});
    EXPECT_EQ(merge.main, keyOf(2));

    PersonCard target = card({device(1), device(3)}, 1);
    // Device 1 was the target's main one and is removed. The main key falls to the kept device 9,
    // even though the list does not hold it.
    EXPECT_TRUE(merge.apply(target, keyOf(9)));
    EXPECT_EQ(target.devices, std::vector{device(3)});
    EXPECT_EQ(target.main, keyOf(9)); // merge.main names device 2, which the target does not list

    PersonCard listed = card({device(1), device(2), device(3)}, 1);
    EXPECT_TRUE(merge.apply(listed, keyOf(3)));
    // Here device 2 is listed, so the choice made by the merge wins over the kept device 3.
    EXPECT_EQ(listed.main, keyOf(2));
}

TEST(CardMerge, TheKeptDeviceIsNeverRemoved)
{
    const CardMerge merge{card({device(1), device(2)}, 1), card({device(1)}, 1)};
    PersonCard target = card({device(1), device(2)}, 1);
    // The merge asks to remove device 2, which is the kept one. Nothing else differs, so the
    // answer is false.
    EXPECT_FALSE(merge.apply(target, keyOf(2)));
    EXPECT_EQ(target.devices.size(), 2u);
}

TEST(CardMerge, UnknownRemovalsAreIgnoredAndNewDevicesAppendedInOrder)
{
    const CardMerge merge{card({device(1), device(7)}, 1, u"Ola"_s),
                          card({device(1), device(4), device(5)}, 1, u"Ala"_s)};
    PersonCard target = card({device(1), device(3)}, 1);
    // Device 7 is not in the target, so its removal does nothing. Device 3 is unknown to the merge
    // and stays, with 4 and 5 added after it.
    EXPECT_TRUE(merge.apply(target, keyOf(3)));
    EXPECT_EQ(target.name, u"Ala");
    EXPECT_EQ(target.devices, (std::vector{device(1), device(3), device(4), device(5)}));
}

} // namespace
} // namespace plivok
