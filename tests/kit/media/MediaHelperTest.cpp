/*
 * Tests the media helper at two levels: through MediaHelper, which starts the program and turns
 * its answer into results or typed errors, and by running the program directly to check its exit
 * code and exact output. Shell stubs take the program's place where a crash, a hang or a bad
 * answer is needed. Inputs are made on the spot with image and video tools, and results are read
 * back with the same kind of tools. Many tests end by listing the work or scratch folder, since a
 * refused or finished call must leave no partial files there.
 */
#include "kit/media/MediaHelper.h"
#include "base/ReadableFile.h"
#include "kit/media/CleanPNG.h"
#include "kit/media/JPEGConverterError.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/ProcessLimits.h"
#include "platform/Process.h"

#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

using namespace plivok;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// PLIVOK_BIN names the folder that holds the program, not the program itself; without it the
// current directory is used.
fs::path helperProgram()
{
    const char* bin = std::getenv("PLIVOK_BIN");
    return fs::path(bin ? bin : ".") / "plivok-media";
}

fs::path stub(const fs::path& folder, const char* name, const std::string& body)
{
    const auto path = folder / name;
    // The stream is a temporary, so the script is flushed and closed by the end of this statement.
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

/// What the helper says of a clean copy at `file`, a shell word the stub expands.
std::string answer(const std::string& file)
{
    // The single quotes around the file close and reopen the quoting of the caller's echo '...'.
    // With "$2/x.jpg" the shell therefore sees $2 outside single quotes and expands it, while the
    // JSON's double quotes stay literal.
    return R"({"url":"')" + file + R"('","name":"a.jpg","type":"image/jpeg","kind":"photo","route":"inPlace"})";
}

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Folders are listed too, so an empty staging folder left behind also fails a comparison with an
// empty list.
std::vector<fs::path> contents(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found.push_back(entry.path());
    return found;
}

/// Width x height, as ImageMagick reads the file.
QString sizeOf(const fs::path& file)
{
    return QString::fromUtf8(test::tool(u"identify"_s, {u"-format"_s, u"%wx%h"_s, text(file)}));
}

// The bytes go through a file in a fresh folder, because the other overload hands identify a path.
QString sizeOf(const QByteArray& jpeg)
{
    const fs::path file = test::freshFolder("picture") / "x.jpg";
    test::writeFile(file, jpeg);
    return sizeOf(file);
}

// Gives the reason of the error the call throws; exceptions of other types pass through and fail
// the test. If nothing is thrown, the failure is recorded and fileSystem is returned, a reason
// that no test here expects, so the caller's comparison fails as well.
MediaSanitizerError::Reason refusal(auto&& call)
{
    try {
        call();
    } catch (const MediaSanitizerError& error) {
        return error.reason();
    }
    ADD_FAILURE() << "no refusal";
    return MediaSanitizerError::Reason::fileSystem;
}

// Members are built in the order written: the runner needs the clock, and the helper needs the
// runner and the scratch folder. Scratch is kept apart from the work folder a test passes in, so
// leftovers in either can be checked on their own.
class MediaHelperTest : public ::testing::Test {
protected:
    SystemClock clock;
    ProcessRunner runner{clock};
    fs::path scratch = test::freshFolder("scratch");
    fs::path source = test::freshFolder("source");
    MediaHelper helper{runner, helperProgram(), scratch};
};

} // namespace

