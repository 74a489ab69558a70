// Every kind of picture that can carry metadata is cleaned or refused, whatever its name; none leaves as it
// came.
#include "kit/media/Bytes.h"
#include "kit/media/FileType.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/JpegXL.h"
#include "kit/media/helper/MediaSanitizer.h"
#include "kit/media/helper/PictureSignatures.h"

#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>

using namespace plivok;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

using test::text;

namespace {

/// A small picture that ImageMagick writes, with `tags` added by exiftool when there are any.
fs::path drawn(const QString& name, const QStringList& options = {}, const QStringList& tags = {})
{
    const fs::path path = test::image(QStringList{u"-size"_s, u"16x12"_s, u"gradient:red-blue"_s} + options, name);
    if (!tags.isEmpty())
        test::tool(u"exiftool"_s, tags + QStringList{u"-q"_s, u"-overwrite_original"_s, text(path)});
    return path;
}

/// A lossless JPEG of the LS kind as ffmpeg writes it, with an Exif segment and a comment after its start.
fs::path losslessJpeg()
{
    const fs::path path = test::freshFolder("jls") / "x.jls";
    test::tool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=16x12"_s, u"-frames:v"_s,
                             u"1"_s, u"-c:v"_s, u"jpegls"_s, u"-f"_s, u"image2pipe"_s, text(path)});
    const auto segment = [](char marker, const QByteArray& content) {
        QByteArray out("\xFF", 1);
        out += marker;
        out += char((content.size() + 2) >> 8);
        out += char(content.size() + 2);
        return out + content;
    };
    const QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0", 16) + "Jan Kowalski";
    QByteArray bytes = test::readFile(path);
    test::writeFile(path, bytes.insert(2, segment('\xE1', exif) + segment('\xFE', "Jan Kowalski")));
    return path;
}

/// A JPEG XL file in its boxes, written by the library the project links, with an Exif box added by exiftool.
fs::path jxl()
{
    Samples samples{4, 4, 3, 8, QByteArray(4 * 4 * 3, '\x40')};
    const auto threads = JpegXLThreads::make();
    const fs::path path = test::freshFolder("jxl") / "x.jxl";
    QByteArray stream = JpegXL::samplesToJXL(samples, 1, *threads);
    if (stream.startsWith("\xFF\x0A")) {
        // In the box container, where exiftool puts its boxes.
        const auto box = [](const char* type, const QByteArray& content) {
            QByteArray out;
            Bytes::appendU32BE(quint32(8 + content.size()), out);
            return out + type + content;
        };
        stream = QByteArray("\0\0\0\x0CJXL \r\n\x87\n", 12) + box("ftyp", QByteArray("jxl \0\0\0\0jxl ", 12))
                 + box("jxlc", stream);
    }
    test::writeFile(path, stream);
    test::tool(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-Exif:Model=KX-100"_s,
                               u"-Exif:SerialNumber=SN-4711"_s, text(path)});
    return path;
}

/// A TGA picture whose identification field names a person.
fs::path tga()
{
    const fs::path path = drawn(u"x.tga"_s);
    QByteArray bytes = test::readFile(path);
    const QByteArray id = "Jan Kowalski";
    bytes[0] = char(id.size());
    test::writeFile(path, bytes.left(18) + id + bytes.mid(18));
    return path;
}

/// A picture that ImageMagick writes, with a person's name written over the field at `offset` that names
/// its creator: a film scan's creator, an SGI picture's name.
fs::path named(const QString& name, int offset)
{
    const fs::path path = drawn(name);
    QByteArray bytes = test::readFile(path);
    const QByteArray person("Jan Kowalski", 13);
    test::writeFile(path, bytes.replace(offset, person.size(), person));
    return path;
}

/// A picture that ImageMagick writes, with `line` added after its first.
fs::path headerLine(const QString& name, const QByteArray& line)
{
    const fs::path path = drawn(name);
    QByteArray bytes = test::readFile(path);
    test::writeFile(path, bytes.insert(bytes.indexOf('\n') + 1, line));
    return path;
}

