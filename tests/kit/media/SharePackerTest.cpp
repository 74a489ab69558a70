/*
 * Feeds sample files and in-memory sources to SharePacker and checks which are packed, under which
 * encoding, and that the original comes back out of the packed form. Packed output lands in the
 * test's own folder under names starting with "pack-", so counting those names shows whether a
 * refused input left something behind. Small or already compressed inputs, images and files whose
 * size has changed since it was measured, and a source that fails midway, each get their own
 * check.
 */
#include "kit/media/helper/SharePacker.h"

#include "kit/media/helper/JpegXL.h"
#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace plivok;
using namespace Qt::StringLiterals;

namespace {

// Adds each comparison as 0 or 1. Callers use the count to prove that a refusal leaves no output,
// so whatever a test packs with success has to be deleted or counted in.
int packFiles(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().starts_with("pack-");
    return count;
}

QByteArray rawInflate(const QByteArray& stream)
{
    z_stream z{};
    // Negative window bits mean raw deflate: no zlib header and no checksum trailer are expected,
    // with a 32 KB window. A stream with a zlib wrapper would not inflate here.
    inflateInit2(&z, -15);
    // The single Z_FINISH call needs room for the whole result, so 1 MiB is the ceiling of this
    // helper. The longest content it gets is 8000 bytes.
    QByteArray out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    inflateEnd(&z);
    return out;
}

// A SHA-256 is 32 bytes, which is 44 base64 characters with one "=" at the end; dropping that
// leaves the 43 checked below.
QString digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

TEST(SharePacker, DeflatesOnlyWhatIsWorthIt)
{
    const auto threads = JpegXLThreads::make();
    ASSERT_TRUE(threads);
    const auto folder = test::freshFolder();
    struct Case {
        qsizetype size;
        QString type;
        ItemKind kind;
        bool packed;
    };
    // The first two rows pin the threshold: 4095 bytes stay as they are, 4096 are packed. The rest
    // show that either the type or the kind can rule packing out: video/mp4 is refused as a plain
    // file, and octet-stream is refused once the kind says video.
    const Case cases[] = {
        {4095, u"text/plain"_s, ItemKind::file, false},
        {4096, u"text/plain"_s, ItemKind::file, true},
        {8000, u"audio/vnd.wave"_s, ItemKind::file, true},
        {8000, u"audio/mpeg"_s, ItemKind::file, false},
        {8000, u"application/octet-stream"_s, ItemKind::video, false},
        {8000, u"image/heic"_s, ItemKind::photo, false},
        {8000, u"video/mp4"_s, ItemKind::file, false},
    };
    for (const auto& c : cases) {
        const auto file = folder / "source";
        // One repeat too many, then cut to length: 4095 / 8 is 511, so 512 repeats give 4096 bytes
        // and left() takes 4095.
        const QByteArray content = QByteArray("abcdefgh").repeated(c.size / 8 + 1).left(c.size);
        test::writeAll(file, content);
        const auto packed = SharePacker::pack(file, c.type, c.kind, c.size, folder, *threads);
        ASSERT_EQ(packed.has_value(), c.packed) << c.type.toStdString() << " " << c.size;
        if (packed) {
            EXPECT_EQ(packed->enc, u"deflate"_s);
            EXPECT_EQ(rawInflate(test::readAll(packed->url)), content);
            EXPECT_EQ(packed->size, int64_t(std::filesystem::file_size(packed->url)));
            EXPECT_EQ(packed->sha256, digest(content));
            EXPECT_EQ(packed->sha256.size(), 43);
            // Without this the count below would be 1 for every packed case; with it, 0 is right
            // for packed and refused alike.
            std::filesystem::remove(packed->url);
        }
        EXPECT_EQ(packFiles(folder), 0);
    }
}

TEST(SharePacker, PacksJpegAndPngLosslessly)
{
    const auto threads = JpegXLThreads::make();
    ASSERT_TRUE(threads);
    const auto folder = test::freshFolder();

    const auto jpeg =
        test::image({u"-size"_s, u"640x480"_s, u"plasma:"_s, u"-seed"_s, u"1"_s, u"-quality"_s, u"95"_s}, u"p.jpg"_s);
    const QByteArray jpegBytes = test::readAll(jpeg);
    const auto packedJpeg =
        SharePacker::pack(jpeg, u"image/jpeg"_s, ItemKind::photo, jpegBytes.size(), folder, *threads);
    ASSERT_TRUE(packedJpeg);
    EXPECT_EQ(packedJpeg->enc, u"jxl-jpeg"_s);
    const QByteArray jxl = test::readAll(packedJpeg->url);
    // The JPEG must come back byte for byte, not just look the same, which is why its digest is
    // taken over the file's own bytes.
    EXPECT_EQ(JpegXL::jxlToJPEG({reinterpret_cast<const uint8_t*>(jxl.constData()), size_t(jxl.size())}, *threads),
              jpegBytes);
    EXPECT_EQ(packedJpeg->sha256, digest(jpegBytes));

    // A gradient that plain deflate handles poorly compared with a lossless JPEG XL.
    const auto png = test::image({u"-size"_s, u"300x200"_s, u"plasma:"_s, u"-seed"_s, u"2"_s, u"-blur"_s, u"0x2"_s,
                                  u"-depth"_s, u"8"_s, u"-define"_s, u"png:color-type=2"_s},
                                 u"p.png"_s);
    const auto size = int64_t(std::filesystem::file_size(png));
    const auto packedPng = SharePacker::pack(png, u"image/png"_s, ItemKind::photo, size, folder, *threads);
    ASSERT_TRUE(packedPng);
    EXPECT_EQ(packedPng->enc, u"jxl-png"_s);
    // For a PNG the digest covers the decoded pixels, not the file: 300 x 200 at three bytes each,
    // 180000 bytes of 8-bit RGB. Color type 2 above keeps alpha and palettes out, so this dump has
    // the same layout.
    const QByteArray pixels =
        test::tool(u"convert"_s, {QString::fromStdString(png.string()), u"-depth"_s, u"8"_s, u"rgb:-"_s});
    EXPECT_EQ(packedPng->sha256.toStdString(), digest(pixels).toStdString());

    // An image that is no longer the size it was measured at is sent as it is: the size told beside the
    // packed form would not be its own.
    EXPECT_FALSE(SharePacker::pack(jpeg, u"image/jpeg"_s, ItemKind::photo, jpegBytes.size() + 1, folder, *threads));
    EXPECT_FALSE(SharePacker::pack(png, u"image/png"_s, ItemKind::photo, size + 1, folder, *threads));
    // The two are the successful packs above, which are still in the folder; the two refusals
    // added none.
    EXPECT_EQ(packFiles(folder), 2);
}

namespace {

/// A 13 MB text whose reads fail once `failAt` bytes have been given, as a failing disk's would.
class FailingSource final : public SharePacker::Source {
public:
    FailingSource(QByteArray bytes, qsizetype failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
    std::size_t read(std::span<uint8_t> into) override
    {
        // The second condition lets a source with failAt equal to its length end normally: at the
        // end it falls through and returns 0 instead of throwing.
        if (at_ >= failAt_ && at_ < bytes_.size())
            throw std::system_error(EIO, std::generic_category());
        // Stops short at the failure point, so the bytes before it are still delivered and only
        // the next read throws. At the end of the data the middle term is 0.
        const auto n = std::min({qsizetype(into.size()), bytes_.size() - at_, failAt_ - at_});
        std::memcpy(into.data(), bytes_.constData() + at_, size_t(n));
        at_ += n;
        return size_t(n);
    }
    void rewind() override { at_ = 0; }

private:
    QByteArray bytes_;
    qsizetype failAt_;
    qsizetype at_ = 0;
};

} // namespace

TEST(SharePacker, NeverDeflatesPartOfAFile)
{
    const auto folder = test::freshFolder();
    // The line is 21 bytes long, so 619047 repeats make 12999987 bytes.
    const QByteArray text = QByteArray("a line of plain text\n").repeated(13'000'000 / 21);
    const auto size = int64_t(text.size());

    // Fails after 4 MiB, about a third of the text, when output may already have been written. The
    // "pack-" name makes a leftover visible to the count at the end.
    FailingSource failing(text, 4'194'304);
    EXPECT_FALSE(SharePacker::deflate(failing, size, folder / "pack-failed"));
    FailingSource whole(text, text.size());
    const auto packed = SharePacker::deflate(whole, size, folder / "pack-whole");
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->sha256, digest(text));

    // A file that shrank or grew since it was measured is sent as it is, never as the size it had.
    const auto file = folder / "notes.txt";
    // The file now holds 4194304 bytes while pack is told 12999987; the second call has the
    // opposite case, a file one byte longer than told.
    test::writeAll(file, text.left(4'194'304));
    EXPECT_FALSE(SharePacker::pack(file, u"text/plain"_s, ItemKind::file, size, folder, *JpegXLThreads::make()));
    test::writeAll(file, text);
    EXPECT_FALSE(SharePacker::pack(file, u"text/plain"_s, ItemKind::file, size - 1, folder, *JpegXLThreads::make()));
    // Only the successful output is deleted by hand, so the zero below shows that the three
    // refused attempts left nothing.
    std::filesystem::remove(packed->url);
    EXPECT_EQ(packFiles(folder), 0);
}