TEST_F(MediaHelperTest, AFailedHelperIsAnErrorForThatFileAndLeavesNothing)
{
    using R = MediaSanitizerError::Reason;
    const fs::path tools = test::freshFolder("tools");
    // Each row is a script name, its body and the reason expected. The script finds the output
    // folder in $2, after the verb. "elsewhere" names a file outside that folder and "missing" one
    // inside it that doesn't exist; neither answer may be believed. kill with $$ ends the script
    // itself, so the runner sees a death by signal rather than an exit code.
    const std::tuple<const char*, std::string, R> cases[] = {
        {"crash", "echo partial > \"$2/x.jpg\"; kill -SEGV $$", R::helperFailed},
        {"silent", "exit 3", R::helperFailed},
        {"babble", "echo 'not json'; exit 0", R::helperFailed},
        // A whole answer ends its line, and the helper exits with a failure only after saying what failed.
        {"cut", "echo x > \"$2/x.jpg\"; printf '%s' '" + answer("$2/x.jpg") + "'", R::helperFailed},
        {"failed after answering", "echo x > \"$2/x.jpg\"; echo '" + answer("$2/x.jpg") + "'; exit 1", R::helperFailed},
        {"elsewhere",
         "echo '{\"url\":\"/etc/hostname\",\"name\":\"a\",\"type\":\"t\",\"kind\":\"file\",\"route\":\"untouched\"}'",
         R::helperFailed},
        {"missing",
         "echo '{\"url\":\"'$2'/gone.jpg\",\"name\":\"a\",\"type\":\"t\",\"kind\":\"file\",\"route\":\"untouched\"}'",
         R::helperFailed},
        // The kernel's signals for a helper past its processor time or out of memory, and its own word.
        {"processor", "echo partial > \"$2/x.jpg\"; kill -XCPU $$", R::tooLarge},
        {"killed", "echo partial > \"$2/x.jpg\"; kill -KILL $$", R::tooLarge},
        {"memory", "echo '{\"error\":\"tooLarge\"}'; exit 1", R::tooLarge},
    };
    // The stubs don't read their input, so one byte is enough for every row.
    test::writeFile(source / "a.jpg", "x");
    for (const auto& [name, body, reason] : cases) {
        // A new folder for each row, so that what one stub leaves can't be blamed on the next.
        const fs::path folder = test::freshFolder("work");
        MediaHelper broken{runner, stub(tools, name, body), scratch};
        EXPECT_EQ(refusal([&] {
                      test::run(broken.sanitize(ShareSource{source / "a.jpg", u"a.jpg"_s, ItemKind::file}, folder));
                  }),
                  reason)
            << name;
        // Several stubs write x.jpg before they fail, so an empty folder here means that the
        // partial file was removed.
        EXPECT_EQ(contents(folder), std::vector<fs::path>{}) << name;
    }
}

TEST_F(MediaHelperTest, AHelperPastItsProcessorTimeRefusesTheFileAsTooLarge)
{
    const fs::path tools = test::freshFolder("tools");
    // The helper itself, given less processor time than a lossless copy of a large photo takes, keeps the
    // lower limit it inherits, and the kernel ends it. The photo's Exif chunk is no TIFF, so the byte
    // cleaner refuses it and the copy decodes and packs every row: seven seconds here.
    const fs::path noise = test::image({u"-size"_s, u"6000x4000"_s, u"xc:"_s, u"+noise"_s, u"Random"_s}, u"n.png"_s);
    const QByteArray png = test::readFile(noise);
    // 33 bytes are the 8-byte PNG signature and the whole IHDR chunk: 4 for length, 4 for type, 13
    // of data and 4 for the checksum. The new chunk thus lands right after IHDR, which must come
    // first.
    test::writeFile(noise, png.left(33) + CleanPNG::chunkBytes("eXIf", view(QByteArray("not a TIFF"))) + png.mid(33));
    // exec puts the helper in the shell's own process, so it keeps the limit set by ulimit and the
    // signal that ends it reaches the runner directly.
    MediaHelper slow{runner, stub(tools, "slow", "ulimit -t 1; exec " + helperProgram().string() + " \"$@\""), scratch};
    const fs::path folder = test::freshFolder("work");
    EXPECT_EQ(refusal([&] {
                  // The limit counts processor time but this wait counts real time, which can be
                  // much longer on a busy machine.
                  test::run(slow.sanitize(ShareSource{noise, u"n.png"_s, ItemKind::photo}, folder),
                            std::chrono::seconds{60});
              }),
              MediaSanitizerError::Reason::tooLarge);
    EXPECT_EQ(contents(folder), std::vector<fs::path>{});
}

