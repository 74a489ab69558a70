/*
 * Exercises the FLAC and MP3 cleaners and the check for content beyond the sound, using two kinds
 * of input. Real one-second files made with ffmpeg go through the cleaner to disk, where tags must
 * be gone and decoded frames unchanged. Hand-built byte strings go straight to the cleaners, so
 * exact output pieces, refusal messages and odd layouts can be pinned down. The refusal checks
 * turn a thrown CleanError into text, so one comparison covers both the throw and its wording.
 */
#include "kit/media/CleanAudio.h"
#include "kit/media/CleanError.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;
using Range = CleanOutput::Range;

namespace {

// Matching any one of these names counts, so the check on a source proves only that at least one
// was there before cleaning.
const QStringList personal{"Artist", "Title", "Comment", "Album", "Picture", "Encoder", "Vendor"};

// The extra arguments land after the input and just before the output path, so ffmpeg reads them
// as output options such as the codec.
std::filesystem::path song(const char* name, const QStringList& extra)
{
    const auto path = test::freshFolder("audio") / name;
    test::tool("ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "1", "-metadata",
                                     "artist=Ala", "-metadata", "title=Our song", "-metadata", "comment=at home"}
                             << extra << QString::fromStdString(path));
    return path;
}

// An APE tag of `items` bytes of items, with a header when asked, and its 32-byte footer.
QByteArray apeTag(int items, bool withHeader)
{
    // Header and footer share one layout: 8 bytes of magic, four 32-bit little-endian numbers, 8
    // zero bytes, 32 in all. The size field counts the items and the footer but never the header:
    // 40 items give 72, while the whole tag with a header takes 104. The top flag bit says a
    // header exists, and the 0x20000000 bit marks the block that is the header.
    const auto part = [&](bool header) {
        QByteArray bytes("APETAGEX");
        Bytes::appendU32LE(2000, bytes);
        Bytes::appendU32LE(quint32(items + 32), bytes);
        Bytes::appendU32LE(1, bytes);
        Bytes::appendU32LE((withHeader ? 0x80000000u : 0) | (header ? 0x20000000u : 0), bytes);
        return bytes + QByteArray(8, '\0');
    };
    return (withHeader ? part(true) : QByteArray()) + QByteArray(items, 'i') + part(false);
}

// Gives the error's message in UTF-8, or "cleaned" when nothing was thrown, so a missing refusal
// shows up as a plain mismatch. Exceptions of other types pass through and fail the test.
QByteArray failure(const std::function<CleanOutput(ByteView)>& cleaner, const QByteArray& bytes)
{
    try {
        cleaner(view(bytes));
    } catch (const CleanError& error) {
        return error.message().toUtf8();
    }
    return "cleaned";
}

} // namespace

TEST(CleanAudio, FlacKeepsItsStreamAndLosesItsTags)
{
    const auto source = song("a.flac", {"-c:a", "flac"});
    // Without this check the test could pass on a source that never had tags.
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));
    const auto out = test::cleaned(source, CleanAudio::cleanFLAC);
    EXPECT_FALSE(test::hasAnyTag(test::tags(out), personal));
    EXPECT_EQ(test::decodedFrames(out), test::decodedFrames(source));
}

TEST(CleanAudio, FlacBlocksKeepStreamSeekAndCueOnly)
{
    // The header byte holds the block type, with 0x80 added on the last block. The length is
    // 24-bit big-endian, but only its low byte is filled, so lengths must stay small.
    const auto block = [](int header, int length) {
        return QByteArray(1, char(header)) + QByteArray("\0\0", 2) + char(length)
               + QByteArray(length, char('a' + header % 16));
    };
    // A frame header whose CRC-8 (polynomial 7) is the 6B that follows it; before it, what a tagger left.
    const QByteArray frames("\xFF\xF8\x59\x18\x00\x6B audio", 12);
    const QByteArray file = "fLaC" + block(4, 3) + block(0, 34) + block(3, 18) + block(6, 5) + block(0x81, 2)
                            + "TITLE=old\xFF\xF8\x59\x18\x00\x00" + frames;
    const auto output = CleanAudio::cleanFLAC(view(file));
    const auto* assembled = output.assembled();
    ASSERT_TRUE(assembled);
    // The seek table was not last in the source, but becomes last once the comment and padding
    // blocks go, so its header changes from 03 to 83. Block headers are therefore new bytes, while
    // bodies are ranges into the source: the first block takes 7 bytes after the 4-byte marker, so
    // the STREAMINFO body runs from 15 to 49. The final range starts at the real frame, leaving
    // out the tagger's text before it.
    const std::vector<CleanOutput::Piece> expected{QByteArray("fLaC"),
                                                   QByteArray("\x00\0\0\x22", 4),
                                                   Range{4 + 7 + 4, 4 + 7 + 38},
                                                   QByteArray("\x83\0\0\x12", 4),
                                                   Range{4 + 7 + 38 + 4, 4 + 7 + 38 + 22},
                                                   Range{file.size() - frames.size(), file.size()}};
    EXPECT_EQ(assembled->pieces, expected);
    // STREAMINFO is present here but comes second, which is refused just as if it were absent.
    EXPECT_EQ(failure(CleanAudio::cleanFLAC, "fLaC" + block(3, 18) + block(0x80, 34)), "FLAC bez STREAMINFO");
    EXPECT_EQ(failure(CleanAudio::cleanFLAC, "fLaC" + block(0x80, 34) + "ARTIST=x"), "FLAC bez ramek");
}

