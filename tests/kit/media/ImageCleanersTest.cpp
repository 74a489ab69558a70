/*
 * Runs the PNG, WebP, GIF and HEIF cleaners over pictures built by convert and tagged by exiftool,
 * and over byte strings assembled by hand. The tool-made pictures go through a cleaner into a new
 * file, which is then searched for personal tags and compared with its source pixel by pixel. The
 * handmade ones pin down exact output bytes, box bounds and the wording of refusals, which is
 * Polish and compared in full.
 */
#include "kit/media/CleanError.h"
#include "kit/media/CleanGIF.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanPNG.h"
#include "kit/media/CleanWebP.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// Orientation and DateTimeOriginal must stay off this list: tests below expect them to survive
// cleaning in files that expectClean also checks.
const QStringList personal{"GPSLatitude", "GPSLongitude", "GPSPosition", "Make",      "Model",    "SerialNumber",
                           "Artist",      "Creator",      "CreatorTool", "Comment",   "Software", "OwnerName",
                           "Author",      "Datecreate",   "Datemodify",  "ModifyDate"};

std::filesystem::path made(const char* stem, const char* name, const QStringList& convert, const QStringList& tags)
{
    const auto folder = test::freshFolder(stem);
    const auto path = folder / name;
    test::tool("convert", QStringList(convert) << QString::fromStdString(path));
    // Tagging comes second because exiftool edits a finished picture. Without -overwrite_original
    // it would leave a backup copy beside it.
    if (!tags.isEmpty())
        test::tool("exiftool", QStringList(tags) << "-q" << "-overwrite_original" << QString::fromStdString(path));
    return path;
}

// The # makes exiftool take 6 as the raw value, which it later prints as "Rotate 90 CW".
const QStringList cameraTags{"-GPSLatitude=52.2297", "-GPSLatitudeRef=N", "-Make=Maker",
                             "-Model=Phone 15",      "-SerialNumber=SN1", "-Artist=Ala",
                             "-XMP-dc:Creator=Ala",  "-Orientation#=6",   "-DateTimeOriginal=2024:05:06 07:08:09"};

void expectClean(const std::filesystem::path& out)
{
    const auto found = test::tags(out);
    // Asking for one name at a time lets a failure say which tag survived.
    for (const auto& name : personal)
        EXPECT_FALSE(test::hasAnyTag(found, {name})) << name.toStdString();
}

} // namespace

TEST(CleanPNG, DropsTextTimeAndCameraAndKeepsOrientationAndPixels)
{
    const auto source = made("png", "a.png", {"-size", "40x30", "gradient:red-blue", "-set", "comment", "our flat"},
                             QStringList(cameraTags) << "-PNG:Author=Ala");
    const auto before = test::readFile(source);
    // Guards against a hollow pass: had the tools written no personal tags, the cleaned file would
    // look right whatever the cleaner did.
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));
    const auto out = test::cleaned(source, CleanPNG::clean);
    expectClean(out);
    EXPECT_EQ(test::tags(out).value("IFD0:Orientation").toString(), "Rotate 90 CW");
    EXPECT_EQ(test::pixels(out), test::pixels(source));
    // Cleaning must leave the source file as it was.
    EXPECT_EQ(test::readFile(source), before);
}

TEST(CleanPNG, KeepsCriticalAndDisplayChunksAndDropsTheRest)
{
    const auto chunk = [](const char* type, const QByteArray& data) { return CleanPNG::chunkBytes(type, view(data)); };
    const QByteArray ihdr = chunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x00\0\0\0", 13));
    // In PNG a capital first letter marks a chunk as critical. So the unknown ZZZZ has to stay,
    // since a decoder may need it, while the equally unknown prIv goes. The bytes after IEND
    // belong to no chunk and go too.
    const QByteArray file = "\x89PNG\r\n\x1A\n" + ihdr + chunk("tEXt", "Author\0Ala") + chunk("gAMA", "\0\0\xB1\x8F")
                            + chunk("tIME", "\x07\xE8\x05\x06\x07\x08\x09") + chunk("prIv", "x") + chunk("ZZZZ", "y")
                            + chunk("iTXt", QByteArray("Description\0\0\0\0\0home", 21)) + chunk("IDAT", "data")
                            + chunk("IEND", {}) + "after the end";
    const auto output = CleanPNG::clean(view(file));
    QByteArray expected = "\x89PNG\r\n\x1A\n" + ihdr + chunk("gAMA", "\0\0\xB1\x8F") + chunk("ZZZZ", "y")
                          + chunk("IDAT", "data") + chunk("IEND", {});
    const auto folder = test::freshFolder("pngchunks");
    test::writeFile(folder / "in.png", file);
    // The output is written with the source's path at hand, so the input has to be on disk first.
    output.write(folder / "in.png", folder / "out.png");
    EXPECT_EQ(test::readFile(folder / "out.png"), expected);
}

TEST(CleanWebP, DropsCameraKeepsOrientationAndFixesFlagsAndSize)
{
    const auto source =
        made("webp", "a.webp", {"-size", "40x30", "gradient:red-blue", "-define", "webp:lossless=true"}, cameraTags);
    const auto out = test::cleaned(source, CleanWebP::clean);
    expectClean(out);
    EXPECT_EQ(test::tags(out).value("IFD0:Orientation").toString(), "Rotate 90 CW");
    EXPECT_EQ(test::pixels(out), test::pixels(source));
    const auto bytes = test::readFile(out);
    // The RIFF size leaves out its own 8-byte start, the tag and the size field, so dropping
    // chunks means it must be written anew.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
    ASSERT_EQ(bytes.mid(12, 4), "VP8X");
    // VP8X comes first, at byte 12, and its flags follow its 8-byte chunk header, at 20. Mask 0x0C
    // picks Exif (0x08) and XMP (0x04); Exif remains because it carries the orientation.
    EXPECT_EQ(bytes[20] & 0x0C, 0x08) << "Exif present, XMP gone";
}

