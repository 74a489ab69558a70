#include "kit/media/Bytes.h"
#include "kit/media/CleanPNG.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/MediaSanitizer.h"

#include "tests/fuzz/media/MediaSeeds.h"
#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <chrono>

using namespace plivok;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr quint16 side = 30000; // 900 megapixels: past what any route may hold

QByteArray be16(quint16 value)
{
    QByteArray out;
    Bytes::appendU16BE(value, out);
    return out;
}

QByteArray segment(char marker, const QByteArray& payload)
{
    return QByteArray("\xFF", 1) + marker + be16(quint16(payload.size() + 2)) + payload;
}

/// A grey JPEG of side x side pixels whose every block is coded, all in a few megabytes: each table holds
/// one code of one bit, so a block of nothing but zeros takes two bits. `stray` puts two bytes between
/// segments, which libjpeg steps over and the byte cleaner refuses.
QByteArray hugeJPEG(bool stray)
{
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
    QByteArray file("\xFF\xD8", 2);
    file += segment('\xDB', QByteArray(1, '\0') + QByteArray(64, '\1'));
    if (stray)
        file += "\r\n";
    file += segment('\xC0', QByteArray(1, '\x08') + be16(side) + be16(side) + QByteArray("\x01\x01\x11\x00", 4));
    file += segment('\xC4', QByteArray(1, '\x00') + oneCode) + segment('\xC4', QByteArray(1, '\x10') + oneCode);
    file += segment('\xDA', QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    const qsizetype blocks = qsizetype(side / 8) * (side / 8);
    return file + QByteArray(blocks / 4, '\0') + QByteArray("\xFF\xD9", 2);
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    return CleanPNG::chunkBytes(type, view(data));
}

/// A grey PNG of side x side pixels, all zero, which deflate packs a thousandfold; its Exif chunk is no
/// TIFF, so the byte cleaner refuses it and the copy is asked.
QByteArray packedPNG()
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    const QByteArray rows(qsizetype(side + 1) * 1000, '\0');
    QByteArray packed;
    char buffer[1 << 16];
    for (int done = 0; done < side; done += 1000) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.constData()));
        z.avail_in = uInt(rows.size());
        const int flush = done + 1000 >= side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            packed.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QByteArray header;
    Bytes::appendU32BE(side, header);
    Bytes::appendU32BE(side, header);
    header += QByteArray("\x08\x00\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1A\n" + chunk("IHDR", header) + chunk("eXIf", "not a TIFF") + chunk("IDAT", packed)
           + chunk("IEND", {});
}

/// A TIFF of 8 x 8 pixels whose one strip claims 1.3 GB, in a file of less than a kilobyte. Its strip is
/// run-length coded, so the TIFF library does not take the count for a slip and work out its own.
QByteArray claimingTIFF()
{
    QByteArray file = fuzz::seeds("tiff").back();
    // The strip's byte count: tag 279, a long, one of it, in the file's little-endian order.
    const auto entry = file.indexOf(QByteArray("\x17\x01\x04\0\x01\0\0\0", 8));
    EXPECT_GT(entry, 0);
    file.replace(entry + 8, 4, QByteArray("\0\0\0\x50", 4));
    return file;
}

const QByteArray& hugePNG()
{
    static const QByteArray png = packedPNG();
    return png;
}

/// Pictures past the limit in a few megabytes, whose metadata the byte cleaners refuse.
std::vector<std::pair<const char*, QByteArray>> largePictures()
{
    return {{"large.jpg", hugeJPEG(true)}, {"large.png", hugePNG()}};
}

struct Measured {
    QByteArray answer;
    double seconds = 0;
    long megabytes = 0; ///< the helper's peak resident memory
};

/// Runs the helper program itself, so that what it takes of the machine can be read off.
Measured runHelper(const std::vector<std::string>& arguments)
{
    const char* bin = std::getenv("PLIVOK_BIN");
    const std::string program = (fs::path(bin ? bin : ".") / "plivok-media").string();
    const fs::path answer = test::freshFolder("answer") / "answer";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Measured made;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    EXPECT_EQ(failed, 0) << program;
    if (failed == 0) {
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        made.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        made.megabytes = usage.ru_maxrss / 1024;
        made.answer = test::readFile(answer).trimmed();
    }
    posix_spawn_file_actions_destroy(&actions);
    return made;
}

} // namespace

TEST(LargePictures, NoRouteHoldsOnePastTheLimit)
{
    const fs::path folder = test::freshFolder("large");
    const QByteArray whole = hugeJPEG(false);
    // Every block is there: only its size keeps the check after a copy from reading it.
    EXPECT_FALSE(ImageCodecs::jpegCodedWhole(view(whole)));

    const auto pictures = largePictures();
    for (const auto& [name, bytes] : pictures) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        test::writeFile(file, bytes);
        const auto source = ImageSource::open(file);
        ASSERT_TRUE(source);
        ASSERT_EQ(source->images.front().width, side);
        EXPECT_FALSE(ImageCodecs::copyWithoutMetadata(*source, {}, folder / "copy"));
        EXPECT_FALSE(fs::exists(folder / "copy"));
        EXPECT_FALSE(ImageCodecs::decode(*source));

        const fs::path out = test::freshFolder("out");
        try {
            const SanitizedFile made =
                MediaSanitizer::sanitize(ShareSource{file, QString::fromLatin1(name), ItemKind::photo}, out);
            ADD_FAILURE() << "sent by route " << toText(made.route).toStdString();
        } catch (const MediaSanitizerError& error) {
            EXPECT_EQ(error.reason(), MediaSanitizerError::Reason::tooLarge);
        }
        EXPECT_TRUE(fs::is_empty(out));
    }
}

TEST(LargePictures, TheHelperRefusesThemQuicklyAndInLittleMemory)
{
    const fs::path folder = test::freshFolder("large");
    auto pictures = largePictures();
    // A GIF is opened by reading its frames, so one frame past the limit is refused before it is held.
    pictures.emplace_back("large.gif", fuzz::framePastTheLimit());
    pictures.emplace_back("hidden.gif", fuzz::framePastTheLimit(true));
    pictures.emplace_back("claims.tif", claimingTIFF());
    for (const auto& [name, bytes] : pictures) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        test::writeFile(file, bytes);
        const Measured run = runHelper({"sanitize", test::freshFolder("out").string(), "photo", name, file.string()});
        // Past the pixel limit is too large; a strip that claims more than the file holds is no picture.
        const std::string_view said = std::string_view(name) == "claims.tif" ? "unreadableImage" : "tooLarge";
        EXPECT_EQ(run.answer.toStdString(), R"({"error":")" + std::string(said) + R"("})");
        EXPECT_LT(run.seconds, 1.0);
        EXPECT_LT(run.megabytes, 512);
    }
}
