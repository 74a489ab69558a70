/*
 * Runs movie and still exports against fake codecs whose movie writer puts down plain text lines
 * instead of video, so a test can compare a whole movie as a string. Each movie is written to
 * another file in the destination's folder and takes the destination's name only on success. The
 * tests therefore look at three things together: the text at the destination, the names left in
 * the folder, and the kind and text of the failure thrown.
 */
#include "kit/phone/NowExport.h"
#include "tests/kit/phone/FakeCodecs.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace plivok {
namespace {

using fake::FakeCodecs;

constexpr std::int64_t tick = nowTimescale / 30;

// Times start at 900,000 ticks, ten seconds in, so a test can tell the samples' own times from
// times counted from zero. Frame 7 lies at 900,000 + 7 × 3000 = 921,000.
NowClip clipOf(int count, std::vector<int> keys)
{
    NowTapeRing ring{100};
    for (int i = 0; i < count; ++i) {
        const bool key = std::ranges::find(keys, i) != keys.end();
        auto sample = std::make_shared<NowSample>(NowSample{{}, 900'000 + i * tick, key});
        EXPECT_TRUE(ring.append({sample->seconds(), key, 1, sample}));
    }
    return {ring, std::make_shared<NowFormat>(NowFormat{640, 480, {}}), 1 / 30.0};
}

// A file that cannot be opened reads as an empty string, which differs from both "old" and a
// written movie.
std::string read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Both ends are included, and only the frame numbered `key` is marked, so a range given here must
// hold no other key frame.
std::string frameLines(int first, int last, int key)
{
    std::string lines;
    for (int i = first; i <= last; ++i)
        lines += "frame " + std::to_string(900'000 + i * tick) + (i == key ? " key" : "") + "\n";
    return lines;
}

// The destination starts out holding "old", which lets a test tell a replaced file from an
// untouched one. `to` is built from `folder` and so must stay declared after it.
struct Exported {
    FakeCodecs codecs;
    std::filesystem::path folder = test::freshFolder("export");
    std::filesystem::path to = folder / "clip.mov";

    Exported() { std::ofstream(to) << "old"; }
    /// The names in the folder.
    [[nodiscard]] std::vector<std::string> names() const
    {
        // Directory order is unspecified, so a test that expects more than one name has to sort
        // them first.
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        return out;
    }
};

// The start is brought into the clip and the end is raised to the start if it lies before it. The
// session ends one frame after the last one shown: 7 through 3 shows frame 7 alone and ends at
// 924,000, while 8 through 99 stops at frame 11 and ends at 936,000.
TEST(NowExport, WritesFromTheKeyFrameAndShowsFromTheFirst)
{
    const struct {
        int from, through;
        std::string written;
    } rows[] = {
        // Fed from key frame 5, shown from 7 to one frame after 9.
        {7, 9, "session 921000\n" + frameLines(5, 9, 5) + "end 930000\n"},
        {7, 3, "session 921000\n" + frameLines(5, 7, 5) + "end 924000\n"},
        {8, 99, "session 924000\n" + frameLines(5, 11, 5) + "end 936000\n"},
        {-4, 1, "session 900000\n" + frameLines(0, 1, 0) + "end 906000\n"},
    };
    for (const auto& row : rows) {
        // A fresh fixture for each row keeps the list of written files at one entry.
        Exported exported;
        NowExport::movie(clipOf(12, {0, 5}), row.from, row.through, exported.to, exported.codecs);
        EXPECT_EQ(read(exported.to), "input 640x480\n" + row.written) << row.from << ' ' << row.through;
        EXPECT_EQ(exported.names(), std::vector<std::string>{"clip.mov"});
        ASSERT_EQ(exported.codecs.movieFiles.size(), 1U);
        EXPECT_EQ(exported.codecs.movieFiles[0].parent_path(), exported.folder) << "written beside";
        EXPECT_NE(exported.codecs.movieFiles[0], exported.to);
    }
}

// The failure carries the writer's own text if there is one and otherwise the name of the step,
// except that a refused input goes by its step name in both cases.
TEST(NowExport, AFailureLeavesTheOldFileAndNoPartialOne)
{
    using Script = fake::FakeMovieWriter::Script;
    const struct {
        Script script;
        QString text;
    } rows[] = {
        {{"input", 0, {}}, "input"},
        // A refused input is named as such whatever the writer says.
        {{"input", 0, "Operation not permitted"}, "input"},
        {{"start", 0, {}}, "start"},
        {{"start", 0, "Invalid argument"}, "Invalid argument"},
        {{"append", 2, {}}, "append"},
        {{"append", 2, "No space left on device"}, "No space left on device"},
        {{"finish", 0, {}}, "finish"},
        {{"finish", 0, "Input/output error"}, "Input/output error"},
    };
    for (const auto& row : rows) {
        Exported exported;
        exported.codecs.movieScript = row.script;
        try {
            NowExport::movie(clipOf(12, {0, 5}), 2, 9, exported.to, exported.codecs);
            // Reached only if the export did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << row.text.toStdString();
        } catch (const NowExportFailure& failure) {
            EXPECT_EQ(failure.which(), NowExportFailure::Case::writer);
            EXPECT_EQ(failure.text(), row.text);
        }
        EXPECT_EQ(read(exported.to), "old");
        EXPECT_EQ(exported.names(), std::vector<std::string>{"clip.mov"});
    }
}

// Here the writer has nothing to complain of; the destination path itself is at fault, and the
// system's message becomes the failure text. Neither case may leave a temporary file behind, in
// the folder or inside the directory that holds the name.
TEST(NowExport, ADestinationThatCannotTakeTheMovieIsAWriterFailure)
{
    Exported exported;
    std::filesystem::create_directory(exported.folder / "taken.mov");
    const std::pair<std::filesystem::path, QString> rows[] = {
        {exported.folder / "missing" / "clip.mov", "No such file or directory"},
        {exported.folder / "taken.mov", "Is a directory"},
    };
    for (const auto& [to, text] : rows) {
        try {
            NowExport::movie(clipOf(3, {0}), 0, 2, to, exported.codecs);
            ADD_FAILURE() << to;
        } catch (const NowExportFailure& failure) {
            EXPECT_EQ(failure.which(), NowExportFailure::Case::writer);
            EXPECT_EQ(failure.text(), text);
        }
    }
    auto names = exported.names();
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"clip.mov", "taken.mov"}));
    EXPECT_TRUE(std::filesystem::is_empty(exported.folder / "taken.mov"));
}

TEST(NowExport, ACancelledExportLeavesTheOldFile)
{
    Exported exported;
    std::stop_source stop;
    // The stop is requested before the export begins, so the outcome does not depend on timing.
    stop.request_stop();
    try {
        NowExport::movie(clipOf(12, {0}), 0, 11, exported.to, exported.codecs, stop.get_token());
        ADD_FAILURE();
    } catch (const NowExportFailure& failure) {
        EXPECT_EQ(failure.which(), NowExportFailure::Case::cancelled);
    }
    EXPECT_EQ(read(exported.to), "old");
    EXPECT_EQ(exported.names(), std::vector<std::string>{"clip.mov"});
}

TEST(NowExport, RefusesAnEmptyClip)
{
    Exported exported;
    try {
        NowExport::movie(clipOf(0, {}), 0, 0, exported.to, exported.codecs);
        ADD_FAILURE();
    } catch (const NowExportFailure& failure) {
        EXPECT_EQ(failure.which(), NowExportFailure::Case::empty);
    }
    // An empty clip is refused before a movie file is even named to the codecs.
    EXPECT_TRUE(exported.codecs.movieFiles.empty());
    EXPECT_EQ(read(exported.to), "old");
}

// Until `heicBytes` is set the fake has no still to give, and the export turns that into a writer
// failure instead of handing back empty data.
TEST(NowExport, TellsAStillThatCouldNotBeWritten)
{
    FakeCodecs codecs;
    const auto picture = NowPicture::blank(NowPicture::Format::rgba, 4, 4);
    try {
        (void)NowExport::heic(picture, 0.8, codecs);
        ADD_FAILURE();
    } catch (const NowExportFailure& failure) {
        EXPECT_EQ(failure.which(), NowExportFailure::Case::writer);
        EXPECT_EQ(failure.text(), "HEIC");
    }
    codecs.heicBytes = QByteArray("heic");
    EXPECT_EQ(NowExport::heic(picture, 0.8, codecs), "heic");
}

} // namespace
} // namespace plivok
