/*
 * Builds JPEGs with outside tools or byte by byte, runs them through the cleaner and checks what
 * is left. The helpers make photos, tag them and insert hand-built segments right after the start
 * marker. Tests on whole photos compare the tags, pixels and length of the cleaned file with the
 * source, while tests on raw bytes look straight at the patches, the cut, the segment verdicts and
 * the refusal messages. They share one expectation: metadata is overwritten where it lies and only
 * the end may be cut, so offsets stored in the file still hold.
 */
#include "kit/media/CleanJPEG.h"
#include "kit/media/CleanError.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

const QStringList personal{"GPSLatitude", "GPSLongitude",   "GPSPosition", "Make",    "Model",       "SerialNumber",
                           "Artist",      "Software",       "OwnerName",   "Creator", "CreatorTool", "Comment",
                           "By-line",     "ThumbnailImage", "UserComment", "Label"};

// The smallest display profile a reader accepts: a header and a copyright text.
QByteArray iccSegment()
{
    // 156 bytes are a 128-byte header, a 4-byte tag count, one 12-byte tag entry and 12 bytes of
    // text. Whatever is not set below stays zero.
    QByteArray profile(156, '\0');
    // The profile's size is a big-endian 32-bit number in bytes 0 to 3, and 156 fits in the last
    // of them.
    profile[3] = char(156);
    profile.replace(8, 4, QByteArray("\x02\x10\x00\x00", 4));
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "RGB ");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    profile[131] = 1; // one tag: a copyright text
    // The entry gives offset 0x90 = 144 and length 0x0C = 12, which is where the next line puts
    // the text. Move one and the other must follow.
    profile.replace(132, 12, QByteArray("cprt\0\0\0\x90\0\0\0\x0C", 12));
    profile.replace(144, 12, QByteArray("text\0\0\0\0none", 12));
    // Lengths are spelled out because a bare literal would end at its first zero byte. The two
    // bytes after the name say chunk 1 of 1.
    const auto payload = QByteArray("ICC_PROFILE\0", 12) + QByteArray("\x01\x01", 2) + profile;
    QByteArray segment("\xFF\xE2");
    // A segment's length counts its own two bytes but not the marker: 12 + 2 + 156 = 170 bytes of
    // payload are written as 172, high byte first.
    segment.append(char((payload.size() + 2) >> 8)).append(char(payload.size() + 2));
    return segment + payload;
}

QByteArray withSegmentAfterStart(const QByteArray& jpeg, const QByteArray& segment)
{
    // The first two bytes are the start marker, so the new segment lands ahead of those already
    // there.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// An MP index's segment: two entries, offsets from the index's TIFF header.
constexpr qsizetype mpfSegmentLength = 2 + 2 + 4 + 8 + 2 + 3 * 12 + 4 + 32;

/// The primary image with an MP index after its start, whose second entry says the image at `secondStart`
/// (from the file's start) is `secondSize` bytes long.
QByteArray withIndex(const QByteArray& primary, qsizetype secondStart, qsizetype secondSize)
{
    // The index becomes part of the primary image, so the size its first entry states has to
    // include the index itself.
    const auto primarySize = primary.size() + mpfSegmentLength;
    // The index's TIFF header starts at byte 10 of the file. This holds only while the segment
    // directly follows the start marker.
    const auto header = 2 + 4 + 4; // SOI, marker and length, "MPF\0"
    QByteArray index("MPF\0II*\0", 8);
    const auto le32 = [](QByteArray& to, quint32 v) {
        // Low byte first, to match the "II" byte order; the cast to char drops the higher bits.
        for (int i = 0; i < 4; ++i)
            to.append(char(v >> (8 * i)));
    };
    const auto le16 = [](QByteArray& to, quint16 v) { to.append(char(v)).append(char(v >> 8)); };
    le32(index, 8);
    le16(index, 3);
    // Each directory entry is a tag, a type, a count and four bytes of value. The four version
    // characters fit in the entry itself.
    le16(index, 0xB000), le16(index, 7), le32(index, 4), index.append("0100");
    le16(index, 0xB001), le16(index, 4), le32(index, 1), le32(index, 2);
    // The image entries take 32 bytes and cannot sit inside a directory entry, so their offset is
    // stored: 8 + 2 + 36 + 4 = 50, the first byte after the directory.
    le16(index, 0xB002), le16(index, 7), le32(index, 32), le32(index, 8 + 2 + 36 + 4);
    le32(index, 0);
    // Each image entry is 16 bytes. The first image's offset is 0 by the format's rule, as it
    // begins the file.
    le32(index, 0x20030000), le32(index, quint32(primarySize)), le32(index, 0), le32(index, 0);
    // Offsets of later images count from the index's TIFF header, so an image at byte 1000 of the
    // file is written as 990.
    le32(index, 0), le32(index, quint32(secondSize)), le32(index, quint32(secondStart - header)), le32(index, 0);
    QByteArray segment("\xFF\xE2");
    segment.append(char((index.size() + 2) >> 8)).append(char(index.size() + 2));
    return withSegmentAfterStart(primary, segment + index);
}

std::filesystem::path photo(const std::filesystem::path& folder, const char* name, const char* size)
{
    const auto path = folder / name;
    test::tool("convert", {"-size", size, "gradient:red-blue", "-quality", "90", QString::fromStdString(path)});
    return path;
}

// The list is taken by value, so the options and path added here do not reach the caller. Without
// -overwrite_original exiftool would leave a second, untouched copy beside the file.
void tag(const std::filesystem::path& path, QStringList assignments)
{
    assignments << "-q" << "-overwrite_original" << QString::fromStdString(path);
    test::tool("exiftool", assignments);
}

} // namespace

