// The stand-in phone's camera tape on the real codecs, read back by ffprobe and libheif's own tools.

#include "tests/support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000))
        ADD_FAILURE() << program.toStdString() << " did not end";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString phone()
{
    return qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-phone");
}

/// The "key value" lines that the tape command prints.
std::map<QString, QString> said(const QString& out)
{
    std::map<QString, QString> lines;
    for (const auto& line : out.split(u'\n', Qt::SkipEmptyParts))
        lines[line.section(u' ', 0, 0)] = line.section(u' ', 1);
    return lines;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::ranges::sort(out);
    return out;
}

TEST(Tape, GivesAMovieAndAStillThatOthersRead)
{
    const fs::path out = plivok::test::freshFolder("tape");
    const auto taped = run(phone(), {"tape", "--size", "640x360", "--seconds", "2", "--fit", "320x320", "--from", "20",
                                     "--through", "40", "--slower", "4", QString::fromStdString(out.string())});
    ASSERT_EQ(taped.code, 0) << taped.err.toStdString();
    auto lines = said(taped.out);
    // Frames come at a quarter of the camera's pace, so that a sanitized build on a loaded machine keeps
    // up; should it skip a frame all the same, the exact figures below hold only when none was.
    const int skipped = lines["skipped"].toInt();
    EXPECT_LE(skipped, 2);
    EXPECT_EQ(lines["kept"].toInt(), 60 - skipped);
    EXPECT_EQ(lines["first"], "20");
    EXPECT_EQ(lines["last"], "40");

    const QString movie = QString::fromStdString((out / "clip.mov").string());
    const auto probed = run("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                        "stream=codec_name,codec_tag_string,profile,width,height,nb_read_frames,"
                                        "start_time,duration",
                                        "-of", "json", movie});
    ASSERT_EQ(probed.code, 0) << probed.err.toStdString();
    const auto stream = QJsonDocument::fromJson(probed.out.toUtf8()).object()["streams"].toArray().at(0).toObject();
    EXPECT_EQ(stream["codec_name"].toString(), "hevc");
    EXPECT_EQ(stream["codec_tag_string"].toString(), "hvc1");
    EXPECT_EQ(stream["profile"].toString(), "Main");
    EXPECT_EQ(stream["width"].toInt(), 640);
    EXPECT_EQ(stream["height"].toInt(), 360);
    // Frames 20 through 40 are shown, the first at the start, the last for one frame's length.
    EXPECT_EQ(stream["nb_read_frames"].toString(), "21");
    EXPECT_NEAR(stream["start_time"].toString().toDouble(), 0, 1e-3);
    EXPECT_NEAR(stream["duration"].toString().toDouble(), skipped == 0 ? 21 / 30.0 : lines["duration"].toDouble(),
                2e-3);

    // Fed from key frame 15, the one before frame 20; the next key frame is 30, 15 frames on.
    const auto packets = run(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of", "csv=p=0", movie});
    std::vector<int> keys;
    const auto flags = packets.out.split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < flags.size(); ++i)
        if (flags[i].startsWith(u'K'))
            keys.push_back(i);
    if (skipped == 0) {
        EXPECT_EQ(flags.size(), 26);
        EXPECT_EQ(keys, (std::vector<int>{0, 15}));
    } else {
        EXPECT_GE(flags.size(), 21);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), 0);
        for (std::size_t i = 1; i < keys.size(); ++i)
            EXPECT_LE(keys[i] - keys[i - 1], 15);
    }

    const auto decoded = run("ffmpeg", {"-v", "error", "-i", movie, "-f", "null", "-"});
    EXPECT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.err, "") << "the pre-roll from the key frame decodes cleanly";

    // 640 × 360 in a 320 × 320 box: half the size.
    const QString still = QString::fromStdString((out / "still.heic").string());
    const auto info = run("heif-info", {still});
    EXPECT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("image: 320x180")) << info.out.toStdString();
    const auto converted = run("heif-convert", {still, QString::fromStdString((out / "still.png").string())});
    EXPECT_EQ(converted.code, 0) << converted.err.toStdString();
    EXPECT_TRUE(fs::exists(out / "still.png"));
}

TEST(Tape, ACancelledExportLeavesTheOldMovie)
{
    const fs::path out = plivok::test::freshFolder("tape");
    std::ofstream(out / "clip.mov") << "old";
    const auto taped = run(phone(), {"tape", "--size", "320x180", "--seconds", "1", "--cancel-after", "5",
                                     QString::fromStdString(out.string())});
    EXPECT_EQ(taped.code, 1);
    EXPECT_TRUE(taped.err.contains("cancelled")) << taped.err.toStdString();
    EXPECT_EQ(read(out / "clip.mov"), "old");
    EXPECT_EQ(names(out), std::vector<std::string>{"clip.mov"});
}

TEST(Tape, AFullDiskLeavesTheOldMovie)
{
    if (run("unshare", {"-rm", "true"}).code != 0)
        GTEST_SKIP() << "no mount namespace can be made here";
    const fs::path out = plivok::test::freshFolder("tape");
    // A disk of 64 KiB of its own, seen by this script alone; it is gone when the script ends. The frames come
    // slower than the camera's pace, so that a loaded machine skips none and the movie never fits.
    const QString script = QStringLiteral(R"sh(set -u
mount -t tmpfs -o size=64k tmpfs "$1" || exit 90
printf old >"$1/clip.mov"
"$2" tape --size 640x360 --seconds 2 --slower 4 "$1" >/dev/null 2>"$1.err"
echo "code $?"
echo "left $(cat "$1/clip.mov")"
echo "files $(ls -A "$1" | tr '\n' ' ')"
)sh");
    const auto ran = run("unshare", {"-rm", "sh", "-c", script, "sh", QString::fromStdString(out.string()), phone()});
    ASSERT_EQ(ran.code, 0) << ran.err.toStdString();
    auto lines = said(ran.out);
    EXPECT_EQ(lines["code"], "1");
    EXPECT_EQ(lines["left"], "old");
    EXPECT_EQ(lines["files"], "clip.mov ");
    EXPECT_TRUE(QString::fromStdString(read(out.string() + ".err")).contains("No space left"))
        << read(out.string() + ".err");
}

} // namespace