TEST_F(MediaHelperTest, AHangIsEndedAtTheLimit)
{
    // The runner measures the limit on a clock that the test moves by hand, so thirty seconds pass
    // without waiting for them.
    ManualClock manual;
    ProcessRunner manualRunner{manual};
    const fs::path tools = test::freshFolder("tools");
    const fs::path pidFile = tools / "pid";
    MediaHelper hanging{manualRunner, stub(tools, "hang", "echo $$ > " + pidFile.string() + "; exec sleep 1000"),
                        scratch, 30s};
    const fs::path folder = test::freshFolder("work");
    // Declared before the scope and therefore destroyed after it: the spawned task writes here
    // through a reference and mustn't outlive it.
    std::optional<MediaSanitizerError::Reason> reason;
    Scope scope;
    // The call and the reference are parameters, not captures. Parameters are kept in the
    // coroutine's own frame, while the lambda object is a temporary that is gone after this
    // statement, with the coroutine still suspended.
    scope.spawn([](Task<SanitizedFile> call, std::optional<MediaSanitizerError::Reason>& reason) -> Task<> {
        try {
            co_await std::move(call);
        } catch (const MediaSanitizerError& error) {
            reason = error.reason();
        }
    }(hanging.sanitize(ShareSource{source / "a.jpg", u"a.jpg"_s, ItemKind::file}, folder), reason));
    // The shell creates the pid file empty before echo fills it, so its existence alone doesn't
    // show that the script got that far.
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }));
    // 29 seconds is just inside the limit of 30, so the call must still be pending; the next step
    // brings the total to 34.
    manual.advance(29s);
    EXPECT_FALSE(reason);
    manual.advance(5s);
    ASSERT_TRUE(test::waitFor([&] { return reason.has_value(); }));
    // Running out of real time counts as the helper's failure, unlike running out of processor
    // time, which is reported as tooLarge.
    EXPECT_EQ(*reason, MediaSanitizerError::Reason::helperFailed);
    EXPECT_EQ(contents(folder), std::vector<fs::path>{});
}

TEST_F(MediaHelperTest, CancellingEndsTheHelper)
{
    const fs::path tools = test::freshFolder("tools");
    const fs::path pidFile = tools / "pid";
    MediaHelper hanging{runner, stub(tools, "hang", "echo $$ > " + pidFile.string() + "; exec sleep 1000"), scratch};
    const fs::path folder = test::freshFolder("work");
    // Held by pointer so that the test can destroy the scope, and so cancel the call, at a moment
    // it chooses.
    auto scope = std::make_unique<Scope>();
    scope->spawn([](Task<SanitizedFile> call) -> Task<> {
        co_await std::move(call);
    }(hanging.sanitize(ShareSource{source / "a.jpg", u"a.jpg"_s, ItemKind::file}, folder)));
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }));
    // Because the stub ends in exec, the number the shell wrote is now that of sleep, the process
    // that has to disappear.
    const pid_t pid = pid_t(std::stoi(test::readFile(pidFile).toStdString()));
    scope.reset();
    // Polled, since the process may take a moment to go after the scope has been destroyed.
    EXPECT_TRUE(test::waitFor([&] { return !ProcessRunner::exists(pid); }));
    EXPECT_EQ(contents(folder), std::vector<fs::path>{});
}

TEST_F(MediaHelperTest, CleansThroughTheHelper)
{
    test::tool(u"convert"_s, {u"-size"_s, u"32x32"_s, u"xc:red"_s, text(source / "a.jpg")});
    test::tool(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-Make=Kanonix"_s, text(source / "a.jpg")});
    const fs::path folder = test::freshFolder("work");

    // The name says text and the kind says plain file, but the content is a JPEG. The result must
    // follow the content: scan.txt becomes scan.jpg and the kind becomes photo.
    const SanitizedFile made =
        test::run(helper.sanitize(ShareSource{source / "a.jpg", u"scan.txt"_s, ItemKind::file}, folder));
    EXPECT_EQ(made.name, u"scan.jpg"_s);
    EXPECT_EQ(made.type, u"image/jpeg"_s);
    EXPECT_EQ(made.kind, ItemKind::photo);
    EXPECT_EQ(made.route, SanitizeRoute::inPlace);
    EXPECT_EQ(contents(folder), std::vector<fs::path>{made.url});
    EXPECT_FALSE(test::hasAnyTag(test::tags(made.url), {u"Make"_s}));

    // It begins as a JPEG does, so it is taken for a picture and fails only on decoding. The
    // length of 19 includes the literal's closing zero byte.
    test::writeFile(source / "broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 not a picture", 19));
    EXPECT_EQ(refusal([&] {
                  test::run(
                      helper.sanitize(ShareSource{source / "broken.jpg", u"broken.jpg"_s, ItemKind::file}, folder));
              }),
              MediaSanitizerError::Reason::unreadableImage);
    // A failure clears up after itself only: the earlier result in the same folder has to survive
    // it.
    EXPECT_EQ(contents(folder), std::vector<fs::path>{made.url});
}

