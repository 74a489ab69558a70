/*
 * Builds small PNG files in memory, chunk by chunk, and checks three outcomes of PngReader::read:
 * samples with the chunks around them, an empty result for forms it does not carry, and a thrown
 * PngError for damage. The helpers stack: header() and png() frame their parts through chunk(),
 * and zlibOf() makes the payload for IDAT. The unfiltering test instead takes files and reference
 * samples from ImageMagick, because zlibOf() compresses rows as given and filters nothing.
 */
#include "kit/media/helper/PngReader.h"

#include "tests/kit/media/Fixtures.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace plivok;
using namespace Qt::StringLiterals;

namespace {

// The span borrows the array's memory. Several calls pass a temporary, which dies at the end of
// the statement, so the tests rely on read() returning data of its own.
std::span<const uint8_t> bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    const auto length = uint32_t(data.size());
    // Big-endian, and counting the data alone without type or CRC: the 13 bytes of IHDR give 00 00
    // 00 0D.
    out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    out.append(type, 4).append(data);
    // The CRC covers type and data but not the length, so the second call continues from the
    // first. For the empty IEND, constData() is still non-null; a null pointer would make crc32
    // start over and lose the type.
    const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type), 4),
                            reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

QByteArray header(uint32_t width, uint32_t height, int depth, int colour, int interlace = 0)
{
    QByteArray data;
    for (uint32_t value : {width, height})
        data.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
    // The two zeros are the compression and filter methods. With the 8 bytes of width and height
    // this makes the 13 that IHDR must have.
    data.append(char(depth)).append(char(colour)).append('\0').append('\0').append(char(interlace));
    return chunk("IHDR", data);
}

QByteArray png(const QList<QByteArray>& chunks)
{
    QByteArray out("\x89PNG\r\n\x1A\n");
    for (const auto& each : chunks)
        out.append(each);
    return out + chunk("IEND", {});
}

QByteArray zlibOf(const QByteArray& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    // The size goes in as the buffer's capacity and comes back as the bytes written; without the
    // truncation below, spare zeros would follow the stream.
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    out.truncate(qsizetype(size));
    return out;
}

// An empty result also ends as "(no error)", so a damaged file that is merely declined does not
// match an expected message.
QString failure(const QByteArray& file)
{
    try {
        (void)PngReader::read(bytesOf(file), 1000);
    } catch (const PngError& error) {
        return error.message();
    }
    return u"(no error)"_s;
}

} // namespace

TEST(PngReader, UnfiltersAsAReferenceDecoderDoes)
{
    // ImageMagick writes its own choice of filters per row; its raw sample dump is the reference.
    struct Case {
        QStringList arguments;
        const char* raw;
        int channels;
        int depth;
    };
    const Case cases[] = {
        {{u"-size"_s, u"61x47"_s, u"plasma:"_s, u"-seed"_s, u"5"_s, u"-depth"_s, u"8"_s, u"-define"_s,
          u"png:color-type=2"_s},
         "rgb",
         3,
         8},
        {{u"-size"_s, u"33x20"_s, u"plasma:"_s, u"-seed"_s, u"9"_s, u"-alpha"_s, u"set"_s, u"-channel"_s, u"A"_s,
          u"-fx"_s, u"i/w"_s, u"+channel"_s, u"-depth"_s, u"16"_s, u"-define"_s, u"png:bit-depth=16"_s, u"-define"_s,
          u"png:color-type=6"_s},
         "rgba",
         4,
         16},
    };
    for (const auto& c : cases) {
        for (const char* filter : {"0", "1", "2", "3", "4", "5"}) {
            auto arguments = c.arguments;
            arguments << u"-define"_s << u"png:compression-filter="_s + QLatin1StringView(filter);
            const auto path = test::image(arguments, u"x.png"_s);
            const auto parts = PngReader::read(bytesOf(test::readAll(path)), 1'000'000);
            ASSERT_TRUE(parts) << filter;
            EXPECT_EQ(parts->samples.channels, c.channels);
            EXPECT_EQ(parts->samples.depth, c.depth);
            // PNG keeps 16-bit samples high byte first, so the dump must be asked for in that
            // order to compare byte for byte.
            const QByteArray expected =
                test::tool(u"convert"_s, {QString::fromStdString(path.string()), u"-endian"_s, u"MSB"_s, u"-depth"_s,
                                          QString::number(c.depth), QLatin1StringView(c.raw) + u":-"_s});
            EXPECT_EQ(parts->samples.bytes, expected) << "filter " << filter;
        }
    }
}