TEST(CleanJPEG, PhotoLeavesWithoutLocationOwnerOrCameraAndWithItsPixels)
{
    const auto folder = test::freshFolder("jpeg");
    const auto source = photo(folder, "camera.jpg", "64x48");
    // The profile goes in before tagging, so the later check on its class shows that cleaning
    // keeps a colour profile among the segments it wipes.
    test::writeFile(source, withSegmentAfterStart(test::readFile(source), iccSegment()));
    test::tool("convert", {"-size", "8x6", "xc:green", QString::fromStdString(folder / "thumb.jpg")});
    // The # after Orientation makes exiftool take 6 as the raw number; it is read back below as
    // "Rotate 90 CW".
    tag(source, {"-GPSLatitude=52.2297",
                 "-GPSLatitudeRef=N",
                 "-GPSLongitude=21.0122",
                 "-GPSLongitudeRef=E",
                 "-Make=Maker",
                 "-Model=Phone 15",
                 "-SerialNumber=SN123",
                 "-Artist=Ala",
                 "-Software=Camera 2",
                 "-OwnerName=Ala",
                 "-UserComment=at home",
                 "-XMP-dc:Creator=Ala",
                 "-XMP-xmp:CreatorTool=Camera",
                 "-XMP-xmp:Label=home",
                 "-Comment=our flat",
                 "-IPTC:By-line=Ala",
                 "-Orientation#=6",
                 "-DateTimeOriginal=2024:05:06 07:08:09",
                 "-OffsetTimeOriginal=+02:00",
                 "-ThumbnailImage<=" + QString::fromStdString(folder / "thumb.jpg")});
    const auto before = test::readFile(source);
    // Guards against an empty success: had no tag been written, the checks for missing tags would
    // pass whatever the cleaner did.
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));

    const auto out = test::cleaned(source, CleanJPEG::clean);
    const auto found = test::tags(out);
    // One name at a time, so a failure tells which tag survived.
    for (const auto& name : personal)
        EXPECT_FALSE(test::hasAnyTag(found, {name})) << name.toStdString();
    EXPECT_EQ(found.value("IFD0:Orientation").toString(), "Rotate 90 CW");
    EXPECT_EQ(found.value("ExifIFD:DateTimeOriginal").toString(), "2024:05:06 07:08:09");
    EXPECT_EQ(found.value("ExifIFD:OffsetTimeOriginal").toString(), "+02:00");
    EXPECT_EQ(found.value("ICC-header:ProfileClass").toString(), "Display Device Profile");
    EXPECT_EQ(test::pixels(out), test::pixels(source));
    EXPECT_EQ(test::readFile(out).size(), before.size()) << "every change is in place";
    EXPECT_EQ(test::readFile(source), before);
}

TEST(CleanJPEG, CutsWhatFollowsTheImage)
{
    const auto folder = test::freshFolder("trailer");
    const auto source = photo(folder, "a.jpg", "16x16");
    const auto bytes = test::readFile(source);
    // With nothing after the end marker there is no cut at all, rather than a cut at the file's
    // own length.
    EXPECT_EQ(CleanJPEG::clean(view(bytes)).patched()->truncateTo, std::nullopt);
    const auto trailed = bytes + "hidden archive after the image";
    EXPECT_EQ(CleanJPEG::clean(view(trailed)).patched()->truncateTo, bytes.size());
}