/// A FITS picture of grey levels, or of three colour planes, that names its observer and telescope in cards
/// of its header; ffmpeg writes it, as the picture library here fails on writing one.
fs::path fits(const QString& name, const char* pixels)
{
    const fs::path path = test::freshFolder("fits") / name.toStdString();
    test::tool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=16x12"_s, u"-frames:v"_s,
                             u"1"_s, u"-pix_fmt"_s, QString::fromLatin1(pixels), u"-f"_s, u"fits"_s, text(path)});
    QByteArray bytes = test::readFile(path);
    const auto end = bytes.indexOf("END     ");
    const QByteArray cards = QByteArray("OBSERVER= 'Jan Kowalski'").leftJustified(80, ' ')
                             + QByteArray("TELESCOP= 'Kanonix KX-100'").leftJustified(80, ' ')
                             + QByteArray("END").leftJustified(80, ' ');
    EXPECT_GT(end, 0);
    test::writeFile(path, bytes.replace(end, cards.size(), cards));
    return path;
}

/// An X window dump whose window name, the text after its header, names a person.
fs::path windowDump()
{
    const fs::path path = drawn(u"x.xwd"_s);
    QByteArray bytes = test::readFile(path);
    const QByteArray name("Jan Kowalski", 13);
    const auto header = qsizetype(Bytes::readU32BE(view(bytes), 0));
    QByteArray size;
    Bytes::appendU32BE(quint32(100 + name.size()), size);
    test::writeFile(path, size + bytes.mid(4, 96) + name + bytes.mid(header));
    return path;
}

/// An X pixmap or bitmap, which is C source: its variables named after a person, and a comment of his.
fs::path xSource(const QString& name)
{
    const fs::path path = drawn(name);
    QByteArray bytes = test::readFile(path);
    bytes.replace("x_", "Kowalski_").replace("*x[]", "*Kowalski[]");
    test::writeFile(path, bytes.insert(bytes.indexOf('\n') + 1, "/* drawn by Jan Kowalski */\n"));
    return path;
}

/// A rendered scene's light levels, with the line that names the program that wrote it.
fs::path radiance(const QByteArray& magic)
{
    const fs::path path = drawn(u"x.hdr"_s);
    const QByteArray bytes = test::readFile(path);
    test::writeFile(path, magic + "\nSOFTWARE=Jan Kowalski" + bytes.mid(bytes.indexOf('\n')));
    return path;
}

/// A PostScript drawing, as a text of its own: the picture library here may not write one.
fs::path postScript(const QString& name, const QByteArray& firstLine)
{
    const fs::path path = test::freshFolder("ps") / name.toStdString();
    test::writeFile(path, firstLine
                              + "\n%%Creator: Jan Kowalski\n%%BoundingBox: 0 0 16 12\n"
                                "0 0 moveto 16 12 lineto stroke\nshowpage\n%%EOF\n");
    return path;
}

/// An OpenEXR picture of 4 by 3 grey pixels, its lines stored as they are, whose owner attribute names a
/// person; the picture library here writes none.
fs::path exr()
{
    const auto u32 = [](quint32 value) {
        QByteArray out;
        Bytes::appendU32LE(value, out);
        return out;
    };
    const auto attribute = [&](const char* name, const char* type, const QByteArray& value) {
        return QByteArray(name) + '\0' + type + '\0' + u32(quint32(value.size())) + value;
    };
    constexpr int width = 4, height = 3;
    QByteArray channels;
    for (const char* channel : {"B", "G", "R"}) // 32-bit floats, one sample for each pixel
        channels += QByteArray(channel) + '\0' + u32(2) + QByteArray(4, '\0') + u32(1) + u32(1);
    const QByteArray window = u32(0) + u32(0) + u32(width - 1) + u32(height - 1);
    const QByteArray one = u32(0x3F800000), half = u32(0x3F000000);
    const QByteArray header =
        QByteArray("\x76\x2F\x31\x01\x02\0\0\0", 8) + attribute("channels", "chlist", channels + '\0')
        + attribute("compression", "compression", QByteArray(1, '\0')) + attribute("dataWindow", "box2i", window)
        + attribute("displayWindow", "box2i", window) + attribute("lineOrder", "lineOrder", QByteArray(1, '\0'))
        + attribute("owner", "string", "Jan Kowalski") + attribute("pixelAspectRatio", "float", one)
        + attribute("screenWindowCenter", "v2f", u32(0) + u32(0)) + attribute("screenWindowWidth", "float", one) + '\0';
    const QByteArray line = half.repeated(3 * width);
    QByteArray offsets, lines;
    for (int y = 0; y < height; ++y) {
        const quint32 at = quint32(header.size() + 8 * height + y * (8 + line.size()));
        offsets += u32(at) + u32(0);
        lines += u32(quint32(y)) + u32(quint32(line.size())) + line;
    }
    const fs::path path = test::freshFolder("exr") / "x.exr";
    test::writeFile(path, header + offsets + lines);
    return path;
}

