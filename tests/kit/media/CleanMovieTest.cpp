/*
 * Checks movie cleaning on files made by ffmpeg and on small movies put together box by box. The
 * box helpers nest into one movie with a single timed metadata track, whose samples and sample
 * tables agree, so tests can see whether the track and its bytes go or stay. Cleaning yields an
 * output plus counts of kept and removed tracks; the output has to be written to disk before its
 * bytes can be examined. Lengths are compared because sample offsets are positions in the file.
 */
#include "kit/media/CleanMovie.h"
#include "kit/media/CleanError.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

QByteArray u32(quint32 value)
{
    QByteArray bytes;
    Bytes::appendU32BE(value, bytes);
    return bytes;
}

// The size counts its own four bytes and the type's four, so an empty payload gives 8. Exactly
// four bytes of type are copied, zeros included, which lets a number serve as a type.
QByteArray box(const char* type, const QByteArray& payload)
{
    return u32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

// The four zero bytes are the version and flags that such boxes carry ahead of their content.
QByteArray fullBox(const char* type, const QByteArray& payload)
{
    return box(type, QByteArray(4, '\0') + payload);
}

// A movie whose only track is timed metadata declaring `keys`, with two samples in mdat.
QByteArray timedMetadataMovie(const QStringList& keys, bool fragmented = false)
{
    const QByteArray ftyp = box("ftyp", "qt  \0\0\0\0qt  ");
    // Two samples of 18 characters each. The sizes given to stsz below must match if this text
    // changes.
    const QByteArray samples = "+52.2297+021.0122/+52.2298+021.0123/";
    const QByteArray mdat = box("mdat", samples);
    // Each key's box has the key's number, counted from 1, as its type: the first is 00 00 00 01.
    // The keyd box inside holds the namespace "mdta" and then the name.
    QByteArray localKeys;
    for (int i = 0; i < keys.size(); ++i)
        localKeys += box(u32(quint32(i + 1)).constData(), box("keyd", "mdta" + keys[i].toUtf8()));
    const auto entry = box("mebx", QByteArray(6, '\0') + QByteArray("\0\1", 2) + box("keys", localKeys));
    // The tables describe one chunk with both samples. In stsz the leading 0 means sizes are
    // listed one by one, and in stsc chunk 1 holds 2 samples. The stco offset is the first byte of
    // mdat's payload, past ftyp and mdat's 8-byte header.
    const auto stbl = box("stbl", fullBox("stsd", u32(1) + entry) + fullBox("stsz", u32(0) + u32(2) + u32(18) + u32(18))
                                      + fullBox("stsc", u32(1) + u32(1) + u32(2) + u32(1))
                                      + fullBox("stco", u32(1) + u32(quint32(ftyp.size() + 8))));
    const auto hdlr = fullBox("hdlr", u32(0) + "meta" + QByteArray(12, '\0') + QByteArray(1, '\0'));
    const auto trak = box("trak", box("mdia", hdlr + box("minf", stbl)) + box("udta", box("\xA9xyz", "+52+021/")));
    // With mdat ahead of moov, the chunk offset does not depend on how large moov turns out. An
    // empty moof is enough to mark the file as fragmented.
    return ftyp + mdat + box("moov", trak) + (fragmented ? box("moof", {}) : QByteArray());
}

QByteArray written(const QByteArray& source, const CleanOutput& output)
{
    const auto folder = test::freshFolder("movie");
    test::writeFile(folder / "in.mov", source);
    output.write(folder / "in.mov", folder / "out.mov");
    return test::readFile(folder / "out.mov");
}

} // namespace