TEST(CleanJPEG, MultiPictureFileKeepsItsOffsetsAndLosesTheSecondImagesMetadata)
{
    const auto folder = test::freshFolder("mpf");
    const auto primaryPath = photo(folder, "primary.jpg", "48x32");
    const auto secondaryPath = photo(folder, "gainmap.jpg", "24x16");
    tag(primaryPath, {"-GPSLatitude=10", "-Make=Maker"});
    tag(secondaryPath, {"-GPSLatitude=10", "-Model=Phone 15", "-Comment=where"});
    const auto secondary = test::readFile(secondaryPath);

    const QByteArray gap = "not part of any image";
    auto primary = test::readFile(primaryPath);
    // The second image's position must be known before the index is built, so the index's length
    // is added up front. The assertion below catches the constant drifting from what withIndex
    // writes.
    const auto primarySize = primary.size() + mpfSegmentLength;
    primary = withIndex(primary, primarySize + gap.size(), secondary.size());
    ASSERT_EQ(primary.size(), primarySize);
    const auto file = folder / "multi.jpg";
    // Two kinds of stray bytes: the gap lies between images and can only be zeroed, while the last
    // eight bytes follow everything and can be cut.
    test::writeFile(file, primary + gap + secondary + "trailing");
    const auto start = test::tags(file).value("MPImage2:MPImageStart").toInt();
    ASSERT_EQ(start, primarySize + gap.size()) << "a reader finds the second image where we put it";

    const auto out = test::cleaned(file, CleanJPEG::clean);
    const auto cleanedBytes = test::readFile(out);
    // Only "trailing" is gone. Cutting the gap as well would shift the second image away from the
    // offset in the index.
    ASSERT_EQ(cleanedBytes.size(), primarySize + gap.size() + secondary.size());
    EXPECT_EQ(test::tags(out).value("MPImage2:MPImageStart").toInt(), start);
    EXPECT_EQ(cleanedBytes.mid(primarySize, gap.size()), QByteArray(gap.size(), '\0'));
    const auto second = folder / "second.jpg";
    // Taking everything from the second start to the end gives a whole JPEG, since the trailing
    // bytes were cut. As a file of its own it can be decoded and searched for tags.
    test::writeFile(second, cleanedBytes.mid(start));
    EXPECT_EQ(test::pixels(second), test::pixels(secondaryPath));
    EXPECT_FALSE(test::hasAnyTag(test::tags(second), personal));
    EXPECT_FALSE(test::hasAnyTag(test::tags(out), personal));
    EXPECT_EQ(test::pixels(out), test::pixels(file));
}

TEST(CleanJPEG, WhatTheIndexCountsToAnImageButItsWalkDoesNotReadIsZeroed)
{
    const auto folder = test::freshFolder("mpf-tail");
    const auto primaryPath = photo(folder, "primary.jpg", "48x32");
    const auto secondaryPath = photo(folder, "gainmap.jpg", "24x16");
    const auto hiddenPath = photo(folder, "hidden.jpg", "8x8");
    tag(hiddenPath, {"-Model=Hidden Camera 9", "-SerialNumber=SN-4711", "-GPSLatitude=52.1"});
    const auto secondary = test::readFile(secondaryPath);
    const auto hidden = test::readFile(hiddenPath);
    auto primary = test::readFile(primaryPath);
    const auto primarySize = primary.size() + mpfSegmentLength;
    // The second image's entry takes in a whole photo after its end marker.
    primary = withIndex(primary, primarySize, secondary.size() + hidden.size());
    const auto file = folder / "multi.jpg";
    test::writeFile(file, primary + secondary + hidden);

    const auto out = test::cleaned(file, CleanJPEG::clean);
    const auto cleanedBytes = test::readFile(out);
    // The index counts the hidden photo as part of the second image, so it lies inside the file's
    // stated extent and is blanked, not cut.
    ASSERT_EQ(cleanedBytes.size(), primarySize + secondary.size() + hidden.size()) << "no offset moves";
    EXPECT_EQ(cleanedBytes.mid(primarySize + secondary.size()), QByteArray(hidden.size(), '\0'));
    // A search of the raw bytes, because a tag reader need not look behind the second image's end
    // marker.
    EXPECT_FALSE(cleanedBytes.contains("Hidden Camera")) << "the camera's name stays";
    EXPECT_FALSE(cleanedBytes.contains("SN-4711"));
    EXPECT_EQ(test::pixels(out), test::pixels(file));
}