// Runs the program directly, since the point is its line protocol: one JSON line per input, in
// argument order, with a failed file answered in its place rather than ending the run.
TEST_F(MediaHelperTest, TheCleanVerbAnswersEveryFileInOrder)
{
    test::tool(u"convert"_s, {u"-size"_s, u"8x8"_s, u"xc:blue"_s, text(source / "a.png")});
    test::writeFile(source / "empty.jpg", {});
    const fs::path folder = test::freshFolder("work");
    QProcess process;
    process.start(text(helperProgram()),
                  {u"clean"_s, text(folder), text(source / "a.png"), text(source / "empty.jpg")});
    ASSERT_TRUE(process.waitForFinished(60'000));
    // Without trimming, the newline after the last answer would add an empty third element.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("\"route\":\"inPlace\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("\"kind\":\"photo\""));
    EXPECT_EQ(lines[1], "{\"error\":\"unreadableImage\"}");
    // One failed file makes the whole run exit with a failure, even though the other was cleaned.
    EXPECT_NE(process.exitCode(), 0);
}

TEST_F(MediaHelperTest, HeifBecomesJpegWithoutOverwriting)
{
    test::tool(u"convert"_s, {u"-size"_s, u"40x30"_s, u"gradient:red-blue"_s, text(source / "a.heic")});
    test::tool(u"convert"_s, {u"-size"_s, u"40x30"_s, u"xc:green"_s, text(source / "b.heic")});
    // The # writes the raw number instead of a description. 6 asks the viewer for a quarter turn,
    // which contradicts the upright pixels, so a converter that copied the tag would turn the
    // picture.
    test::tool(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-Orientation#=6"_s, u"-XMP-tiff:Orientation#=6"_s,
                               text(source / "a.heic")});
    test::tool(u"convert"_s, {u"-size"_s, u"8x8"_s, u"xc:red"_s, text(source / "c.png")});
    const fs::path folder = test::freshFolder("work");

    // The new extension is upper case only when the old one is entirely so: HEIC gives JPG, while
    // Heic or no extension gives jpg.
    const std::pair<QString, QString> names[] = {
        {u"IMG_0001.HEIC"_s, u"IMG_0001.JPG"_s},
        {u"IMG_0001"_s, u"IMG_0001.jpg"_s},
        {u"x.Heic"_s, u"x.jpg"_s},
        {u"../../evil.heic"_s, u"evil.jpg"_s}, // a name from outside never leaves the folder
    };
    for (const auto& [name, expected] : names) {
        const auto made = test::run(helper.convertToJPEG(source / "a.heic", name, test::freshFolder("one")));
        ASSERT_TRUE(made) << name.toStdString();
        EXPECT_EQ(made->second, expected);
        EXPECT_EQ(made->first.filename().string(), expected.toStdString());
    }

    const auto first = test::run(helper.convertToJPEG(source / "a.heic", u"a.heic"_s, folder));
    // A different picture under a name already taken in this folder. It keeps the name a.jpg but
    // is put one folder deeper, which is why the check below climbs two levels to reach the work
    // folder.
    const auto second = test::run(helper.convertToJPEG(source / "b.heic", u"a.heic"_s, folder));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->first, folder / "a.jpg");
    EXPECT_EQ(second->first.filename(), "a.jpg");
    EXPECT_EQ(second->first.parent_path().parent_path(), folder);
    // A HEIF picture is shown as its own transforms say, not its Exif tag; the decoder applies them, so
    // the JPEG's tag must not turn it a second time.
    EXPECT_EQ(sizeOf(first->first), u"40x30"_s);
    const QJsonObject tags = test::tags(first->first);
    EXPECT_EQ(tags.value(u"IFD0:Orientation"_s).toString(), u"Horizontal (normal)"_s);
    EXPECT_EQ(tags.value(u"XMP-tiff:Orientation"_s).toString(), u"Horizontal (normal)"_s) << "the XMP says the same";
    // Nor its XMP, however that names the TIFF namespace.
    const std::pair<QByteArray, QByteArray> packets[] = {
        {"<rdf:Description rdf:about='' xmlns:t='http://ns.adobe.com/tiff/1.0/'><t:Orientation>6</t:Orientation>"
         "</rdf:Description>",
         "<t:Orientation>1</t:Orientation>"},
        {"<rdf:Description rdf:about=''><Orientation xmlns='http://ns.adobe.com/tiff/1.0/'> 6 </Orientation>"
         "</rdf:Description>",
         "<Orientation xmlns='http://ns.adobe.com/tiff/1.0/'> 1 </Orientation>"},
        {"<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'><tiff:Orientation "
         "rdf:parseType='Resource'><rdf:value>6</rdf:value></tiff:Orientation></rdf:Description>",
         "<rdf:value>1</rdf:value>"},
        {"<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='&#54;'/>",
         "tiff:Orientation='1'"},
    };
    // Each packet says 6 in another legal way: under a foreign prefix, in a default namespace with
    // spaces around the digit, as a nested rdf:value, and as an attribute written with a character
    // reference. Only the value may change; the spelling around it has to stay.
    for (const auto& [description, upright] : packets) {
        const fs::path turned = source / "turned.heic";
        test::tool(u"convert"_s, {u"-size"_s, u"40x30"_s, u"gradient:red-blue"_s, text(turned)});
        test::writeFile(source / "packet.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                                   + description + "</rdf:RDF></x:xmpmeta>");
        // The <= form stores the packet as one block, byte for byte. Setting the tag by name would
        // let exiftool write it in its own usual form, and the unusual spellings would be lost.
        test::tool(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-Orientation#=6"_s,
                                   u"-XMP<="_s + text(source / "packet.xmp"), text(turned)});
        const auto made = test::run(helper.convertToJPEG(turned, u"turned.heic"_s, test::freshFolder("turned")));
        ASSERT_TRUE(made) << description.toStdString();
        EXPECT_TRUE(test::tool(u"exiftool"_s, {u"-b"_s, u"-XMP"_s, text(made->first)}).contains(upright))
            << description.toStdString();
    }

    // A picture that isn't HEIF gives no result and no error, so the caller can tell "nothing to
    // convert" from a failure.
    EXPECT_FALSE(test::run(helper.convertToJPEG(source / "c.png", u"c.png"_s, folder)));
}

