// Files from real cameras, phones and audio taggers, which the cleaners once let through with what must not
// travel. They are kept outside the project, beside the checkout; the build names their folder.
#include "kit/media/helper/MediaSanitizer.h"

#include "kit/media/CleanError.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanJPEG.h"
#include "kit/media/MediaSanitizerError.h"

#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

#include <QCryptographicHash>
#include <QProcess>

#include <gtest/gtest.h>

using namespace plivok;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

fs::path samples()
{
    return PLIVOK_MEDIA_SAMPLES;
}

/// The samples stay outside the project: a checkout without them beside it runs the rest of the tests, and
/// the build's PLIVOK_MEDIA_SAMPLES names a folder that holds them elsewhere.
#define SKIP_WITHOUT_SAMPLES()                                                                                         \
    if (!fs::is_directory(samples()))                                                                                  \
    GTEST_SKIP() << samples() << " holds no sample files; set PLIVOK_MEDIA_SAMPLES to their folder"

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

/// ImageMagick's measure of two pictures (AE: differing pixels; PSNR: decibels, "inf" for the same).
QString compared(const char* metric, const fs::path& a, const fs::path& b)
{
    QProcess process;
    process.start(u"compare"_s, {u"-metric"_s, QString::fromLatin1(metric), text(a), text(b), u"null:"_s});
    process.waitForFinished(120000);
    // It writes the figure first, then any warning of the TIFF reader on the same stream.
    const QString said = QString::fromUtf8(process.readAllStandardError());
    return said.section(u"compare"_s, 0, 0).trimmed();
}

/// Names and values that exiftool still finds and that tell where, with what or by whom.
QStringList tagsLeft(const fs::path& file)
{
    static const QStringList told = {
        u"Make"_s,          u"Model"_s, u"Software"_s, u"Artist"_s, u"Title"_s,
        u"Album"_s,         u"Genre"_s, u"Comment"_s,  u"Lyrics"_s, u"Author"_s,
        u"Band"_s,          u"Track"_s, u"Year"_s,     u"Date"_s,   u"LocationInformation"_s,
        u"GPSCoordinates"_s};
    QStringList found;
    const QJsonObject all = test::tags(file);
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QString name = it.key().section(u':', -1);
        const QString group = it.key().section(u':', 0, 0);
        // The minimal Exif keeps the capture dates on purpose; the file's own facts are not tags.
        if (group == u"ExifIFD"_s || group == u"ExifTool"_s || group == u"File"_s || group == u"Composite"_s)
            continue;
        if (name.startsWith(u"GPS"_s) || told.contains(name))
            found << it.key() + u"="_s + it.value().toVariant().toString();
    }
    return found;
}

struct Sample {
    const char* file;
    /// Bytes that each gave something away in the source.
    std::vector<QByteArray> told;
    bool image;
    /// Where the audio frames of a FLAC sample begin.
    qsizetype audioFrom = -1;
};

} // namespace