// What MP3 taggers write after the audio, written after a FLAC file's last frame.
TEST(CleanAudio, FlacLosesTheTagsAfterItsLastFrame)
{
    const auto source = song("a.flac", {"-c:a", "flac"});
    const auto plain = test::readFile(source);
    // This copy keeps the tags at the front and lacks only the trailing ones, giving a reference
    // for the frames after the source is overwritten.
    const auto untagged = source.parent_path() / "untagged.flac";
    test::writeFile(untagged, plain);
    const auto field = [](const char* text, int width) { return QByteArray(text).leftJustified(width, '\0'); };
    // The fields add up to the fixed 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1.
    const QByteArray v1 = "TAG" + field("Our song", 30) + field("Jan Kowalski", 30) + field("Album", 30) + "2020"
                          + field("at home", 30) + '\x0C';
    auto ape = apeTag(40, true);
    // Offset 32 is the first item byte after the header. The replacement is also 12 bytes, so the
    // tag's stated size still holds.
    ape.replace(32, 12, "Jan Kowalski");
    // The frame size 0x0D is 13: one encoding byte and 12 of text. With its 10-byte frame header
    // that makes 23, the 0x17 in the tag's size.
    const QByteArray frame = "TPE1" + QByteArray("\0\0\0\x0D\0\0\0", 7) + "Jan Kowalski";
    const QByteArray size("\0\0\0\x17", 4);
    // Flag 0x10 announces a footer, the "3DI" copy of the header, by which a tag at the end of a
    // file can be found backwards.
    const QByteArray id3 = QByteArray("ID3\4\0\x10", 6) + size + frame + QByteArray("3DI\4\0\x10", 6) + size;
    const QByteArray tags[] = {v1, ape, id3, ape + v1, id3 + v1};
    for (const auto& tag : tags) {
        test::writeFile(source, plain + tag);
        const auto out = test::cleaned(source, CleanAudio::cleanFLAC);
        const auto cleanedBytes = test::readFile(out);
        // Searching the raw bytes does not depend on the tag reader noticing a tag in this unusual
        // place.
        EXPECT_FALSE(cleanedBytes.contains("Kowalski")) << tag.left(8).toStdString();
        EXPECT_FALSE(test::hasAnyTag(test::tags(out), personal)) << tag.left(8).toStdString();
        EXPECT_EQ(test::decodedFrames(out), test::decodedFrames(untagged)) << "every frame stays";
        std::filesystem::remove(out);
    }
}

TEST(CleanAudio, Mp3LosesEveryTagAtBothEnds)
{
    const auto source = song("a.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3", "-write_id3v1", "1"});
    auto bytes = test::readFile(source);
    // The insertion below counts back 128 bytes, so it would split the audio if ID3v1 were not
    // there.
    ASSERT_EQ(bytes.right(128).left(3), "TAG");
    bytes.insert(bytes.size() - 128, apeTag(40, true)); // APE, then ID3v1: the usual order
    test::writeFile(source, bytes);
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));
    const auto out = test::cleaned(source, CleanAudio::cleanMP3);
    EXPECT_FALSE(test::hasAnyTag(test::tags(out), personal));
    const auto cleanedBytes = test::readFile(out);
    EXPECT_FALSE(cleanedBytes.startsWith("ID3") || cleanedBytes.contains("APETAGEX")
                 || cleanedBytes.right(128).startsWith("TAG"));
    EXPECT_EQ(test::decodedFrames(out), test::decodedFrames(source));
}

