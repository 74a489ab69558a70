/*
 * Checks the byte readers and the step that turns a cleaner's plan into a new file. A plan either
 * patches a copy of the source and may cut its end, or assembles a file from source ranges and
 * literal bytes. Tests write a plan to a fresh folder and compare the result byte for byte,
 * including sources larger than one read and on another file system. Failures matter as much: a
 * source that shrank or a destination that exists must raise an error, and the source must stay as
 * it was.
 */
#include "kit/media/CleanOutput.h"
#include "kit/media/Bytes.h"
#include "kit/media/CleanError.h"

#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/OnATmpfs.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <system_error>

using namespace plivok;
using Patch = CleanOutput::Patch;
using Range = CleanOutput::Range;

namespace {

// Every plan written through this helper also has its source compared afterwards, so the cases
// below need no such check of their own.
QByteArray written(const CleanOutput& output, const QByteArray& source)
{
    const auto folder = test::freshFolder("write");
    test::writeFile(folder / "source", source);
    output.write(folder / "source", folder / "out");
    EXPECT_EQ(test::readFile(folder / "source"), source) << "the source never changes";
    return test::readFile(folder / "out");
}

} // namespace

TEST(Bytes, RangeChecksNameTheRead)
{
    const QByteArray ten(10, 'x');
    // An empty read right at the end is allowed: offset 10 of 10 with count 0.
    EXPECT_NO_THROW(Bytes::checkRange(view(ten), 10, 0));
    // An empty read past the end is still refused. In the last row 1 + INT64_MAX does not fit in
    // 64 bits, so a check that simply adds the two would overflow.
    const std::tuple<std::int64_t, std::int64_t, const char*> refused[] = {
        {11, 0, "poza plikiem: 11+0 z 10"},
        {8, 3, "poza plikiem: 8+3 z 10"},
        {-1, 1, "poza plikiem: -1+1 z 10"},
        {1, INT64_MAX, "poza plikiem: 1+9223372036854775807 z 10"},
    };
    for (const auto& [offset, count, message] : refused) {
        try {
            Bytes::checkRange(view(ten), offset, count);
            ADD_FAILURE() << message;
        } catch (const CleanError& error) {
            // Compares the whole error, its kind as well as its message.
            EXPECT_EQ(error, CleanError::malformed(QString::fromUtf8(message)));
        }
    }
}

TEST(Bytes, ReadersFollowTheirFormats)
{
    const QByteArray bytes("\xFF\x41\x42\x43\x80\x00\x00\x00\x00\x00\x00\x01", 12);
    EXPECT_EQ(Bytes::readFourCC(view(bytes), 0), QString::fromUtf8("\uFFFDABC"));
    // Some literals are split because a hex escape takes in every hex digit that follows, so the
    // letters A and B would become part of the number.
    const std::pair<QByteArray, const char*> texts[] = {
        {"\xE2\x82"
         "AB",
         "\uFFFDAB"},               // a cut sequence is one replacement
        {"\xC3\xB3w.", "\u00F3w."}, // whole sequences decode
        {"\xF0\x9F\x98\x80", "\U0001F600"},
        {"\xED\xA0\x80"
         "A",
         "\uFFFD\uFFFD\uFFFDA"}, // a surrogate's bytes are never a sequence
        {"\xC0\xAF\xF5"
         "A",
         "\uFFFD\uFFFD\uFFFDA"}, // nor an overlong form or a byte past the range
    };
    for (const auto& [bytes, expected] : texts)
        EXPECT_EQ(Bytes::readFourCC(view(bytes), 0), QString::fromUtf8(expected)) << bytes.toHex().constData();
    EXPECT_EQ(Bytes::readUnsignedBE(view(bytes), 100, 0), 0) << "width 0 reads nothing, wherever";
    // High byte first: 0x41 and 0x42 at offsets 1 and 2 give 0x4142.
    EXPECT_EQ(Bytes::readUnsignedBE(view(bytes), 1, 2), 0x4142);
    EXPECT_EQ(Bytes::readUnsignedBE(view(bytes), 5, 4), 0);
    EXPECT_EQ(Bytes::readUnsignedBE(view(bytes), 8, 4), 1);
    // The eight bytes from offset 4 begin with 0x80, a value beyond the signed 64-bit range. The
    // other rows have widths that are not supported, among them 1 and a negative one.
    const std::tuple<std::int64_t, int, CleanError> refused[] = {
        {4, 8, CleanError::malformed(QString::fromUtf8("za duża liczba"))},
        {0, 3, CleanError::unsupported("rozmiar pola 3")},
        {0, 1, CleanError::unsupported("rozmiar pola 1")},
        {0, -2, CleanError::unsupported("rozmiar pola -2")},
    };
    for (const auto& [offset, width, expected] : refused) {
        try {
            Bytes::readUnsignedBE(view(bytes), offset, width);
            ADD_FAILURE() << width;
        } catch (const CleanError& error) {
            EXPECT_EQ(error, expected);
        }
    }
    // Known CRCs: the IEND chunk type from every PNG, and the check value of the CRC-32 catalogue.
    EXPECT_EQ(Bytes::crc32(view(std::string_view{"IEND"})), 0xAE426082u);
    EXPECT_EQ(Bytes::crc32(view(std::string_view{"123456789"})), 0xCBF43926u);
    // 19 bytes make two blocks of eight and a rest of three, so both the block step and the
    // byte-wise tail are used.
    EXPECT_EQ(Bytes::crc32(view(std::string_view{"123456789abcdefghij"})), 0x4C6BA4E5u) << "zlib's, eight at a time";
}