TEST(CleanGIF, AnimationKeepsFramesTimingAndLoopAndLosesCommentsAndXMP)
{
    const auto source =
        made("gif", "a.gif",
             {"-delay", "20", "-loop", "3", "-size", "16x12", "xc:red", "xc:blue", "xc:green", "-comment", "our flat"},
             {"-XMP-dc:Creator=Ala"});
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), {"Comment", "Creator"}));
    const auto out = test::cleaned(source, CleanGIF::clean);
    expectClean(out);
    const auto found = test::tags(out);
    // Compared with the source's own value, so the test doesn't depend on how exiftool counts the
    // loops.
    EXPECT_EQ(found.value("GIF:AnimationIterations"), test::tags(source).value("GIF:AnimationIterations"));
    EXPECT_EQ(found.value("GIF:FrameCount").toInt(), 3);
    EXPECT_EQ(test::pixels(out), test::pixels(source));
    // identify prints one delay for each frame, in hundredths of a second, so this checks both the
    // timing and the three frames.
    EXPECT_EQ(test::tool("identify", {"-format", "%T,", QString::fromStdString(out)}), "20,20,20,");
}

TEST(CleanGIF, RefusesTruncatedFilesAndStrayBlocks)
{
    // The numbers in the messages are offset + length, then the file's size. A lone signature
    // fails at byte 10, the screen's flags. With 13 bytes the screen descriptor is complete and
    // has no colour table, so the next block would start at 13, just past the end. A fourteenth
    // byte is read as a block type, and 0 is none.
    const std::pair<QByteArray, const char*> cases[] = {
        {"GIF89a", "poza plikiem: 10+1 z 6"},
        {QByteArray("GIF89a\1\0\1\0\0\0\0", 13), "poza plikiem: 13+1 z 13"},
        {QByteArray("GIF89a\1\0\1\0\0\0\0\0", 14), "GIF: nieznany blok 0"},
        {"PNG", "GIF bez nagłówka"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            CleanGIF::clean(view(bytes));
            // Reached only if nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << message;
        } catch (const CleanError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
}

TEST(CleanHEIF, PhotoKeepsItsLengthAndPixelsAndLosesLocation)
{
    const auto source = made("heif", "a.heic", {"-size", "64x48", "gradient:red-blue"}, cameraTags);
    const auto before = test::readFile(source);
    ASSERT_TRUE(CleanHEIF::looksLikeHEIF(view(before)));
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));
    const auto out = test::cleaned(source, CleanHEIF::clean);
    expectClean(out);
    EXPECT_EQ(test::tags(out).value("ExifIFD:DateTimeOriginal").toString(), "2024:05:06 07:08:09");
    // HEIF finds its items by offsets, so the cleaner overwrites in place instead of shifting what
    // follows.
    EXPECT_EQ(test::readFile(out).size(), before.size());
    EXPECT_EQ(test::pixels(out), test::pixels(source));
}

TEST(CleanHEIF, BoxWalkBoundsEveryBox)
{
    const auto box = [](quint32 size, const char* type, const QByteArray& rest = {}) {
        QByteArray bytes;
        Bytes::appendU32BE(size, bytes);
        return bytes + type + rest;
    };
    // Seven bytes can't hold an 8-byte box header, so the walk ends without an error.
    EXPECT_TRUE(CleanHEIF::boxes(view(QByteArray("1234567")), 0, 7).empty());
    // The free box takes bytes 0 to 8 and mdat the other 11: its header and "xyz".
    const auto list = CleanHEIF::boxes(view(box(8, "free") + box(0, "mdat", "xyz")), 0, 19);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].end, 19) << "size 0 runs to the parent's end";
    // Size 1 means that a 64-bit size follows, making the header 16 bytes, so a claimed 8 is too
    // small. Sizes 9 and 7 miss an 8-byte box by one each way. The last has its top bit set, too
    // large for a signed 64-bit number.
    const std::pair<QByteArray, const char*> refused[] = {
        {box(1, "wide", QByteArray("\0\0\0\0\0\0\0\x08", 8)), "pudełko wide poza rodzicem"},
        {box(9, "moov"), "pudełko moov poza rodzicem"},
        {box(7, "moov"), "pudełko moov poza rodzicem"},
        {box(1, "wide", QByteArray("\x80\0\0\0\0\0\0\x10", 8)), "za duża liczba"},
    };
    for (const auto& [bytes, message] : refused) {
        try {
            CleanHEIF::boxes(view(bytes), 0, bytes.size());
            ADD_FAILURE() << message;
        } catch (const CleanError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
    // A box from 100 to 124 with an 8-byte header: its type at 104 becomes "free", and the 16
    // bytes from 108 are zeroed. The size field at 100 is left alone, so a walk still steps over
    // the box.
    const auto blank = CleanHEIF::freePatches(100, 8, 124);
    EXPECT_EQ(blank, (std::vector{CleanOutput::Patch::with(104, "free"), CleanOutput::Patch::zeroed(108, 16)}));
}
