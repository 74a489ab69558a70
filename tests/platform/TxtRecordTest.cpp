/*
 * Checks both directions of Txt: read() leaves out entries it cannot use and goes on, while
 * strings() throws a DiscoveryError for a record it cannot carry.
 */
#include "platform/TxtRecord.h"
#include "platform/DiscoveryError.h"

#include <gtest/gtest.h>

using namespace plivok;

TEST(Txt, ReadsWhatStrangersSendAsDnsSdSays)
{
    // Keys with bytes outside printable ASCII are dropped, but values are raw bytes. The last case
    // gives its length because a zero byte lies inside it.
    const std::pair<QList<QByteArray>, TxtRecord> cases[] = {
        {{"id=abc", "mac=m1"}, {{"id", "abc"}, {"mac", "m1"}}},
        {{"ID=first", "id=second"}, {{"id", "first"}}}, // keys ignore case; the first one counts
        {{"hold"}, {{"hold", ""}}},                     // a key alone is present, with no value
        {{"c0=a=b"}, {{"c0", "a=b"}}},                  // only the first "=" splits
        {{"=orphan", "", "k\xc3\xa9y=1", "tab\tkey=1"}, {}},
        {{QByteArray("n=\x00\xff\x01", 5)}, {{"n", QByteArray("\x00\xff\x01", 3)}}},
    };
    for (const auto& [strings, record] : cases)
        EXPECT_EQ(Txt::read(strings), record) << strings.join('|').toStdString();
}

TEST(Txt, ReadsABoundedNumberOfEntries)
{
    QList<QByteArray> strings;
    for (int i = 0; i < 1000; ++i)
        strings.append("k" + QByteArray::number(i) + "=v");
    // The keys all differ, so it is the limit and not merging that shortens the result.
    EXPECT_EQ(Txt::read(strings).size(), std::size_t(Txt::maxEntries));
}

TEST(Txt, WritesOnlyWhatDnsSdCanCarry)
{
    EXPECT_EQ(Txt::strings({{"cap", "1"}, {"hold", ""}}), (QList<QByteArray>{"cap=1", "hold="}));
    // A DNS string has one length byte and so holds at most 255: "k=" and 253 bytes just fit, and
    // 254, refused below, would make 256.
    EXPECT_EQ(Txt::strings({{"k", QByteArray(253, 'x')}}).at(0).size(), 255);

    const TxtRecord refused[] = {
        {{"", "1"}}, {{"a=b", "1"}}, {{"kéy", "1"}}, {{"new\nline", "1"}}, {{"k", QByteArray(254, 'x')}},
    };
    for (const auto& record : refused) {
        try {
            (void)Txt::strings(record);
            ADD_FAILURE() << "written: " << record.begin()->first.toStdString();
        } catch (const DiscoveryError& error) {
            EXPECT_EQ(error.kind(), DiscoveryError::Kind::badTxt);
        }
    }
}