TEST(CleanOutput, CoalescesOnlyTouchingRanges)
{
    // A range's end is exclusive, so 0-8 and 8-20 touch and merge into 0-20. The literal keeps
    // 8-20 and 20-30 apart although their bounds meet, and the gap from 30 to 40 separates the
    // last two.
    const std::vector<CleanOutput::Piece> pieces{Range{0, 8}, Range{8, 20}, QByteArray("x"), Range{20, 30},
                                                 Range{40, 50}};
    const std::vector<CleanOutput::Piece> expected{Range{0, 20}, QByteArray("x"), Range{20, 30}, Range{40, 50}};
    EXPECT_EQ(CleanOutput::coalescedPieces(pieces), expected);
}

TEST(CleanOutput, PatchedCopiesThenOverwritesThenCuts)
{
    const QByteArray source("0123456789");
    // Patches apply in order, so the later one wins where they overlap: "abcd" at 2 gives
    // 01abcd6789, then "XY" at 4 gives 01abXY6789. A zeroed patch takes a start and a count. The
    // cut comes last, so a patch beyond it leaves no trace.
    const std::tuple<CleanOutput::Patched, QByteArray> cases[] = {
        {{{}, std::nullopt}, "0123456789"},
        {{{Patch::with(2, "abcd"), Patch::with(4, "XY")}, std::nullopt}, "01abXY6789"},
        {{{Patch::zeroed(1, 3)}, 10}, "0" + QByteArray(3, '\0') + "456789"},
        {{{Patch::with(8, "zz")}, 4}, "0123"},
    };
    for (const auto& [patched, expected] : cases)
        EXPECT_EQ(written(patched, source), expected);
}

