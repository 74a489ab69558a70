#include "kit/media/CleanAudio.h"
#include "kit/media/CleanError.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;
using Range = CleanOutput::Range;

namespace {

const QStringList personal{"Artist", "Title", "Comment", "Album", "Picture", "Encoder", "Vendor"};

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
    ASSERT_TRUE(test::hasAnyTag(test::tags(source), personal));
    const auto out = test::cleaned(source, CleanAudio::cleanFLAC);
    EXPECT_FALSE(test::hasAnyTag(test::tags(out), personal));
    EXPECT_EQ(test::decodedFrames(out), test::decodedFrames(source));
}

TEST(CleanAudio, FlacBlocksKeepStreamSeekAndCueOnly)
{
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
    const std::vector<CleanOutput::Piece> expected{QByteArray("fLaC"),
                                                   QByteArray("\x00\0\0\x22", 4),
                                                   Range{4 + 7 + 4, 4 + 7 + 38},
                                                   QByteArray("\x83\0\0\x12", 4),
                                                   Range{4 + 7 + 38 + 4, 4 + 7 + 38 + 22},
                                                   Range{file.size() - frames.size(), file.size()}};
    EXPECT_EQ(assembled->pieces, expected);
    EXPECT_EQ(failure(CleanAudio::cleanFLAC, "fLaC" + block(3, 18) + block(0x80, 34)), "FLAC bez STREAMINFO");
    EXPECT_EQ(failure(CleanAudio::cleanFLAC, "fLaC" + block(0x80, 34) + "ARTIST=x"), "FLAC bez ramek");
}

TEST(CleanAudio, Mp3LosesEveryTagAtBothEnds)
{
    const auto source = song("a.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3", "-write_id3v1", "1"});
    auto bytes = test::readFile(source);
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
    const std::pair<QByteArray, std::int64_t> stripped[] = {
        {audio, audio.size()},
        {id3 + id3 + audio, audio.size()},
        {audio + apeTag(0, false) + v1, audio.size()},
        {audio + v1 + apeTag(968, true), audio.size()},
    };
    for (const auto& [bytes, kept] : stripped) {
        const auto output = CleanAudio::cleanMP3(view(bytes));
        const auto& pieces = output.assembled()->pieces;
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(std::get<Range>(pieces[0]).upper - std::get<Range>(pieces[0]).lower, kept);
    }
    auto zeroSized = audio + apeTag(0, false);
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
