// Files from real cameras, phones and audio taggers, which the cleaners once let through with what must not
// travel. They are kept outside the project, beside the checkout; the build names their folder.
#include "kit/media/helper/MediaSanitizer.h"

#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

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
    ASSERT_TRUE(fs::is_directory(samples())) << samples() << " holds the sample files";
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

TEST(RealFiles, AGreyScanDrawnAnewKeepsItsLook)
{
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
    const fs::path out = test::freshFolder("out");
    const fs::path photo = samples() / "samsung-sefd.heic";
    const SanitizedFile clean = MediaSanitizer::sanitize(ShareSource{photo, u"p.heic"_s, ItemKind::photo}, out);
    const auto source = ImageSource::open(photo);
    ASSERT_TRUE(source);
    ASSERT_TRUE(MediaSanitizer::verifyImage(clean.url, *source));
    // The same clean picture with a maker's box after it, as the phone wrote one.
    QByteArray boxed = test::readFile(clean.url);
    boxed += QByteArray("\0\0\0\x14sefdMCC_Data466", 20);
    const fs::path withBox = out / "boxed.heic";
    test::writeFile(withBox, boxed);
    EXPECT_FALSE(MediaSanitizer::verifyImage(withBox, *source));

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
}