TEST(CleanOutput, AssembledWritesPiecesInOrder)
{
    QByteArray big(qsizetype{9} * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    // No pieces still means a file, an empty one.
    EXPECT_EQ(written(CleanOutput::Assembled{}, big), QByteArray());
    // Ranges may come in any order, here the source's end before its start, so the writer cannot
    // simply read forward.
    EXPECT_EQ(written(CleanOutput::Assembled{{Range{big.size() - 3, big.size()}, QByteArray("-"), Range{0, 2}}}, big),
              big.right(3) + "-" + big.left(2));
    EXPECT_EQ(written(CleanOutput::Assembled{{Range{0, big.size()}}}, big), big) << "longer than one read";
}

TEST(CleanOutput, RefusesASourceThatShrank)
{
    const auto folder = test::freshFolder("shrank");
    test::writeFile(folder / "source", "short");
    try {
        // The range asks for 6 bytes of a 5-byte source, as if the file had become shorter after
        // the plan was made.
        CleanOutput{CleanOutput::Assembled{{Range{0, 6}}}}.write(folder / "source", folder / "out");
        ADD_FAILURE();
    } catch (const CleanError& error) {
        EXPECT_EQ(error, CleanError::malformed(QString::fromUtf8("plik krótszy, niż był")));
    }
}

TEST(CleanOutput, NeverWritesThroughAnExistingPath)
{
    const auto folder = test::freshFolder("exclusive");
    test::writeFile(folder / "source", "precious");
    // The link points at the source itself, so writing through it would destroy the very file
    // being cleaned.
    std::filesystem::create_symlink(folder / "source", folder / "link");
    try {
        CleanOutput{CleanOutput::Assembled{{QByteArray("overwritten")}}}.write(folder / "source", folder / "link");
        ADD_FAILURE();
    } catch (const CleanError& error) {
        EXPECT_EQ(error, CleanError::malformed(QString::fromUtf8("nie da się zapisać")));
    }
    // The copy of a patched output fails as the file system says, not as a cleaner's error.
    try {
        CleanOutput{CleanOutput::Patched{{Patch::with(0, "X")}, 1}}.write(folder / "source", folder / "link");
        ADD_FAILURE();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    EXPECT_EQ(test::readFile(folder / "source"), "precious");
}

// Where source and copy lie on two file systems the kernel may refuse to copy between them, and the
// writer reads and writes the bytes itself.
TEST(CleanOutput, CopiesFromAnotherFileSystem)
{
    constexpr const char* variable = "PLIVOK_TEST_TMPFS_SOURCE";
    const auto tmpfs = qEnvironmentVariable(variable);
    // Without the variable this run only starts the test again with a source folder on a tmpfs;
    // the second run finds the variable set and does the work.
    if (tmpfs.isEmpty()) {
        test::rerunOnATmpfs(variable, "CleanOutput.CopiesFromAnotherFileSystem");
        return;
    }
    const std::filesystem::path source = tmpfs.toStdString() + "/source";
    const auto folder = test::freshFolder("other");
    // Five bytes over 9 MiB, so the size is not a multiple of a round buffer size and the last
    // read is a short one.
    QByteArray big(qsizetype{9} * 1024 * 1024 + 5, '\0');
    // The pattern repeats every 251 bytes, which divides no power of two, so a block copied to the
    // wrong place would show.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 131 % 251);
    test::writeFile(source, big);
    struct stat one{}, other{};
    ASSERT_EQ(::stat(source.c_str(), &one), 0);
    ASSERT_EQ(::stat(folder.c_str(), &other), 0);
    // If both folders were on one device the test would pass without touching the copy between
    // file systems, so it stops here.
    ASSERT_NE(one.st_dev, other.st_dev);

    // Starts at byte 1 and returns to byte 0 at the end, so each range must be read from its own
    // offset.
    CleanOutput{CleanOutput::Assembled{{Range{1, big.size()}, QByteArray("-"), Range{0, 1}}}}.write(
        source, folder / "assembled");
    EXPECT_EQ(test::readFile(folder / "assembled"), big.mid(1) + "-" + big.left(1));
    CleanOutput{CleanOutput::Patched{{Patch::with(3, "abc")}, big.size() - 2}}.write(source, folder / "patched");
    EXPECT_EQ(test::readFile(folder / "patched"), (big.left(3) + "abc" + big.mid(6)).left(big.size() - 2));
    try {
        // One byte more than the source holds must give the same error as on a single file system,
        // not a short file.
        CleanOutput{CleanOutput::Assembled{{Range{0, big.size() + 1}}}}.write(source, folder / "short");
        ADD_FAILURE();
    } catch (const CleanError& error) {
        EXPECT_EQ(error, CleanError::malformed(QString::fromUtf8("plik krótszy, niż był")));
    }
    EXPECT_EQ(test::readFile(source), big);
}