TEST(CleanJPEG, SegmentsAreKeptBlankedOrRewrittenInPlace)
{
    using Kind = CleanJPEG::SegmentFate::Kind;
    // The last two bytes are the thumbnail's width and height. A thumbnail needs both above zero,
    // so 0 by 5 counts as none and 4 by 3 as one.
    const auto jfif = [](char w, char h) { return QByteArray("JFIF\0\x01\x02\x00\x00\x01\x00\x01", 12) + w + h; };
    const std::tuple<const char*, std::uint8_t, QByteArray, Kind> cases[] = {
        {"JFIF without a thumbnail", 0xE0, jfif(0, 5), Kind::keep},
        {"JFIF with a thumbnail", 0xE0, jfif(4, 3), Kind::blank},
        {"another APP0", 0xE0, "JFXX\0\x10", Kind::blank},
        {"colour profile", 0xE2, QByteArray("ICC_PROFILE\0\1\1", 14), Kind::keep},
        {"gain map metadata", 0xE2, QByteArray("urn:iso:std:iso:ts:21496:-1\0\0\0", 30), Kind::keep},
        {"FlashPix", 0xE2, QByteArray("FPXR\0\0\0", 7), Kind::blank},
        {"Adobe", 0xEE, "Adobe\0\x64", Kind::keep},
        {"comment", 0xFE, "our flat", Kind::blank},
        {"APP13", 0xED, "Photoshop 3.0", Kind::blank},
        {"Exif of only a camera", 0xE1,
         QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x0F\0\x02\0\0\0\x04"
                    "Can\0\0\0\0\0",
                    32),
         Kind::blank},
    };
    // The payload is passed without marker and length, so its range runs from 0 to its full size.
    for (const auto& [name, marker, payload, kind] : cases)
        EXPECT_EQ(CleanJPEG::segmentFate(view(payload), marker, 0, payload.size()).kind, kind) << name;
}

TEST(CleanJPEG, RefusesBrokenFiles)
{
    // The range messages read offset + count of size. In the last case the comment's length field
    // sits at byte 4 and claims 16 bytes of an 8-byte file, hence 4+16 z 8.
    const std::pair<QByteArray, const char*> cases[] = {
        {"\xFF\xD8", "poza plikiem: 2+1 z 2"},
        {"GIF89a", "JPEG bez SOI"},
        {QByteArray("\xFF\xD8\x00", 3), "JPEG: brak znacznika w 2"},
        {QByteArray("\xFF\xD8\xFF\xE1\x00\x01", 6), "JPEG: segment krótszy niż 2"},
        {QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x12\xFF\x00\x34", 10), "JPEG bez końca skanu"},
        {QByteArray("\xFF\xD8\xFF\xFE\x00\x10xx", 8), "poza plikiem: 4+16 z 8"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            CleanJPEG::clean(view(bytes));
            // Reached only when nothing was thrown; the expected message then names the case that
            // got through.
            ADD_FAILURE() << message;
        } catch (const CleanError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
}

TEST(CleanJPEG, FillBytesStuffingAndRestartsDoNotEndAScan)
{
    // Two extra 0xFF bytes precede the scan's marker. Inside the scan come a stuffed FF 00, a
    // restart FF D3 and one fill byte before the end marker FF D9. Stopping at any of the earlier
    // ones would produce a cut.
    const QByteArray bytes("\xFF\xD8\xFF\xFF\xFF\xDA\x00\x02\x12\xFF\x00\x34\xFF\xD3\x56\xFF\xFF\xD9", 18);
    const auto output = CleanJPEG::clean(view(bytes));
    EXPECT_TRUE(output.patched()->patches.empty());
    EXPECT_EQ(output.patched()->truncateTo, std::nullopt);
}

TEST(CleanJPEG, TellsWhetherItsEndHoldsForAnyReadingOfDoubledFF)
{
    // The check after writing reads 0xFF 0xFF in a scan as fill before a marker; only a walk that met none
    // inside a scan may stand in for it.
    const std::pair<QByteArray, bool> cases[] = {
        {QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x12\xFF\x00\x34\xFF\xD3\x56\xFF\xD9", 15), true},
        {QByteArray("\xFF\xD8\xFF\xFF\xFF\xDA\x00\x02\x12\xFF\x00\x34\xFF\xD9", 14), true},
        {QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x12\xFF\xFF\xD9", 10), false},
        {QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x12\xFF\xFF\x00\x34\xFF\xD9", 13), false},
        {QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x12\xFF\xD9\xFF\xDA\x00\x02\xFF\xFF\xD9", 16), true},
    };
    // The last case has its doubled 0xFF after the end marker, outside the image, so it leaves the
    // answer true.
    for (const auto& [bytes, plain] : cases) {
        // Starts as the opposite of the expected answer, so a call that fails to set it cannot
        // pass.
        bool plainEnd = !plain;
        (void)CleanJPEG::cleanTellingEnd(view(bytes), plainEnd);
        EXPECT_EQ(plainEnd, plain) << bytes.toHex().toStdString();
    }
}