TEST_F(MediaHelperTest, PostersPreviewsAndLengths)
{
    test::tool(u"convert"_s, {u"-size"_s, u"2000x1000"_s, u"gradient:red-blue"_s, text(source / "big.heic")});
    test::tool(u"convert"_s, {u"-size"_s, u"2000x1000"_s, u"gradient:red-blue"_s, text(source / "big.png")});
    test::tool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240:rate=25"_s,
                             u"-t"_s, u"2"_s, u"-c:v"_s, u"libx264"_s, text(source / "clip.mp4")});
    test::writeFile(source / "doc.pdf", "%PDF-1.4\n");

    const auto poster =
        test::run(helper.poster({source / "big.heic", u"big.heic"_s, u"image/heic"_s, ItemKind::photo}));
    ASSERT_TRUE(poster);
    // The longer side is brought to 1280, a factor of 0.64, and 1000 becomes 640 with it.
    EXPECT_EQ(sizeOf(*poster), u"1280x640"_s);
    const auto frame =
        test::run(helper.poster({source / "clip.mp4", u"clip"_s, u"application/octet-stream"_s, ItemKind::video}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(sizeOf(*frame), u"320x240"_s);
    // A PNG gets no poster, though the same file does get a preview below.
    EXPECT_FALSE(test::run(helper.poster({source / "big.png", u"big.png"_s, u"image/png"_s, ItemKind::photo})));
    EXPECT_FALSE(test::run(helper.poster({source / "doc.pdf", u"doc.pdf"_s, u"application/pdf"_s, ItemKind::file})));

    const auto preview = test::run(helper.preview(source / "big.png", 200));
    ASSERT_TRUE(preview);
    // 200 bounds the longer side: 2000x1000 shrinks to a tenth.
    EXPECT_EQ(sizeOf(*preview), u"200x100"_s);
    EXPECT_FALSE(test::run(helper.preview(source / "doc.pdf", 200)));

    const auto length = test::run(helper.duration(source / "clip.mp4"));
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, 2.0, 0.05);
    EXPECT_FALSE(test::run(helper.duration(source / "doc.pdf")));
    // These calls are given no output folder, so whatever they write on the way goes to scratch
    // and must be gone by now.
    EXPECT_EQ(contents(scratch), std::vector<fs::path>{});
}

