/*
 * Builds tiny QuickTime movies in memory, box by box from the inside out, and checks the keys read
 * from them. The result has one list of keys for each timed-metadata track, and no value at all
 * when the box structure does not hold together.
 */
#include "kit/media/helper/TimedMetadataKeys.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

using namespace plivok;
using namespace Qt::StringLiterals;

namespace {

// The size is big-endian and counts its own 8-byte header, so a 5-byte payload gives 13. The type
// is appended with an explicit length of 4, because the key boxes below have types that begin with
// zero bytes.
QByteArray box(const char* type, const QByteArray& payload)
{
    QByteArray out;
    const auto size = uint32_t(payload.size() + 8);
    out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return out.append(type, 4).append(payload);
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

/// A movie box with one track of the given handler whose sample entry declares `keys`.
QByteArray movie(const char* handler, const QList<QByteArray>& keys)
{
    QByteArray table;
    for (int i = 0; i < keys.size(); ++i) {
        // A key's box type is its number, counted from 1: the second key is 0 0 0 2.
        const char local[4] = {0, 0, 0, char(i + 1)};
        table += box(local, box("keyd", keys[i]));
    }
    const QByteArray entry = box("mebx", zeros(8) + box("keys", table));
    // Four bytes of version and flags, then an entry count of 1. The explicit length keeps the
    // leading zeros, where a plain literal would end at once.
    const QByteArray stsd = box("stsd", zeros(4) + QByteArray("\0\0\0\1", 4) + entry);
    const QByteArray media =
        box("hdlr", zeros(8) + QByteArray(handler, 4) + zeros(12)) + box("minf", box("stbl", stsd));
    return box("ftyp", "qt  \0\0\0\0") + box("moov", box("trak", box("mdia", media)));
}

} // namespace

TEST(TimedMetadataKeys, ReadsWhatEachTrackDeclares)
{
    // The first four characters are the key's namespace; the reader splits them off with a slash,
    // so "mdtacom.apple" becomes "mdta/com.apple".
    const QByteArray declared =
        movie("meta", {"mdtacom.apple.quicktime.video-orientation", "mdtacom.apple.quicktime.location.ISO6709"});
    const auto both =
        TimedMetadataKeys::read({reinterpret_cast<const uint8_t*>(declared.constData()), size_t(declared.size())});
    ASSERT_TRUE(both);
    ASSERT_EQ(both->size(), 1u);
    EXPECT_EQ(both->front(), (std::vector<QString>{u"mdta/com.apple.quicktime.video-orientation"_s,
                                                   u"mdta/com.apple.quicktime.location.ISO6709"_s}));

    const QByteArray video = movie("vide", {"mdtax"});
    const auto none =
        TimedMetadataKeys::read({reinterpret_cast<const uint8_t*>(video.constData()), size_t(video.size())});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty()) << "only timed-metadata tracks count";

    // A metadata track without keys still gets its entry, an empty list, unlike the video track
    // above, which gets none.
    const QByteArray empty = movie("meta", {});
    const auto silent =
        TimedMetadataKeys::read({reinterpret_cast<const uint8_t*>(empty.constData()), size_t(empty.size())});
    ASSERT_TRUE(silent);
    ASSERT_EQ(silent->size(), 1u);
    EXPECT_TRUE(silent->front().empty());
}

TEST(TimedMetadataKeys, RefusesBoxesThatLeaveTheFile)
{
    QByteArray broken = movie("meta", {"mdtacom.apple.quicktime.video-orientation"});
    // The sizes written in the headers stay as they were, so the movie box now claims 5 bytes past
    // the end.
    broken.chop(5);
    EXPECT_FALSE(
        TimedMetadataKeys::read({reinterpret_cast<const uint8_t*>(broken.constData()), size_t(broken.size())}));
    EXPECT_FALSE(TimedMetadataKeys::read({}));
}