TEST(PngReader, KeepsOtherChunksWholeAroundTheImage)
{
    // Two rows of one RGB pixel, each led by filter byte 0: 2 * (1 + 3) = 8 bytes. The explicit
    // size keeps the embedded zeros.
    const QByteArray raw = QByteArray("\0\x01\x02\x03\0\x04\x05\x06", 8);
    const QByteArray stream = zlibOf(raw);
    const QByteArray text = chunk("tEXt", "Comment\0hello");
    const QByteArray time = chunk("tIME", QByteArray("\x07\xE8\x01\x02\x03\x04\x05", 7));
    const QByteArray idot = chunk("iDOT", QByteArray(28, '\0'));
    const auto single =
        PngReader::read(bytesOf(png({header(1, 2, 8, 2), text, idot, chunk("IDAT", stream), time})), 10);
    ASSERT_TRUE(single);
    // Neither IHDR nor iDOT may appear here, and IEND must not follow the time chunk below.
    EXPECT_EQ(single->before, text);
    EXPECT_EQ(single->after, time);
    EXPECT_EQ(single->samples.bytes, QByteArray("\x01\x02\x03\x04\x05\x06", 6));

    // The cut after 3 bytes falls inside the zlib stream, so the IDAT parts must be joined before
    // inflating.
    const auto split = PngReader::read(
        bytesOf(png({header(1, 2, 8, 2), chunk("IDAT", stream.left(3)), chunk("IDAT", stream.mid(3)), time})), 10);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->samples, single->samples);
}

TEST(PngReader, GivesNothingForWhatTheFormCannotCarry)
{
    // Two rows of 1 + 2 * 3 bytes, right for a 2x2 RGB image at 8 bits, so the first cases differ
    // from a readable file in their header.
    const QByteArray stream = chunk("IDAT", zlibOf(QByteArray(qsizetype{2} * 7, '\0')));
    const std::pair<QByteArray, const char*> cases[] = {
        {png({header(2, 2, 8, 3), chunk("PLTE", QByteArray(3, '\0')), stream}), "palette"},
        {png({header(2, 2, 8, 0), stream}), "grey"},
        {png({header(2, 2, 8, 2, 1), stream}), "interlaced"},
        {png({header(2, 2, 4, 2), stream}), "4-bit"},
        {png({header(0, 2, 8, 2), stream}), "no width"},
        {png({header(1000, 1, 8, 2), stream, chunk("tEXt", "a\0b"), stream}), "broken run"},
    };
    for (const auto& [file, what] : cases)
        EXPECT_FALSE(PngReader::read(bytesOf(file), 1000)) << what;
    // 10 * 100 is 1000 pixels, in 100 rows of 31 bytes. The limit counts pixels and is inclusive.
    const QByteArray limit = png({header(10, 100, 8, 2), chunk("IDAT", zlibOf(QByteArray(qsizetype{100} * 31, '\0')))});
    EXPECT_TRUE(PngReader::read(bytesOf(limit), 1000)) << "exactly the limit";
    EXPECT_FALSE(PngReader::read(bytesOf(limit), 999)) << "one pixel more";
}

TEST(PngReader, RefusesDamagedFiles)
{
    // In the out-of-file case the bad chunk starts at 33, after 8 bytes of signature and 25 of
    // IHDR. Its length 0x7F7F7F7F plus 12 bytes of framing is 2139062155, in a file of 41 bytes. A
    // 2x1 RGB row needs 1 + 6 = 7 bytes, and filter types end at 4, so 5 is refused.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("GIF89a"), u"PNG bez sygnatury"_s},
        {QByteArray("\x89PNG\r\n\x1A\n") + header(2, 1, 8, 2), u"PNG bez IEND"_s},
        {QByteArray("\x89PNG\r\n\x1A\n") + header(2, 1, 8, 2) + QByteArray("\x7F\x7F\x7F\x7FIDAT"),
         u"poza plikiem: 33+2139062155 z 41"_s},
        {png({chunk("tEXt", "a\0b"), header(2, 1, 8, 2)}), u"PNG bez IHDR"_s},
        {png({header(2, 1, 8, 2)}), u"PNG bez IDAT"_s},
        {png({header(2, 1, 8, 2), chunk("IDAT", "x\x9C\x03")}), u"IDAT za krótki"_s},
        {png({header(2, 1, 8, 2), chunk("IDAT", zlibOf(QByteArray(5, '\0')))}), u"IDAT: 5 z 7 bajtów"_s},
        {png({header(2, 1, 8, 2), chunk("IDAT", zlibOf(QByteArray("\x05", 1) + QByteArray(6, '\0')))}),
         u"filtr PNG 5"_s},
    };
    for (const auto& [file, message] : cases)
        EXPECT_EQ(failure(file).toStdString(), message.toStdString());
}