TEST_F(MediaHelperTest, VideoPostersShowTheFrameHalfwayButNoLaterThanHalfASecond)
{
    // Colour runs in seconds; the poster's colour tells which moment it shows.
    struct Row {
        const char* name;
        double red, blue, green;
        const char* expected;
    };
    // The short clip lasts 0.6 s, so its middle is 0.3 s, within the blue run from 0.2 to 0.4. The
    // long one lasts 10 s and its middle would be green, but the cap of 0.5 s falls within the
    // blue run from 0.4 to 0.6.
    const Row rows[] = {
        {"short.mp4", 0.2, 0.2, 0.2, "blue"}, // 0.3 s in
        {"long.mp4", 0.4, 0.2, 9.4, "blue"},  // 0.5 s in, not 5 s
    };
    for (const Row& row : rows) {
        const fs::path file = source / row.name;
        const auto colour = [](const char* name, double seconds) {
            return u"color=c=%1:s=32x32:r=10:d=%2"_s.arg(QLatin1String(name)).arg(seconds);
        };
        // A group size of 1 makes each frame a key frame, so seeking can land on the wanted moment
        // instead of an earlier colour.
        test::tool(u"ffmpeg"_s, {u"-v"_s,
                                 u"error"_s,
                                 u"-f"_s,
                                 u"lavfi"_s,
                                 u"-i"_s,
                                 colour("red", row.red),
                                 u"-f"_s,
                                 u"lavfi"_s,
                                 u"-i"_s,
                                 colour("blue", row.blue),
                                 u"-f"_s,
                                 u"lavfi"_s,
                                 u"-i"_s,
                                 colour("green", row.green),
                                 u"-filter_complex"_s,
                                 u"concat=n=3:v=1:a=0"_s,
                                 u"-c:v"_s,
                                 u"libx264"_s,
                                 u"-g"_s,
                                 u"1"_s,
                                 text(file)});
        // Here the kind is plain file and the type says video, the reverse of the earlier clip:
        // either one is enough for a poster.
        const auto poster = test::run(helper.poster({file, u"clip"_s, u"video/mp4"_s, ItemKind::file}));
        ASSERT_TRUE(poster) << row.name;
        const fs::path picture = test::freshFolder("poster") / "p.jpg";
        test::writeFile(picture, *poster);
        // Shrinking to one pixel averages the picture, and each channel then prints 1 or 0, so
        // blue reads 001. Green has a lower threshold because ffmpeg's "green" is only about half
        // bright.
        const QString mean = QString::fromUtf8(
            test::tool(u"convert"_s, {text(picture), u"-resize"_s, u"1x1!"_s, u"-format"_s,
                                      u"%[fx:r>0.5?1:0]%[fx:g>0.3?1:0]%[fx:b>0.5?1:0]"_s, u"info:"_s}));
        const QString expected = row.expected == std::string_view("blue") ? u"001"_s : u"010"_s;
        EXPECT_EQ(mean, expected) << row.name;
    }
}

TEST_F(MediaHelperTest, PacksBesideTheFileAndLeavesNoStaging)
{
    test::tool(u"convert"_s, {u"-size"_s, u"300x200"_s, u"plasma:fractal"_s, u"-seed"_s, u"3"_s, u"-quality"_s, u"95"_s,
                              text(source / "a.jpg")});
    const fs::path folder = test::freshFolder("work");
    // The original's size is an argument of pack, and the packed copy is expected to come out
    // below it.
    const auto size = int64_t(fs::file_size(source / "a.jpg"));
    const auto packed = test::run(helper.pack(source / "a.jpg", u"image/jpeg"_s, ItemKind::photo, size, folder));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->enc, u"jxl-jpeg"_s);
    EXPECT_EQ(contents(folder), std::vector<fs::path>{packed->url});
    EXPECT_EQ(int64_t(fs::file_size(packed->url)), packed->size);
    EXPECT_LT(packed->size, size);
}