TEST(RealFiles, LeaveWithNothingThatTellsWhereWhenOrByWhom)
{
    SKIP_WITHOUT_SAMPLES();
    const Sample cases[] = {
        {"samsung-motion-photo.heic", {"+12.9603+077.7055/", "SM-S901U1", "samsung", "\xA9xyz"}, true},
        {"samsung-sefd.heic", {"Image_UTC_Data1593487679058", "MCC_Data466", "SM-G975F", "samsung"}, true},
        {"refused-by-cleaner.heic", {}, true},
        {"gray16.tif", {"Parrot", "Chlorophyll", "v0.5.1"}, true},
        // Its last block ends at 220; its first frame header (FF F8 59 18 00, whose CRC-8 is the 6B after it) is at
        // 345.
        {"52-overwritten-metadata.flac", {"Songs of Rejoicing", "Giora Feidman", "Klezmer"}, false, 345},
        {"audacious-trailing-id32-apev2.mp3", {"adfsasaf", "APETAGEX", "ID3", "blub"}, false},
        {"apev2-lyricsv2.mp3", {"APETAGEX", "LYRICSBEGIN", "REPLAYGAIN", "A song", "MP3GAIN"}, false},
    };
    for (const Sample& sample : cases) {
        SCOPED_TRACE(sample.file);
        const fs::path source = samples() / sample.file;
        const QByteArray before = test::readFile(source);
        for (const QByteArray& told : sample.told)
            ASSERT_TRUE(before.contains(told)) << told.toStdString() << " is not in the sample";

        const fs::path out = test::freshFolder("out");
        const SanitizedFile made =
            MediaSanitizer::sanitize(ShareSource{source, QString::fromLatin1(sample.file), ItemKind::file}, out);

        const QByteArray after = test::readFile(made.url);
        for (const QByteArray& told : sample.told)
            EXPECT_FALSE(after.contains(told)) << told.toStdString() << " is still there";
        EXPECT_EQ(tagsLeft(made.url), QStringList{});
        if (sample.image) {
            EXPECT_EQ(made.kind, ItemKind::photo);
            EXPECT_NE(made.route, SanitizeRoute::reencoded) << "a picture that could be kept whole was drawn anew";
            EXPECT_EQ(compared("AE", source, made.url), u"0"_s);
        } else {
            EXPECT_EQ(made.route, SanitizeRoute::inPlace);
            // Not a frame changed: decoders read the old tags as a last frame, so the bytes are compared.
            if (sample.audioFrom >= 0) {
                EXPECT_TRUE(after.endsWith(before.mid(sample.audioFrom)));
            } else {
                EXPECT_TRUE(before.contains(after)) << "the audio is one stretch of the source";
                EXPECT_TRUE(after.startsWith('\xFF')) << "and begins with a frame";
            }
        }
        EXPECT_EQ(test::readFile(source), before) << "the source changed";
    }
}

TEST(RealFiles, PhotosTheDecoderReadsAreCopiedWithTheirOwnPixels)
{
    SKIP_WITHOUT_SAMPLES();
    // Each is refused by the byte-level cleaner, which wants every segment where it belongs; libjpeg reads
    // them all, with a warning.
    const std::pair<const char*, std::vector<QByteArray>> photos[] = {
        {"stray-marker-in-scan.jpg", {"F70501740", "OLYMPUS IMAGING CORP."}},
        {"stray-bytes-after-xmp.jpg", {"V6IR-Bld1.18"}},
        {"stray-bytes-after-icc.jpg", {"Adobe Photoshop CS5"}},
        {"no-end-marker.jpg", {"E5823", "32.1.A.1.185"}},
    };
    // The picture's own structure and colour, its orientation and when it was taken: nothing else.
    const QStringList kept = {
        u"IFD0:Orientation"_s,           u"ExifIFD:DateTimeOriginal"_s,    u"ExifIFD:CreateDate"_s,
        u"ExifIFD:OffsetTimeOriginal"_s, u"ExifIFD:OffsetTimeDigitized"_s, u"ExifIFD:ExifVersion"_s};
    for (const auto& [file, told] : photos) {
        SCOPED_TRACE(file);
        const fs::path source = samples() / file;
        const QByteArray before = test::readFile(source);
        EXPECT_THROW((void)CleanJPEG::clean(view(before)), CleanError);

        const SanitizedFile made = MediaSanitizer::sanitize(
            ShareSource{source, QString::fromLatin1(file), ItemKind::photo}, test::freshFolder("out"));

        EXPECT_EQ(made.route, SanitizeRoute::imageIO);
        EXPECT_EQ(compared("AE", source, made.url), u"0"_s);
        const QByteArray after = test::readFile(made.url);
        for (const QByteArray& what : told) {
            ASSERT_TRUE(before.contains(what)) << what.toStdString() << " is not in the sample";
            EXPECT_FALSE(after.contains(what)) << what.toStdString() << " is still there";
        }
        const QJsonObject all = test::tags(made.url);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QString group = it.key().section(u':', 0, 0);
            if (it.key() != u"SourceFile"_s && group != u"ExifTool"_s && group != u"File"_s && group != u"Composite"_s
                && group != u"JFIF"_s && !group.startsWith(u"ICC"_s))
                EXPECT_TRUE(kept.contains(it.key())) << it.key().toStdString();
        }
        EXPECT_EQ(test::readFile(source), before) << "the source changed";
    }
}