TEST(CleanMovie, MovieLosesLocationAndCameraAndKeepsItsDateFramesAndLength)
{
    const auto folder = test::freshFolder("mov");
    const auto source = folder / "a.mov";
    test::tool("ffmpeg", {"-v",
                          "error",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc=size=64x48:rate=10",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440",
                          "-t",
                          "1",
                          "-c:v",
                          "libx264",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          "-metadata",
                          "location=+52.2297+021.0122/",
                          "-metadata",
                          "artist=Ala",
                          QString::fromStdString(source)});
    // Adds values under QuickTime keys, a different place from the ones ffmpeg's -metadata options
    // write to, so both have to be cleaned.
    test::tool("exiftool", {"-q", "-overwrite_original", "-Keys:Make=Maker", "-Keys:Model=Phone 15",
                            "-Keys:GPSCoordinates=52.2297 21.0122", "-Keys:CreationDate=2024:05:06 07:08:09+02:00",
                            QString::fromStdString(source)});
    const QStringList personal{"GPSCoordinates", "GPSPosition", "GPSLatitude", "Make", "Model", "Artist"};
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));
    const auto before = test::readFile(source);

    // The cleaner returns track counts along with the output, and the fixture wants just the
    // output.
    const auto out = test::cleaned(source, [](ByteView bytes) { return CleanMovie::clean(bytes).output; });
    const auto found = test::tags(out);
    for (const auto& name : personal)
        EXPECT_FALSE(test::hasAnyTag(found, {name})) << name.toStdString();
    // Only date and time are compared; the zone after them is left out of the check.
    EXPECT_TRUE(found.value("Keys:CreationDate").toString().startsWith("2024:05:06 07:08:09")) << "kept";
    EXPECT_EQ(test::readFile(out).size(), before.size());
    // Equal decoded frames show that no sample was damaged and that the sample offsets still lead
    // to the right bytes.
    EXPECT_EQ(test::decodedFrames(out), test::decodedFrames(source));
    EXPECT_EQ(test::readFile(source), before);
}

TEST(CleanMovie, MusicFileLosesItsTags)
{
    const auto folder = test::freshFolder("m4a");
    const auto source = folder / "a.m4a";
    test::tool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "1", "-c:a", "aac",
                          "-metadata", "artist=Ala", "-metadata", "title=Our song", "-metadata", "comment=at home",
                          QString::fromStdString(source)});
    // Encoder is not set above: ffmpeg writes that tag by itself, and it has to go too.
    const QStringList personal{"Artist", "Title", "Comment", "Encoder"};
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));
    const auto out = test::cleaned(source, [](ByteView bytes) { return CleanMovie::clean(bytes).output; });
    EXPECT_FALSE(test::hasAnyTag(test::tags(out), personal));
    EXPECT_EQ(test::decodedFrames(out), test::decodedFrames(source));
}

TEST(CleanMovie, LocationTrackGoesWithItsSamples)
{
    // One location key beside a harmless one is enough to condemn the whole track, as the samples
    // may carry either.
    const auto movie =
        timedMetadataMovie({"com.apple.quicktime.location.ISO6709", "com.apple.quicktime.video-orientation"});
    const auto result = CleanMovie::clean(view(movie));
    EXPECT_EQ(result.removedTracks, 1);
    EXPECT_EQ(result.keptTracks, 0);
    const auto out = written(movie, result.output);
    // The track is overwritten, not taken out, so the file keeps its length.
    ASSERT_EQ(out.size(), movie.size());
    EXPECT_FALSE(out.contains("+52.2297")) << "the samples are zeroed";
    EXPECT_FALSE(out.contains("location")) << "the track is a free box";
    // The top-level boxes still parse through to moov at the end, so blanking the track left the
    // box sizes intact.
    EXPECT_EQ(CleanHEIF::boxes(view(out), 0, out.size()).back().type, "moov");
}

TEST(CleanMovie, HarmlessTimedMetadataStays)
{
    const auto movie =
        timedMetadataMovie({"com.apple.quicktime.video-orientation", "com.apple.quicktime.live-photo-info"});
    const auto result = CleanMovie::clean(view(movie));
    EXPECT_EQ(result.removedTracks, 0);
    EXPECT_EQ(result.keptTracks, 1);
    const auto out = written(movie, result.output);
    EXPECT_TRUE(out.contains("+52.2297")) << "samples of a kept track are its own business";
    // The track's udta box holds a location of its own, which is removed even though the track
    // stays.
    EXPECT_FALSE(out.contains("+52+021/")) << "its user data still goes";
}

TEST(CleanMovie, RefusesWhatItCannotCleanSafely)
{
    // In order: a location track in a fragmented file, fragments without a moov, and a metadata
    // track that has a handler but no sample table. Each is refused with an error instead of
    // giving a partly cleaned output.
    const std::pair<QByteArray, const char*> cases[] = {
        {timedMetadataMovie({"com.apple.quicktime.location.ISO6709"}, true), "metadane czasowe w pliku z fragmentami"},
        {box("ftyp", "isom") + box("moof", {}), "film bez moov"},
        {box("moov", box("trak", box("mdia", fullBox("hdlr", u32(0) + "meta" + QByteArray(13, '\0'))))),
         "ścieżka bez stbl"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            CleanMovie::clean(view(bytes));
            ADD_FAILURE() << message;
        } catch (const CleanError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
}