TEST(CleanAudio, Mp3TagsComeOffInAnyOrderAndBrokenOnesAreRefused)
{
    const QByteArray audio = "\xFF\xFB" + QByteArray(300, 'a');
    const QByteArray v1 = "TAG" + QByteArray(125, 't');
    const QByteArray id3 = QByteArray("ID3\3\0\0\0\0\0\x05", 10) + QByteArray("tag\0\0", 5);
    // Each row pairs a file with the length of audio that must survive. Tags repeat at the front
    // and come in both orders at the end, so stripping one must expose the next.
    const std::pair<QByteArray, std::int64_t> stripped[] = {
        {audio, audio.size()},
        {id3 + id3 + audio, audio.size()},
        {audio + apeTag(0, false) + v1, audio.size()},
        {audio + v1 + apeTag(968, true), audio.size()},
    };
    for (const auto& [bytes, kept] : stripped) {
        const auto output = CleanAudio::cleanMP3(view(bytes));
        const auto& pieces = output.assembled()->pieces;
        // One range means the audio is kept as a single unbroken stretch of the source; this also
        // guards the indexing below.
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(std::get<Range>(pieces[0]).upper - std::get<Range>(pieces[0]).lower, kept);
    }
    auto zeroSized = audio + apeTag(0, false);
    // The size field starts 20 bytes from the end. Its value of 32 fits in the low byte, so
    // clearing that byte makes it zero.
    zeroSized[zeroSized.size() - 20] = 0; // a footer that counts not even itself
    const std::pair<QByteArray, const char*> refused[] = {
        {zeroSized, "APE krótszy niż stopka"},
        {"\xFF\xFB" + apeTag(3000, false).right(32), "APE dłuższy niż plik"},
        {id3, "MP3 bez dźwięku"},
        {"ID3\3", "poza plikiem: 5+5 z 4"},
    };
    for (const auto& [bytes, message] : refused)
        EXPECT_EQ(failure(CleanAudio::cleanMP3, bytes), QByteArray(message));
}

TEST(CleanAudio, SoundFilesSayMoreThanTheirSoundInAnyChunkOutsideTheirCoding)
{
    const auto le = [](std::uint32_t value) {
        QByteArray bytes;
        Bytes::appendU32LE(value, bytes);
        return bytes;
    };
    const auto be64 = [](std::int64_t value) {
        QByteArray bytes;
        // Going through the unsigned type makes -1 come out as eight FF bytes.
        Bytes::appendU32BE(std::uint32_t(std::uint64_t(value) >> 32), bytes);
        Bytes::appendU32BE(std::uint32_t(value), bytes);
        return bytes;
    };
    const QByteArray format = "fmt " + le(16) + QByteArray(16, '\1');
    const auto wav = [&](const QByteArray& chunks) {
        // The RIFF size counts the "WAVE" word and the chunks, so anything appended to the result
        // lies beyond the file's declared end.
        return "RIFF" + le(quint32(4 + chunks.size())) + "WAVE" + chunks;
    };
    // RF64 keeps the sound's true size in its ds64 chunk; what follows the sound is still read.
    const QByteArray ds64 = "ds64" + le(28) + le(0) + le(0) + le(4) + le(0) + QByteArray(12, '\0');
    const auto rf64 = [&](const QByteArray& after) {
        return "RF64" + le(0xFFFFFFFF) + "WAVE" + ds64 + format + "data" + le(0xFFFFFFFF) + "abcd" + after;
    };
    const QByteArray caf = "caff" + QByteArray("\0\1\0\0", 4) + "desc" + be64(32) + QByteArray(32, '\1');
    const std::pair<QByteArray, bool> cases[] = {
        {wav(format + "data" + le(0)), false},
        {wav(format + "JUNK" + le(3) + QByteArray(4, '\0') + "data" + le(0)), false},
        {wav(format + "JUNK" + le(3) + QByteArray("Ala\0", 4) + "data" + le(0)), true},
        {wav(format + "data" + le(0)) + QByteArray("ID3\3\0\0\0\0\0\x10TPE1", 14), true}, // a tag after the file's end
        {wav(format + "LIST" + le(400) + "INFOIART"), true},                              // cut short
        {wav(format + "data" + le(1000) + "abcd"), false},                                // a recording cut short
        {rf64({}), false},
        {rf64("LIST" + le(4) + "INFO"), true},
        {caf + "data" + be64(-1) + "abcd", false}, // the sound runs to the end
        {caf + "info" + be64(4) + QByteArray("\0\0\0\0", 4) + "data" + be64(4) + "abcd", true},
        {"fLaC" + QByteArray(40, '\0'), false},
    };
    for (const auto& [bytes, says] : cases)
        EXPECT_EQ(CleanAudio::saysMoreThanSound(view(bytes)), says) << bytes.toHex().toStdString();
}