TEST(RealFiles, AHEIFTheCleanerCannotPlaceIsKeptAtBoxLevel)
{
    SKIP_WITHOUT_SAMPLES();
    // A phone's photo whose Exif item points its TIFF part past its own end: the byte-level cleaner cannot
    // say what of it to keep, libheif shows the picture all the same.
    QByteArray photo = test::readFile(samples() / "samsung-sefd.heic");
    const auto top = CleanHEIF::boxes(view(photo), 0, photo.size());
    const auto meta = *CleanHEIF::first(top, u"meta");
    const auto children = CleanHEIF::boxes(view(photo), meta.payload() + 4, meta.end);
    const auto located = CleanHEIF::locations(view(photo), *CleanHEIF::first(children, u"iloc"), nullptr);
    for (const auto& item : CleanHEIF::items(view(photo), *CleanHEIF::first(children, u"iinf")))
        if (item.type == u"Exif")
            photo.replace(qsizetype(located.at(item.id).front().first), 4, QByteArray("\0\0\x10\0", 4));
    const fs::path source = test::freshFolder("source") / "photo.heic";
    test::writeFile(source, photo);
    EXPECT_THROW((void)CleanHEIF::clean(view(photo)), CleanError);

    const SanitizedFile made =
        MediaSanitizer::sanitize(ShareSource{source, u"photo.heic"_s, ItemKind::photo}, test::freshFolder("out"));

    EXPECT_EQ(made.route, SanitizeRoute::imageIO);
    EXPECT_EQ(made.name, u"photo.heic"_s);
    EXPECT_EQ(compared("AE", source, made.url), u"0"_s);
    const QByteArray after = test::readFile(made.url);
    EXPECT_EQ(after.size(), photo.size()) << "every coded item stays where it was";
    for (const char* told : {"Image_UTC_Data1593487679058", "MCC_Data466", "SM-G975F", "samsung"}) {
        ASSERT_TRUE(photo.contains(told)) << told;
        EXPECT_FALSE(after.contains(told)) << told << " is still there";
    }
    EXPECT_EQ(tagsLeft(made.url), QStringList{});
}

TEST(RealFiles, FilesWithNothingToSendAreRefusedForWhatTheyAre)
{
    SKIP_WITHOUT_SAMPLES();
    using R = MediaSanitizerError::Reason;
    const std::pair<const char*, R> refused[] = {
        // A phone's photo that libheif cannot open: a picture nothing here reads, not a movie.
        {"too-many-aux-refs.heic", R::unreadableImage},
        // Chapters whose sound is not in the file: a container with no track would be no copy of it.
        {"chapters-no-media.m4b", R::noVideoTrack},
    };
    for (const auto& [file, reason] : refused) {
        SCOPED_TRACE(file);
        const fs::path out = test::freshFolder("out");
        try {
            const SanitizedFile made =
                MediaSanitizer::sanitize(ShareSource{samples() / file, QString::fromLatin1(file), ItemKind::file}, out);
            ADD_FAILURE() << "sent as " << made.url << " by route " << int(made.route);
        } catch (const MediaSanitizerError& error) {
            EXPECT_EQ(error.reason(), reason);
        }
        EXPECT_TRUE(fs::is_empty(out)) << "something was left behind";
    }
}

/// The size and digest of each sound packet, as ffprobe reads them.
QStringList soundPackets(const fs::path& file)
{
    const QString listed = QString::fromUtf8(test::tool(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a"_s, u"-show_packets"_s, u"-show_data_hash"_s,
                       u"MD5"_s, u"-show_entries"_s, u"packet=size,data_hash"_s, u"-of"_s, u"csv=p=0"_s, text(file)}));
    return listed.split(u'\n', Qt::SkipEmptyParts);
}

