/*
 * Checks that JPEG XL conversion loses nothing and that its errors say what went wrong. One route
 * packs a JPEG and must return the same file, the other packs raw samples and must return equal
 * samples. The error test feeds each route's output, whole or cut short, to the decoders. Every
 * call borrows the fixture's threads.
 */
#include "kit/media/helper/JpegXL.h"

#include "tests/kit/media/Fixtures.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace Qt::StringLiterals;

namespace {

// The span owns nothing, so the array must outlive it; a temporary lasts just long enough for the
// call it is passed to.
std::span<const uint8_t> bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

QString failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const JpegXLError& error) {
        return error.message();
    }
    // Matches no expected message, so a call that wrongly succeeds fails the comparison.
    // Exceptions of other types pass through.
    return u"(no error)"_s;
}

class JpegXLTest : public ::testing::Test {
protected:
    // Built anew for each test. It may be null, hence the check that opens each one.
    std::unique_ptr<JpegXLThreads> threads = JpegXLThreads::make();
};

} // namespace

TEST_F(JpegXLTest, GivesJpegBackByteForByte)
{
    ASSERT_TRUE(threads);
    const QStringList cases[] = {
        {u"-size"_s, u"96x64"_s, u"gradient:red-blue"_s, u"-quality"_s, u"85"_s},
        {u"-size"_s, u"300x200"_s, u"plasma:fractal"_s, u"-seed"_s, u"3"_s, u"-interlace"_s, u"JPEG"_s},
        {u"-size"_s, u"1200x900"_s, u"xc:white"_s, u"-quality"_s, u"100"_s},
    };
    for (const auto& arguments : cases) {
        const QByteArray jpeg = test::readAll(test::image(arguments, u"x.jpg"_s));
        const QByteArray jxl = JpegXL::jpegToJXL(bytesOf(jpeg), 3, *threads);
        // A bare JPEG XL stream has no room for the data that rebuilds the original file.
        EXPECT_TRUE(jxl.startsWith(QByteArray("\0\0\0\x0CJXL ", 8))) << "a container, to hold the JPEG's data";
        EXPECT_EQ(JpegXL::jxlToJPEG(bytesOf(jxl), *threads), jpeg) << arguments.join(u' ').toStdString();
    }
}

TEST_F(JpegXLTest, GivesSamplesBackExactly)
{
    ASSERT_TRUE(threads);
    struct Case {
        int channels;
        int depth;
    };
    for (const Case c : {Case{3, 8}, Case{4, 8}, Case{3, 16}, Case{4, 16}}) {
        Samples samples{37, 23, c.channels, c.depth, {}};
        // For example, 4 channels of 16 bits take 37 * 23 * 4 * 2 = 6808 bytes.
        samples.bytes.resize(37 * 23 * c.channels * c.depth / 8);
        // The i / 3 term keeps the pattern from repeating every 256 bytes.
        for (qsizetype i = 0; i < samples.bytes.size(); ++i)
            samples.bytes[i] = char((i * 7919 + i / 3) & 0xFF);
        const QByteArray jxl = JpegXL::samplesToJXL(samples, c.depth == 16 ? 5 : 2, *threads);
        EXPECT_EQ(JpegXL::jxlToSamples(bytesOf(jxl), *threads), samples) << c.channels << "x" << c.depth;
    }
}

TEST_F(JpegXLTest, NamesWhatIsWrong)
{
    ASSERT_TRUE(threads);
    const QByteArray jpeg = test::readAll(test::image({u"-size"_s, u"64x64"_s, u"plasma:"_s}, u"x.jpg"_s));
    const QByteArray fromJpeg = JpegXL::jpegToJXL(bytesOf(jpeg), 3, *threads);
    Samples samples{16, 16, 3, 8, QByteArray(qsizetype{16} * 16 * 3, '\x40')};
    const QByteArray fromSamples = JpegXL::samplesToJXL(samples, 2, *threads);

    // Made from samples, so there is no JPEG to rebuild.
    EXPECT_EQ(failure([&] { (void)JpegXL::jxlToJPEG(bytesOf(fromSamples), *threads); }),
              u"bez danych do odtworzenia JPEG-a"_s);
    EXPECT_EQ(failure([&] { (void)JpegXL::jxlToJPEG(bytesOf(fromJpeg.left(fromJpeg.size() / 2)), *threads); }),
              u"plik ucięty"_s);
    // Losing even the last 8 bytes must be reported, not decoded as far as it goes.
    EXPECT_EQ(failure([&] { (void)JpegXL::jxlToSamples(bytesOf(fromSamples.left(fromSamples.size() - 8)), *threads); }),
              u"plik ucięty"_s);
    EXPECT_EQ(failure([&] { (void)JpegXL::jxlToSamples(bytesOf(jpeg), *threads); }), u"brak nagłówka"_s);
    EXPECT_EQ(failure([&] { (void)JpegXL::samplesToJXL(samples, 99, *threads); }), u"effort 99"_s);
    // The message names the encoder step that rejected the input.
    EXPECT_EQ(failure([&] { (void)JpegXL::jpegToJXL(bytesOf(QByteArray("not a jpeg")), 3, *threads); }),
              u"AddJPEGFrame"_s);
}
