/*
 * Checks how a contact seed and a box give a post, and how a card uses this to judge the seed it
 * carries. Fixed expected values pin the derivation, so a change to it fails here even if the code
 * still agrees with itself.
 */
#include "Vectors.h"

#include "kit/identity/ContactSeed.h"
#include "kit/identity/DeviceCard.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace vectors;

const QString seed = u"ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1-f4CBgoM"_s;

TEST(ContactSeed, PostsMatchAnOutsideDerivation)
{
    EXPECT_EQ(ContactSeed::post(seed, QString::fromLatin1(box)), u"uSVmcuRkJoJ5SmoyuCYWZcD01dpSRs3vYcT_hhw15oI");
    // An empty box is a valid input with a post of its own.
    EXPECT_EQ(ContactSeed::post(seed, u""), u"TeFhwYYg0UeYzeQ6d1mo6C5cPv6ua3_zy_Xcjxij-iM");
    EXPECT_NE(ContactSeed::post(seed, u"AbCdEfGhIjKlMnOpQrStUw"), ContactSeed::post(seed, QString::fromLatin1(box)));
}

TEST(ContactSeed, OnlyStrictSeedsDerive)
{
    // Besides padding, a foreign alphabet and wrong lengths, the last case changes the final M to
    // N. In 43 characters the last one has two unused bits; N sets one of them, so a lenient
    // decoder would read the same 32 bytes from two texts.
    const QString bad[] = {seed + u"="_s, QString(seed).replace(u'-', u'+'), seed.chopped(1), seed + u"A"_s,
                           QString(seed).replace(42, 1, u'N')};
    for (const QString& text : bad)
        EXPECT_FALSE(ContactSeed::post(text, QString::fromLatin1(box))) << text.toStdString();
    const QString fresh = ContactSeed::newSeed();
    EXPECT_EQ(fresh.size(), 43);
    EXPECT_TRUE(ContactSeed::post(fresh, u"b"));
    EXPECT_NE(fresh, ContactSeed::newSeed());
}

TEST(ContactSeed, CardSeedCountsOnlyWhenItDerivesTheCardsPost)
{
    const QString post = *ContactSeed::post(seed, QString::fromLatin1(box));
    const DeviceCard card{key(phoneKey),
                          DeviceKind::iphone,
                          u"Telefon",
                          UrlText::parse(QString::fromLatin1(server)),
                          QString::fromLatin1(box),
                          post};
    EXPECT_EQ(card.withPost(post, seed).verifiedSeed(), seed);
    // The post is a genuine one for this seed but derived for another box, so the seed does not
    // count for this card.
    EXPECT_FALSE(card.withPost(ContactSeed::post(seed, u"AbCdEfGhIjKlMnOpQrStUw"), seed).verifiedSeed());
    EXPECT_FALSE(card.verifiedSeed());
}

} // namespace
} // namespace plivok