TEST(RealFiles, RawAACIsMovedIntoM4AWithEveryPacketAsItWas)
{
    SKIP_WITHOUT_SAMPLES();
    const fs::path source = samples() / "adts.aac";
    const SanitizedFile made =
        MediaSanitizer::sanitize(ShareSource{source, u"adts.aac"_s, ItemKind::file}, test::freshFolder("out"));
    EXPECT_EQ(made.route, SanitizeRoute::passthrough);
    EXPECT_EQ(made.name, u"adts.m4a"_s);
    // Each ADTS frame is a header of 7 bytes (9 with a checksum) and one packet; M4A keeps the packet alone.
    const QByteArray frames = test::readFile(source);
    QStringList expected;
    for (qsizetype at = 0; at + 7 <= frames.size();) {
        ASSERT_EQ(uint8_t(frames[at]), 0xFF) << at;
        const qsizetype length = (qsizetype(uint8_t(frames[at + 3]) & 3) << 11)
                                 | qsizetype(uint8_t(frames[at + 4])) << 3 | uint8_t(frames[at + 5]) >> 5;
        const qsizetype header = (frames[at + 1] & 1) ? 7 : 9;
        ASSERT_GT(length, header);
        const QByteArray packet = frames.mid(at + header, length - header);
        expected << QString::number(packet.size()) + u",MD5:"_s
                        + QString::fromLatin1(QCryptographicHash::hash(packet, QCryptographicHash::Md5).toHex());
        at += length;
    }
    EXPECT_EQ(soundPackets(source).size(), expected.size());
    EXPECT_EQ(soundPackets(made.url), expected);
}

TEST(RealFiles, AGreyScanDrawnAnewKeepsItsLook)
{
    SKIP_WITHOUT_SAMPLES();
    // Sixteen bits of grey, once taken for a camera's colour mosaic and "developed" into noise.
    const fs::path scan = samples() / "gray16.tif";
    const auto image = ImageSource::open(scan);
    ASSERT_TRUE(image);
    const SanitizedFile made = MediaSanitizer::reencodeStill(ShareSource{scan, u"scan.tif"_s, ItemKind::file}, *image,
                                                             test::freshFolder("out"));
    EXPECT_EQ(made.type, u"image/jpeg"_s);
    const QString psnr = compared("PSNR", scan, made.url);
    EXPECT_GE(psnr.toDouble(), 35.0) << psnr.toStdString();
}

TEST(RealFiles, TheCheckAfterCleaningLooksWhereTheCleanersOnceStopped)
{
    const QByteArray frames("\xFF\xFB\x90\x00", 4);
    QByteArray id3v2(QByteArray("ID3\x04\x10\0\0\0\0\x02", 10) + "ab" + QByteArray("3DI\x04\x10\0\0\0\0\x02", 10));
    const std::pair<QByteArray, bool> mp3s[] = {
        {frames, true},
        {frames + id3v2, false},
        {frames + "LYRICSBEGINx000011LYRICS200", false},
        {frames + "LYRICSBEGINxLYRICSEND", false},
    };
    for (const auto& [bytes, clean] : mp3s)
        EXPECT_EQ(MediaSanitizer::audioIsClean(view(bytes), false), clean) << bytes.toStdString();

    SKIP_WITHOUT_SAMPLES();
    const fs::path out = test::freshFolder("out");
    const fs::path photo = samples() / "samsung-sefd.heic";
    const SanitizedFile clean = MediaSanitizer::sanitize(ShareSource{photo, u"p.heic"_s, ItemKind::photo}, out);
    const auto source = ImageSource::open(photo);
    ASSERT_TRUE(source);
    ASSERT_TRUE(MediaSanitizer::verifyImage(clean.url, *source));
    // The same clean picture with a box after it: a maker's, as the phone wrote one; free space that still
    // holds what was in it; free space that holds nothing.
    const std::pair<QByteArray, bool> appended[] = {
        {QByteArray("\0\0\0\x14sefdMCC_Data466", 20), false},
        {QByteArray("\0\0\0\x14"
                    "freeMCC_Data466",
                    20),
         false},
        {QByteArray("\0\0\0\x14skipMCC_Data466", 20), false},
        {QByteArray("\0\0\0\x14"
                    "free",
                    8)
             + QByteArray(12, '\0'),
         true},
    };
    for (const auto& [box, passes] : appended) {
        const fs::path withBox = out / "boxed.heic";
        test::writeFile(withBox, test::readFile(clean.url) + box);
        EXPECT_EQ(MediaSanitizer::verifyImage(withBox, *source), passes) << box.mid(4, 4).toStdString();
    }
}