TEST_F(MediaHelperTest, PastedPicturesAreUprightWholeOrBoundedAndNothingForABrokenPhoto)
{
    // Turned a quarter by its orientation tag, as a phone's camera writes it.
    test::tool(u"convert"_s, {u"-size"_s, u"40x20"_s, u"xc:red"_s, text(source / "turned.jpg")});
    test::tool(u"exiftool"_s,
               {u"-q"_s, u"-overwrite_original"_s, u"-n"_s, u"-Orientation=6"_s, text(source / "turned.jpg")});
    test::tool(u"convert"_s, {u"-size"_s, u"400x100"_s, u"gradient:red-blue"_s, text(source / "wide.png")});
    // A JPEG's opening bytes followed by filler: recognised as a photo but impossible to decode.
    test::writeFile(source / "broken.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'x'));
    const auto pasted = [&](const char* name, std::int64_t most) -> QString {
        const auto png = test::run(helper.pastePicture(source / name, most, 30s));
        if (!png)
            return u"none"_s;
        const fs::path file = test::freshFolder("pasted") / "x.png";
        test::writeFile(file, *png);
        return QString::fromUtf8(test::tool(u"identify"_s, {u"-format"_s, u"%m %wx%h"_s, text(file)}));
    };
    // The 40x20 picture comes out as 20x40, so the turn is made in the pixels and doesn't depend
    // on a tag surviving in the PNG.
    EXPECT_EQ(pasted("turned.jpg", MediaHelper::pasteMostPixels), u"PNG 20x40"_s);
    EXPECT_EQ(pasted("wide.png", 40'000), u"PNG 400x100"_s); // exactly at the bound: whole
    EXPECT_EQ(pasted("wide.png", 10'000), u"PNG 200x50"_s);  // a quarter of the pixels: half each way
    EXPECT_EQ(pasted("broken.jpg", MediaHelper::pasteMostPixels), u"none"_s);
    EXPECT_EQ(contents(scratch), std::vector<fs::path>{});
}

namespace {

/// An 8-bit truecolour PNG of one grey row, written by hand: the image tools refuse such a shape.
QByteArray oneRowPNG(uint32_t width)
{
    // PNG stores its numbers with the highest byte first, whatever the machine's own order.
    const auto u32 = [](QByteArray& to, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            to.append(char((v >> shift) & 0xFF));
    };
    // The length counts the data alone, while the checksum covers type and data together. An empty
    // IEND thus has length 0 but still a checksum over its four letters.
    const auto chunk = [&](QByteArray& to, const char* type, const QByteArray& data) {
        u32(to, uint32_t(data.size()));
        const QByteArray body = QByteArray(type) + data;
        to.append(body);
        u32(to, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    };
    QByteArray header;
    u32(header, width);
    u32(header, 1);
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // append would stop. With width and height this makes the 13 bytes IHDR requires.
    header.append("\x08\x02\x00\x00\x00", 5);
    // One filter byte, then three bytes per pixel: a width of 24,500,000 gives 73,500,001 bytes.
    const QByteArray row = QByteArray(1, '\0') + QByteArray(qsizetype(width) * 3, '\x40');
    // The buffer is sized for the worst case. compress2 then overwrites packedSize with the length
    // really used, and the truncation below drops the rest.
    uLongf packedSize = compressBound(uLong(row.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(row.constData()),
              uLong(row.size()), 9);
    packed.truncate(qsizetype(packedSize));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

} // namespace

// A pipe with no writer, or a device, where the owner's file was: every verb that reads a file refuses it as
// no file, and at once, where reading it would wait for ever or never end.
TEST_F(MediaHelperTest, EveryVerbRefusesAPipeOrADeviceWithoutWaitingOnIt)
{
    const fs::path pipe = source / "pipe.mp4";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Links are tried as well, so the check has to look at what the path leads to and not at the
    // link itself.
    fs::create_symlink(pipe, source / "to-pipe.mp4");
    fs::create_symlink("/dev/zero", source / "zero.mp4");
    const fs::path folder = test::freshFolder("work");
    const QString into = text(folder);
    const QString result = text(folder / "result");
    for (const fs::path& input : {pipe, source / "to-pipe.mp4", source / "zero.mp4"}) {
        const QString in = text(input);
        // Verbs that make a named file take the folder first, the others a result path, and the
        // input follows. duration has no output path, as it answers on standard output only. The
        // values after the input are valid, so the input is the one reason to refuse.
        const std::vector<QStringList> verbs{
            {u"clean"_s, into, in},
            {u"sanitize"_s, into, u"video"_s, u"clip.mp4"_s, in},
            {u"convert"_s, into, in, u"a.heic"_s},
            {u"pack"_s, into, in, u"text/plain"_s, u"file"_s, u"100000"_s},
            {u"poster"_s, result, in, u"video/mp4"_s, u"video"_s},
            {u"preview"_s, result, in, u"200"_s},
            {u"png"_s, result, in},
            {u"paste"_s, result, in, u"1000000"_s},
            {u"duration"_s, in},
        };
        for (const QStringList& arguments : verbs) {
            const std::string what = arguments.front().toStdString() + " " + input.filename().string();
            QProcess helperRun;
            helperRun.start(text(helperProgram()), arguments);
            // Far beyond any machine's run of the helper: only an open that waits for a writer comes near it.
            const bool ended = helperRun.waitForFinished(60'000);
            if (!ended) {
                helperRun.kill();
                helperRun.waitForFinished();
            }
            EXPECT_TRUE(ended) << what;
            // A helper killed for hanging, or by a signal of its own, shows up here as a crash
            // rather than as a refusal with code 1.
            EXPECT_EQ(helperRun.exitStatus(), QProcess::NormalExit) << what;
            EXPECT_EQ(helperRun.exitCode(), 1) << what;
            EXPECT_EQ(helperRun.readAllStandardOutput().toStdString(), "{\"error\":\"notAFile\"}\n") << what;
        }
    }
    EXPECT_TRUE(contents(folder).empty());
}

// What the helper found in place of the file is told to the sender as such, not as the helper's failure.
TEST_F(MediaHelperTest, APipeWhereTheFileWasFailsAsNoFile)
{
    const fs::path pipe = source / "a.heic";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path folder = test::freshFolder("work");
    // The same condition the program reports as notAFile must arrive as its own exception type,
    // not as a MediaSanitizerError with some reason.
    EXPECT_THROW(test::run(helper.sanitize(ShareSource{pipe, u"a.heic"_s, ItemKind::photo}, folder)), NotAFileError);
    EXPECT_THROW(test::run(helper.convertToJPEG(pipe, u"a.heic"_s, folder)), NotAFileError);
    EXPECT_TRUE(contents(folder).empty());
}

TEST_F(MediaHelperTest, APictureTooLongForTheEncoderIsSentUnchanged)
{
    const fs::path file = source / "pasek.png";
    test::writeFile(file, oneRowPNG(24'500'000));
    const fs::path folder = test::freshFolder("work");
    // The program is run directly so that a crash in the encoder shows as such. Exit code 0 with
    // an empty folder is how it says that there is no packed copy and the original should go as it
    // is.
    QProcess helperRun;
    helperRun.start(text(helperProgram()), {u"pack"_s, text(folder), text(file), u"image/png"_s, u"photo"_s,
                                            QString::number(fs::file_size(file))});
    ASSERT_TRUE(helperRun.waitForFinished(120'000));
    EXPECT_EQ(helperRun.exitStatus(), QProcess::NormalExit) << "signal " << helperRun.exitCode();
    EXPECT_EQ(helperRun.exitCode(), 0);
    EXPECT_TRUE(contents(folder).empty());
}

TEST(ProcessLimits, LeaveNoCoreDump)
{
    // Limits last for the life of a process, and a lowered hard limit can't be raised again
    // without privilege, so they are applied in a child and not to the test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit core{};
        // The structure starts zeroed, so without checking both calls a failed getrlimit would
        // look like the limit wanted. The hard limit must be zero as well, or the process could
        // raise the soft one again.
        const bool applied = ProcessLimits::apply() && ::getrlimit(RLIMIT_CORE, &core) == 0;
        ::_exit(applied && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