const QStringList person{u"-XMP-dc:Creator=Jan Kowalski"_s};
const QStringList camera{u"-Make=Kanonix"_s, u"-Model=KX-100"_s, u"-SerialNumber=SN-4711"_s};
const QStringList comment{u"-Comment=Jan Kowalski"_s};

struct Row {
    const char* what;
    std::function<fs::path()> make;
    const char* carried;                ///< what the file says that must not travel
    bool bySignature;                   ///< known by its bytes as well as by its name
    std::optional<SanitizeRoute> route; ///< none: refused, as no decoder here reads it
};

} // namespace

TEST(PictureTypes, NoneLeavesWithWhatItCarries)
{
    using R = MediaSanitizerError::Reason;
    const Row rows[] = {
        {"layered picture", [] { return drawn(u"x.psd"_s, {}, camera); }, "SN-4711", true, SanitizeRoute::reencoded},
        {"JPEG 2000", [] { return drawn(u"x.jp2"_s, {}, person); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"JPEG 2000 code stream", [] { return drawn(u"x.j2c"_s, {u"-comment"_s, u"Jan Kowalski"_s}); }, nullptr, true,
         SanitizeRoute::reencoded},
        {"JPEG XL", jxl, "SN-4711", true, SanitizeRoute::imageIO},
        {"JPEG-LS", losslessJpeg, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"TGA", tga, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"icon", [] { return drawn(u"x.ico"_s); }, nullptr, true, SanitizeRoute::reencoded},
        {"EPS", [] { return postScript(u"x.eps"_s, "%!PS-Adobe-3.0 EPSF-3.0"); }, "Jan Kowalski", true, {}},
        {"drawing", [] { return postScript(u"x.ai"_s, "%!PS-Adobe-3.0"); }, "Jan Kowalski", false, {}},
        {"PPM", [] { return drawn(u"x.ppm"_s, {}, comment); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"PGM", [] { return drawn(u"x.pgm"_s, {}, comment); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"PBM", [] { return drawn(u"x.pbm"_s, {}, comment); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"PAM", [] { return drawn(u"x.pam"_s); }, nullptr, true, SanitizeRoute::reencoded},
        {"PCX", [] { return drawn(u"x.pcx"_s); }, nullptr, true, SanitizeRoute::reencoded},
        {"BMP", [] { return drawn(u"x.bmp"_s); }, nullptr, true, SanitizeRoute::reencoded},
        {"OpenEXR", exr, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"DPX", [] { return named(u"x.dpx"_s, 160); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"SGI", [] { return named(u"x.sgi"_s, 24); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"FITS", [] { return fits(u"x.fits"_s, "gray"); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"FITS in colour", [] { return fits(u"x.fit"_s, "gbrp"); }, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"X window dump", windowDump, "Jan Kowalski", true, SanitizeRoute::reencoded},
        {"X pixmap", [] { return xSource(u"x.xpm"_s); }, "Kowalski", true, SanitizeRoute::reencoded},
        {"X bitmap", [] { return xSource(u"x.xbm"_s); }, "Kowalski", true, SanitizeRoute::reencoded},
        // Nor the older film scans, the picture library's own format or the image processing one.
        {"Cineon", [] { return named(u"x.cin"_s, 36); }, "Jan Kowalski", true, {}},
        {"MIFF", [] { return headerLine(u"x.miff"_s, "comment={Jan Kowalski}\n"); }, "Jan Kowalski", true, {}},
        {"VIFF", [] { return named(u"x.viff"_s, 8); }, "Jan Kowalski", true, {}},
        // No decoder here reads light levels.
        {"Radiance", [] { return radiance("#?RADIANCE"); }, "Jan Kowalski", true, {}},
        {"RGBE", [] { return radiance("#?RGBE"); }, "Jan Kowalski", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path file = row.make();
        const QString name = text(file.filename());
        const FileType* named = FileType::forExtension(name.section(u'.', -1));
        EXPECT_TRUE(named && named->conformsTo(types::image)) << "the table names it a picture";
        if (row.carried)
            ASSERT_TRUE(test::readFile(file).contains(row.carried)) << "the fixture carries it";
        EXPECT_EQ(PictureSignatures::isPicture(file), row.bySignature);

        // By its own name, and under a name that says nothing, as a file sent as it is.
        for (const QString& sentAs : {name, u"scan.bin"_s}) {
            if (sentAs == u"scan.bin"_s && !row.bySignature)
                continue;
            const fs::path out = test::freshFolder("out");
            try {
                const SanitizedFile made = MediaSanitizer::sanitize(ShareSource{file, sentAs, ItemKind::file}, out);
                EXPECT_EQ(std::optional(made.route), row.route) << sentAs.toStdString();
                EXPECT_EQ(made.kind, ItemKind::photo);
                if (row.carried)
                    EXPECT_FALSE(test::readFile(made.url).contains(row.carried)) << sentAs.toStdString();
                if (made.name.endsWith(u".jxl"_s)) {
                    const auto threads = JpegXLThreads::make();
                    EXPECT_EQ(JpegXL::jxlToSamples(view(test::readFile(made.url)), *threads),
                              JpegXL::jxlToSamples(view(test::readFile(file)), *threads))
                        << "the same pixels";
                } else if (file.extension() == ".exr") {
                    EXPECT_EQ(test::pixels(made.url).size(), 4 * 3 * 4);
                } else if (file.extension().string().starts_with(".fit") || file.extension() == ".jls") {
                    EXPECT_EQ(test::pixels(made.url).size(), 16 * 12 * 4); // not kinds the picture library reads
                } else {
                    // The first picture: a layered one also holds its layers.
                    EXPECT_EQ(test::pixels(made.url).size(), test::pixels(file.string() + "[0]").size());
                }
            } catch (const MediaSanitizerError& error) {
                EXPECT_FALSE(row.route) << sentAs.toStdString();
                EXPECT_EQ(error.reason(), R::unreadableImage) << sentAs.toStdString();
                EXPECT_TRUE(fs::is_empty(out));
            }
        }
    }
}

TEST(PictureTypes, SignaturesNeedTheFieldsThatFollowThem)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"P6\n16 12\n255\n", true},
        {"P7\nWIDTH 16\nHEIGHT 12\n", true},
        {"P7 WAS the code of the seventh point", false},
        {"P1 is the first point of the agenda", false},
        {"P1 10 points for the first item", false},
        {"P2 5 points", false},
        {"P5 640 480 sixty", false}, // no largest value
        {"P1\n# a hand-made cross\n3 3\n101\n010\n101\n", true},
        {"P3 2 1 255\n255 0 0  0 0 255\n", true},
        {"P4 1 1\n" + QByteArray(1, '\x80'), true},
        {QByteArray("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), true},
        {"BMW service history, 2019", false},
        {QByteArray("\0\0\x01\0\x01\0\x10\x10\0\0\x01\0\x20\0\x68\x04\0\0\x16\0\0\0", 22), true},
        {QByteArray("\0\0\x01\0ftypisom\0\0\0\0\0\0\0\0\0\0", 22), false}, // a movie's box of 256 bytes
        {QByteArray("\x0A\x05\x01\x08", 4), true},
        {"\nA line of text", false},
        {QByteArray("\0\0\x02\0\0\0\0\0\0\0\0\0\x10\0\x0C\0\x18\x20", 18), true},
        {QByteArray("\0\0\0\x18"
                    "ftypmp42\0\0\0\0mp42",
                    20),
         false},
        {QByteArray("\x01\xDA\0\x01\0\x03\0\x10\0\x0C\0\x03", 12), true},
        {QByteArray("\x01\xDA", 2) + "ta of the second table", false},
        {"%!PS-Adobe-3.0 EPSF-3.0\n", true},
        {"#define x_width 16\n#define x_height 12\nstatic unsigned char x_bits[] = {\n", true},
        {"#define x_width 16\n#define x_height 12\n#define x_x_hot 1\n#define x_y_hot 1\n" + QByteArray(900, ' ')
             + "static char x_bits[] = {\n",
         true},
        {"#define VERSION_MAJOR 2\n", false}, // a C header
        {"#define SCREEN_width 320\n#define SCREEN_height 240\nint main(void) { return 0; }\n", false},
        {"#define SCREEN_width 320\n#define SCREEN_height 240\nstatic char other_bits[] = {\n", false},
        {QByteArray("\0\0\0\x65\0\0\0\x07\0\0\0\x02\0\0\0\x18\0\0\0\x10\0\0\0\x0C", 24), true},
        {QByteArray("\0\0\0\x65\0\0\0\x07", 8) + QByteArray(16, '\0'), false}, // no depth, no size
        {"SIMPLE  =                    T", true},
        {"SIMPLE  = a word that starts a sentence", false},
        {"%!PS-Adobe-3.0\n%%Title: a letter\n", false},
        {QByteArray("\x80\x2A\x5F\xD7\0\0\x08\0\0\0\x04\0", 12), true},
        {QByteArray("\xD7\x5F\x2A\x80\0\x08\0\0\0\x04\0\0", 12), true},
        {QByteArray("\x80\x2A\x5F\xD7\0\0\0\x10\0\0\0\x20", 12), false},
        {"id=ImageMagick  version=1.0\n", true},
        {"id=ImageMagickFan forum post", false},
        {QByteArray("\xAB\x01\x01\x03\x02\0\0\0", 8), true},
        {QByteArray("\xAB\x01\x07\x00\x02\0\0\0", 8), false},
    };
    for (const auto& [bytes, picture] : cases)
        EXPECT_EQ(PictureSignatures::isPicture(view(bytes), {}), picture) << bytes.toStdString();
}

TEST(PictureTypes, DecodedOnlyAsTheHeaderTellsThem)
{
    using R = MediaSanitizerError::Reason;
    const auto tgaHeader = [](int width, int height) {
        QByteArray bytes(18, '\0');
        bytes[2] = 2, bytes[12] = char(width & 0xFF), bytes[13] = char(width >> 8);
        bytes[14] = char(height & 0xFF), bytes[15] = char(height >> 8), bytes[16] = 24;
        return bytes + QByteArray(64, '\x40');
    };
    const std::pair<QByteArray, R> cases[] = {
        // A few bytes that declare more pixels than any route may hold are refused unread.
        {"P6\n30000 30000\n255\n" + QByteArray(64, '\x40'), R::tooLarge},
        {"P7\nWIDTH 40000\nHEIGHT 20000\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", R::tooLarge},
        {tgaHeader(65535, 65535), R::tooLarge},
        // A lossless JPEG's frame header: 40000 rows of 40000 samples, after a comment.
        {QByteArray("\xFF\xD8\xFF\xFE\0\x04hi\xFF\xF7\0\x0B\x08\x9C\x40\x9C\x40\x01\x01\x11\0", 21)
             + QByteArray(64, '\x40'),
         R::tooLarge},
        // One that holds fewer pixels than it declares is not drawn with rows made up.
        {"P6\n16 12\n255\n" + QByteArray(100, '\x40'), R::unreadableImage},
        {tgaHeader(16, 12), R::unreadableImage},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(bytes.left(24).toStdString());
        const fs::path file = test::freshFolder("short") / "x.bin";
        test::writeFile(file, bytes);
        const fs::path out = test::freshFolder("out");
        try {
            (void)MediaSanitizer::sanitize(ShareSource{file, u"x.bin"_s, ItemKind::file}, out);
            ADD_FAILURE() << "it left";
        } catch (const MediaSanitizerError& error) {
            EXPECT_EQ(error.reason(), reason);
            EXPECT_TRUE(fs::is_empty(out));
        }
    }
}
