/*
 * Pins the two short texts derived from public keys that people can compare by eye: a
 * four-character mark for one key and six groups of five digits for a pair of keys. The expected
 * values are fixed, because a change in either derivation would make two devices show different
 * texts for the same keys.
 */
#include "Vectors.h"

#include "kit/identity/KeyMark.h"
#include "kit/identity/SafetyNumber.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace vectors;

TEST(KeyMark, WorkedValues)
{
    EXPECT_EQ(KeyMark::text(filled(0)), u"A722");
    EXPECT_EQ(KeyMark::text(filled(char(0xff))), u"1CPQ");
    EXPECT_EQ(KeyMark::text(counting(0)), u"0D83");
    for (const QByteArray& key : {QByteArray{}, QByteArray(1, 'x'), QByteArray(64, 'y'), b64(personKey)}) {
        const QString mark = KeyMark::text(key);
        EXPECT_EQ(mark.size(), 4);
        // The letters left out are those easily misread as 1, 0 or V, and input of any tested
        // length, even none, still gives four characters.
        for (const QChar c : mark)
            EXPECT_FALSE(c == u'I' || c == u'L' || c == u'O' || c == u'U');
    }
}

TEST(SafetyNumber, WorkedValuesInEitherOrder)
{
    const QStringList zerosAndOnes{"75119", "34431", "22883", "08014", "76942", "77233"};
    // Both sides must read the same digits although each passes its own key first, so the pair is
    // put in order before it is used.
    EXPECT_EQ(SafetyNumber::digits(filled(0), filled(char(0xff))), zerosAndOnes);
    EXPECT_EQ(SafetyNumber::digits(filled(char(0xff)), filled(0)), zerosAndOnes);
    const QStringList countingAndZeros{"88804", "69108", "78322", "94694", "95498", "12890"};
    EXPECT_EQ(SafetyNumber::digits(counting(0), filled(0)), countingAndZeros);
    EXPECT_EQ(SafetyNumber::digits(filled(0), counting(0)), countingAndZeros);
}

TEST(SafetyNumber, ShorterPrefixSortsFirst)
{
    // The two inputs agree on all 31 shared bytes, so only the length can settle their order.
    const QByteArray key = b64(personKey);
    EXPECT_EQ(SafetyNumber::digits(key, key.left(31)), SafetyNumber::digits(key.left(31), key));
}

} // namespace
} // namespace plivok
