// Files made here in the shapes that cameras, phones and taggers write and that the cleaners once got wrong:
// segments out of line, raw sound streams, containers that hold nothing.
#include "kit/media/helper/MediaSanitizer.h"

#include "kit/media/CleanError.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanJPEG.h"
#include "kit/media/CleanPNG.h"
#include "kit/media/MediaSanitizerError.h"

#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>

using namespace plivok;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

void exiftool(const fs::path& file, const QStringList& tags)
{
    test::tool(u"exiftool"_s, QStringList{u"-q"_s, u"-overwrite_original"_s} + tags + QStringList{text(file)});
}

const QStringList cameraTags = {u"-GPSLatitude=52.1"_s,     u"-GPSLatitudeRef=N"_s,
                                u"-Make=Kanonix"_s,         u"-Model=KX-100"_s,
                                u"-SerialNumber=SN-4711"_s, u"-XMP:Creator=Jan Kowalski"_s,
                                u"-Orientation#=6"_s,       u"-DateTimeOriginal=2020:01:02 03:04:05"_s};
const std::vector<QByteArray> told = {"Kanonix", "KX-100", "SN-4711", "Kowalski"};

/// A picture coded by libjpeg with a restart marker after every row of blocks, as cameras write them, and
/// the colour profile that ships with the system's colour tools when there is one.
QByteArray restartedJPEG()
{
    constexpr int width = 64, height = 48;
    jpeg_compress_struct to{};
    jpeg_error_mgr errors{};
    to.err = jpeg_std_error(&errors);
    jpeg_create_compress(&to);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&to, &buffer, &size);
    to.image_width = width;
    to.image_height = height;
    to.input_components = 3;
    to.in_color_space = JCS_RGB;
    jpeg_set_defaults(&to);
    to.restart_in_rows = 1;
    jpeg_start_compress(&to, TRUE);
    const fs::path profile = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (fs::exists(profile)) {
        const QByteArray icc = test::readFile(profile);
        jpeg_write_icc_profile(&to, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    }
    std::vector<JSAMPLE> row(size_t(width) * 3);
    while (to.next_scanline < to.image_height) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(x * 4);
            row[size_t(x) * 3 + 1] = JSAMPLE(to.next_scanline * 5);
            row[size_t(x) * 3 + 2] = JSAMPLE((x * 7 + int(to.next_scanline) * 3) & 0xFF);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&to, rows, 1);
    }
    jpeg_finish_compress(&to);
    jpeg_destroy_compress(&to);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

/// Where the segment that starts with `signature` ends, or -1.
qsizetype afterSegment(const QByteArray& jpeg, const QByteArray& signature)
{
    for (qsizetype p = 2; p + 4 <= jpeg.size() && uint8_t(jpeg[p]) == 0xFF && uint8_t(jpeg[p + 1]) != 0xDA;) {
        const qsizetype end = p + 2 + (qsizetype(uint8_t(jpeg[p + 2])) << 8 | uint8_t(jpeg[p + 3]));
        if (jpeg.mid(p + 4, signature.size()) == signature)
            return end;
        p = end;
    }
    return -1;
}

QByteArray inserted(QByteArray bytes, qsizetype at, const QByteArray& what)
{
    return at < 0 ? QByteArray() : bytes.insert(at, what);
}

/// A JPEG segment with its marker and length.
QByteArray segment(int marker, const QByteArray& payload)
{
    const auto length = payload.size() + 2;
    return QByteArray{"\xFF"} + char(marker) + char(length >> 8) + char(length & 0xFF) + payload;
}

QByteArray xmpPacket(const QByteArray& description)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           + description + "</rdf:RDF></x:xmpmeta>";
}

/// A photo with a second picture after it, listed in a multi-picture index as phones list a gain map.
QByteArray withGainMap(const QByteArray& primary, const QByteArray& secondary)
{
    const auto u16 = [](QByteArray& to, unsigned value) { to.append(char(value >> 8)).append(char(value)); };
    const auto u32 = [&](QByteArray& to, qsizetype value) {
        u16(to, unsigned(value >> 16));
        u16(to, unsigned(value & 0xFFFF));
    };
    // Big-endian: the version, the number of images, and where the two entries lie (at 50).
    QByteArray index("MM\0\x2A\0\0\0\x08", 8);
    u16(index, 3);
    u16(index, 0xB000), u16(index, 7), u32(index, 4), index.append("0100");
    u16(index, 0xB001), u16(index, 4), u32(index, 1), u32(index, 2);
    u16(index, 0xB002), u16(index, 7), u32(index, 32), u32(index, 50);
    u32(index, 0);
    const qsizetype segment = 2 + 2 + 4 + index.size() + 32;
    const qsizetype primarySize = primary.size() + segment;
    const qsizetype header = 2 + 4 + 4; // the index counts from its own header, after the start marker
    u32(index, 0x20030000), u32(index, primarySize), u32(index, 0), u32(index, 0);
    u32(index, 0), u32(index, secondary.size()), u32(index, primarySize - header), u32(index, 0);
    QByteArray app2("\xFF\xE2", 2);
    u16(app2, unsigned(2 + 4 + index.size()));
    app2 += QByteArray("MPF\0", 4) + index;
    return primary.left(2) + app2 + primary.mid(2) + secondary;
}

QByteArray u32(std::int64_t value)
{
    const auto v = quint32(value);
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

/// A HEIC photo whose Exif item tells of its camera and place, with its TIFF part pointed past the item's
/// end, so that the byte-level cleaner cannot say what of it to keep. With `box`, the item is moved into a
/// top-level box of that type after the media data; with `type`, the item is given that type.
QByteArray heicWithExif(const char* box, const char* type = "Exif")
{
    const fs::path file = test::image({u"-size"_s, u"64x48"_s, u"gradient:red-blue"_s}, u"photo.heic"_s);
    exiftool(file, cameraTags);
    QByteArray photo = test::readFile(file);
    const auto top = CleanHEIF::boxes(view(photo), 0, photo.size());
    const auto meta = *CleanHEIF::first(top, u"meta");
    const auto children = CleanHEIF::boxes(view(photo), meta.payload() + 4, meta.end);
    const auto iloc = *CleanHEIF::first(children, u"iloc");
    const auto iinf = *CleanHEIF::first(children, u"iinf");
    const auto located = CleanHEIF::locations(view(photo), iloc, nullptr);
    for (const auto& item : CleanHEIF::items(view(photo), iinf)) {
        if (item.type != u"Exif")
            continue;
        const auto [lower, upper] = located.at(item.id).front();
        photo.replace(qsizetype(lower), 4, QByteArray("\0\0\x10\0", 4));
        photo.replace(photo.indexOf("Exif", iinf.start), 4, type);
        if (box) {
            // The item's place is one 32-bit field of the location box, whatever it is called there.
            const QByteArray field = u32(lower);
            const auto at = photo.indexOf(field, iloc.start);
            const auto again = photo.indexOf(field, at + 1);
            EXPECT_TRUE(at > 0 && at + 4 <= iloc.end && (again < 0 || again >= iloc.end)) << "not one field";
            const QByteArray bytes = photo.mid(qsizetype(lower), qsizetype(upper - lower));
            photo.replace(at, 4, u32(photo.size() + 8));
            photo += u32(8 + bytes.size()) + box + bytes;
        }
    }
    return photo;
}

/// The size and digest of each sound packet, as ffprobe reads them.
QStringList soundPackets(const fs::path& file)
{
    const QString listed = QString::fromUtf8(test::tool(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a"_s, u"-show_packets"_s, u"-show_data_hash"_s,
                       u"MD5"_s, u"-show_entries"_s, u"packet=size,data_hash"_s, u"-of"_s, u"csv=p=0"_s, text(file)}));
    return listed.split(u'\n', Qt::SkipEmptyParts);
}

fs::path ffmpeg(const fs::path& out, const QStringList& arguments)
{
    test::tool(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + arguments + QStringList{text(out)});
    return out;
}

/// Sanitizes `file` and says how it came out: the route, or the reason it was refused. Nothing may stay
/// behind after a refusal.
std::variant<SanitizedFile, MediaSanitizerError::Reason> outcome(const fs::path& file, const QString& name)
{
    const fs::path out = test::freshFolder("out");
    try {
        return MediaSanitizer::sanitize(ShareSource{file, name, ItemKind::file}, out);
    } catch (const MediaSanitizerError& error) {
        EXPECT_TRUE(fs::is_empty(out)) << "something was left behind";
        return error.reason();
    }
}

} // namespace

TEST(AwkwardFiles, PhotosTheDecoderReadsAreCopiedWithTheirOwnPixels)
{
    const fs::path folder = test::freshFolder("source");
    const fs::path base = folder / "base.jpg";
    test::writeFile(base, restartedJPEG());
    exiftool(base, cameraTags);
    const QByteArray photo = test::readFile(base);
    const auto scan = photo.indexOf("\xFF\xDA");
    ASSERT_GT(scan, 0);
    ASSERT_GT(photo.indexOf("\xFF\xD1", scan), scan) << "libjpeg wrote no restart markers";

    QByteArray strayMarker = photo;
    strayMarker[strayMarker.indexOf("\xFF\xD1", scan) + 1] = char(0x9F);
    const std::pair<const char*, QByteArray> photos[] = {
        {"stray marker in the scan", strayMarker},
        {"stray bytes after the XMP", inserted(photo, afterSegment(photo, "http://ns.adobe.com/xap/1.0/"), "\r\n")},
        {"stray bytes after the profile", inserted(photo, afterSegment(photo, "ICC_PROFILE"), QByteArray(14, '\x01'))},
        {"no end marker", photo.chopped(2)},
    };
    // The picture's own structure and colour, its orientation and when it was taken: nothing else.
    const QStringList kept = {u"IFD0:Orientation"_s, u"ExifIFD:DateTimeOriginal"_s, u"ExifIFD:ExifVersion"_s};
    for (const auto& [fault, bytes] : photos) {
        SCOPED_TRACE(fault);
        if (bytes.isEmpty()) {
            ADD_FAILURE() << "no segment to put it after";
            continue;
        }
        const fs::path source = folder / "photo.jpg";
        test::writeFile(source, bytes);
        ASSERT_THROW((void)CleanJPEG::clean(view(bytes)), CleanError) << "the fixture is not awkward";

        const auto made = outcome(source, u"photo.jpg"_s);
        ASSERT_TRUE(std::holds_alternative<SanitizedFile>(made));
        const SanitizedFile& file = std::get<SanitizedFile>(made);
        EXPECT_EQ(file.route, SanitizeRoute::imageIO);
        EXPECT_EQ(test::pixels(file.url), test::pixels(source));
        const QByteArray after = test::readFile(file.url);
        for (const QByteArray& what : told) {
            ASSERT_TRUE(bytes.contains(what)) << what.toStdString();
            EXPECT_FALSE(after.contains(what)) << what.toStdString() << " is still there";
        }
        const QJsonObject all = test::tags(file.url);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QString group = it.key().section(u':', 0, 0);
            if (it.key() != u"SourceFile"_s && group != u"ExifTool"_s && group != u"File"_s && group != u"Composite"_s
                && group != u"JFIF"_s && !group.startsWith(u"ICC"_s))
                EXPECT_TRUE(kept.contains(it.key())) << it.key().toStdString();
        }
        EXPECT_EQ(all.value(u"IFD0:Orientation"_s).toString(), u"Rotate 90 CW"_s);
        EXPECT_EQ(test::readFile(source), bytes) << "the source changed";
    }
}

TEST(AwkwardFiles, APhotoWithAGainMapIsNeverCopiedWithoutIt)
{
    const fs::path folder = test::freshFolder("source");
    // The gain map as phones write it: a small grey picture with its own XMP and ISO metadata, under the
    // standard code tables, so that a copy with its own tables has another length.
    const fs::path gainPath =
        test::image({u"-size"_s, u"32x24"_s, u"gradient:black-white"_s, u"-define"_s, u"jpeg:optimize-coding=false"_s},
                    u"gain.jpg"_s);
    QByteArray gainMap = test::readFile(gainPath);
    const QByteArray gainXmp =
        xmpPacket("<rdf:Description rdf:about=\"\" xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\""
                  " hdrgm:Version=\"1.0\" hdrgm:GainMapMax=\"2.5\"/>");
    gainMap.insert(2, segment(0xE1, "http://ns.adobe.com/xap/1.0/" + QByteArray(1, '\0') + gainXmp)
                          + segment(0xE2, QByteArray("urn:iso:std:iso:ts:21496:-1\0\0\0\x01", 32)));
    // The photo's own XMP tells of the gain map and its length, beside who took it.
    const fs::path base = folder / "base.jpg";
    test::writeFile(base, restartedJPEG());
    exiftool(base, cameraTags);
    const fs::path packet = folder / "photo.xmp";
    test::writeFile(packet,
                    xmpPacket("<rdf:Description rdf:about=\"\" xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\""
                              " xmlns:Container=\"http://ns.google.com/photos/1.0/container/\""
                              " xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\""
                              " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" hdrgm:Version=\"1.0\">"
                              "<dc:creator><rdf:Seq><rdf:li>Jan Kowalski</rdf:li></rdf:Seq></dc:creator>"
                              "<Container:Directory><rdf:Seq>"
                              "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Primary\""
                              " Item:Mime=\"image/jpeg\"/></rdf:li>"
                              "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"GainMap\""
                              " Item:Mime=\"image/jpeg\" Item:Length=\""
                              + QByteArray::number(gainMap.size())
                              + "\"/></rdf:li></rdf:Seq></Container:Directory></rdf:Description>"));
    exiftool(base, {u"-XMP<="_s + text(packet)});
    const QByteArray primary = test::readFile(base);
    const QByteArray lined = withGainMap(primary, gainMap);
    const QByteArray stray =
        withGainMap(inserted(primary, afterSegment(primary, "http://ns.adobe.com/xap/1.0/"), "\r\n"), gainMap);

    const fs::path whole = folder / "whole.jpg";
    test::writeFile(whole, lined);
    const auto opened = ImageSource::open(whole);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->images.size(), 2u);
    EXPECT_EQ(opened->images[1].width, 32);
    EXPECT_EQ(opened->images[1].height, 24);
    const QJsonObject index = test::tags(whole);
    ASSERT_EQ(index.value(u"MPImage2:MPImageLength"_s).toInt(), gainMap.size()) << "exiftool reads no index";
    ASSERT_EQ(index.value(u"XMP-Container:DirectoryItemLength"_s).toInt(), gainMap.size());

    // Cleaned in place or, where the cleaner cannot walk the photo, copied image by image: both pictures
    // stay, each with its own pixels, and the index and the photo's directory find the gain map.
    const std::pair<QByteArray, SanitizeRoute> cases[] = {
        {lined, SanitizeRoute::inPlace},
        {stray, SanitizeRoute::imageIO},
    };
    for (const auto& [bytes, route] : cases) {
        SCOPED_TRACE(int(route));
        const fs::path source = folder / "photo.jpg";
        test::writeFile(source, bytes);
        const auto made = outcome(source, u"photo.jpg"_s);
        ASSERT_TRUE(std::holds_alternative<SanitizedFile>(made));
        const SanitizedFile& file = std::get<SanitizedFile>(made);
        EXPECT_EQ(file.route, route);
        const QByteArray after = test::readFile(file.url);
        for (const QByteArray& what : told)
            EXPECT_FALSE(after.contains(what)) << what.toStdString() << " is still there";
        EXPECT_EQ(test::pixels(file.url), test::pixels(source));

        const QJsonObject tags = test::tags(file.url);
        EXPECT_EQ(tags.value(u"MPF0:NumberOfImages"_s).toInt(), 2);
        const fs::path second = folder / "second.jpg";
        test::writeFile(second, test::tool(u"exiftool"_s, {u"-b"_s, u"-MPImage2"_s, text(file.url)}));
        const QByteArray gain = test::readFile(second);
        if (route == SanitizeRoute::imageIO)
            ASSERT_NE(gain.size(), gainMap.size()) << "a copy of the same length shows no index rewritten";
        EXPECT_EQ(tags.value(u"MPImage2:MPImageLength"_s).toInt(), gain.size());
        EXPECT_EQ(tags.value(u"XMP-Container:DirectoryItemLength"_s).toInt(), gain.size());
        EXPECT_EQ(tags.value(u"XMP-hdrgm:Version"_s).toDouble(), 1.0) << "the photo no longer tells of its gain map";
        EXPECT_EQ(test::pixels(second), test::pixels(gainPath));
        EXPECT_TRUE(gain.contains("hdrgm:GainMapMax=\"2.5\"")) << "the gain map's own metadata is gone";
        EXPECT_TRUE(gain.contains("urn:iso:std:iso:ts:21496:-1"));
        ASSERT_TRUE(after.endsWith(gain)) << "the gain map is not the last image";
    }

    // A gain map cut short inside its scan is not copied as if it were whole: the photo is drawn anew.
    const QByteArray cut = gainMap.left(gainMap.indexOf("\xFF\xDA") + 16);
    const fs::path source = folder / "photo.jpg";
    test::writeFile(source,
                    withGainMap(inserted(primary, afterSegment(primary, "http://ns.adobe.com/xap/1.0/"), "\r\n"), cut));
    ASSERT_EQ(ImageSource::open(source)->images.size(), 2u);
    const auto made = outcome(source, u"photo.jpg"_s);
    ASSERT_TRUE(std::holds_alternative<SanitizedFile>(made));
    EXPECT_EQ(std::get<SanitizedFile>(made).route, SanitizeRoute::reencoded);
}

TEST(AwkwardFiles, AHEIFKeptAtBoxLevelKeepsNothingOfItsExifWhereverItLies)
{
    const fs::path folder = test::freshFolder("source");
    const char* const places[] = {nullptr, "wide", "free"};
    for (const char* place : places) {
        SCOPED_TRACE(place ? place : "media data");
        const QByteArray photo = heicWithExif(place);
        const fs::path source = folder / "photo.heic";
        test::writeFile(source, photo);
        ASSERT_THROW((void)CleanHEIF::clean(view(photo)), CleanError);
        for (const QByteArray& what : {QByteArray("Kanonix"), QByteArray("KX-100")})
            ASSERT_TRUE(photo.contains(what));

        const auto made = outcome(source, u"photo.heic"_s);
        ASSERT_TRUE(std::holds_alternative<SanitizedFile>(made));
        const SanitizedFile& file = std::get<SanitizedFile>(made);
        if (!place)
            EXPECT_EQ(file.route, SanitizeRoute::imageIO);
        const QByteArray after = test::readFile(file.url);
        for (const QByteArray& what : {QByteArray("Kanonix"), QByteArray("KX-100")})
            EXPECT_FALSE(after.contains(what)) << what.toStdString() << " is still there";
        EXPECT_FALSE(test::hasAnyTag(test::tags(file.url), {u"GPSLatitude"_s, u"Make"_s, u"Model"_s}));
    }
}

TEST(AwkwardFiles, AHEIFWithAnItemOfUnknownKindIsNotCopiedAtBoxLevel)
{
    // Zeroing an item taken for metadata could blank a picture the check does not compare: a tile, a
    // depth map or an auxiliary image of a kind not known here.
    const fs::path folder = test::freshFolder("source");
    const std::pair<const char*, bool> kinds[] = {{"Exif", true}, {"hvt1", false}, {"evc1", false}};
    for (const auto& [type, copied] : kinds) {
        const fs::path source = folder / "photo.heic";
        test::writeFile(source, heicWithExif(nullptr, type));
        const auto image = ImageSource::open(source);
        ASSERT_TRUE(image) << type;
        EXPECT_EQ(ImageCodecs::copyWithoutMetadata(*image, {}, folder / "copy.heic"), copied) << type;
        fs::remove(folder / "copy.heic");
    }
}

TEST(AwkwardFiles, RawAACIsMovedIntoM4AWithEveryPacketAsItWas)
{
    const fs::path source =
        ffmpeg(test::freshFolder("source") / "raw.aac",
               {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine"_s, u"-t"_s, u"1"_s, u"-c:a"_s, u"aac"_s, u"-f"_s, u"adts"_s});
    const auto made = outcome(source, u"raw.aac"_s);
    ASSERT_TRUE(std::holds_alternative<SanitizedFile>(made));
    const SanitizedFile& file = std::get<SanitizedFile>(made);
    EXPECT_EQ(file.route, SanitizeRoute::passthrough);
    EXPECT_EQ(file.name, u"raw.m4a"_s);
    // Each ADTS frame is a header of 7 bytes (9 with a checksum) and one packet; M4A keeps the packet alone.
    const QByteArray frames = test::readFile(source);
    QStringList expected;
    for (qsizetype at = 0; at + 7 <= frames.size();) {
        ASSERT_EQ(uint8_t(frames[at]), 0xFF) << at;
        const qsizetype length = (qsizetype(uint8_t(frames[at + 3]) & 3) << 11)
                                 | qsizetype(uint8_t(frames[at + 4])) << 3 | uint8_t(frames[at + 5]) >> 5;
        const qsizetype header = (frames[at + 1] & 1) ? 7 : 9;
        ASSERT_GT(length, header);
        const QByteArray packet = frames.mid(at + header, length - header);
        expected << QString::number(packet.size()) + u",MD5:"_s
                        + QString::fromLatin1(QCryptographicHash::hash(packet, QCryptographicHash::Md5).toHex());
        at += length;
    }
    ASSERT_GT(expected.size(), 10);
    EXPECT_EQ(soundPackets(file.url), expected);
}

TEST(AwkwardFiles, SoundThatIsNotThereIsNeverSentAsACopy)
{
    const fs::path folder = test::freshFolder("source");
    // An audiobook of chapters whose media box was emptied: its tracks point past the end of the file.
    const fs::path chapters = folder / "chapters.txt";
    test::writeFile(
        chapters,
        ";FFMETADATA1\ntitle=Book\nartist=Jan Kowalski\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=one\n"
        "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=two\n");
    const fs::path full = ffmpeg(folder / "full.m4b", {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine"_s, u"-i"_s, text(chapters),
                                                       u"-map_metadata"_s, u"1"_s, u"-map_chapters"_s, u"1"_s, u"-t"_s,
                                                       u"1"_s, u"-c:a"_s, u"aac"_s, u"-movflags"_s, u"+faststart"_s});
    const QByteArray book = test::readFile(full);
    const auto media = book.indexOf("mdat") - 4;
    ASSERT_GT(media, book.indexOf("moov")) << "the movie box comes first";
    const QByteArray emptied = book.left(media) + QByteArray("\0\0\0\x08mdat", 8);
    const fs::path empty = folder / "empty.m4b";
    test::writeFile(empty, emptied);
    // The same with a first box that says nothing of what the file is: it opens all the same.
    const QByteArray unsniffed = QByteArray(emptied).replace(4, 4, "uuid");

    // Sound files whose track is declared and holds no sample, with their tags where each format keeps them.
    const auto silent = [&](const char* name, const QStringList& tags) {
        return test::readFile(ffmpeg(folder / name, QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine"_s, u"-fflags"_s,
                                                                u"+bitexact"_s, u"-frames:a"_s, u"0"_s}
                                                        + tags));
    };
    const QByteArray wav = silent("plain.wav", {});
    const QByteArray aiff = silent("plain.aiff", {});
    const QByteArray caf = silent("plain.caf", {});
    const auto le32 = [](qsizetype value) {
        const auto v = quint32(value);
        const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    // A chunk added before the sound, or after it, and the size of the whole.
    const auto with = [&](QByteArray file, const char* type, const QByteArray& data, bool bigEndian,
                          bool afterSound = false) {
        const QByteArray chunk =
            type + (bigEndian ? u32(data.size()) : le32(data.size())) + data + QByteArray(data.size() % 2, '\0');
        if (afterSound)
            file += chunk;
        else
            file.insert(file.indexOf(bigEndian ? "SSND" : "data"), chunk);
        file.replace(4, 4, bigEndian ? u32(file.size() - 8) : le32(file.size() - 8));
        return file;
    };
    const QByteArray artist = "Jan Kowalski";
    // A CAF's tags after its sound, whose size says only its edit count, or nothing at all.
    const QByteArray cafTags =
        "info" + u32(0) + u32(12 + artist.size()) + u32(1) + QByteArray("artist\0", 7) + artist + '\0';
    QByteArray cafNothing = caf + cafTags;
    cafNothing.replace(cafNothing.indexOf("data") + 4, 8, u32(0) + u32(0));
    QByteArray aiffNothing = with(aiff, "ANNO", artist, true, true);
    aiffNothing.replace(aiffNothing.indexOf("SSND") + 4, 4, u32(0));
    const QStringList byArtist = {u"-metadata"_s, u"artist="_s + QString::fromLatin1(artist)};
    // An MP3 of nothing but its ID3 tag: the size in four groups of seven bits, after a header of ten bytes.
    const QByteArray mp3 = silent("tag.mp3", byArtist);
    const auto tagLength = [](const QByteArray& id3) {
        int size = 0;
        for (int i = 6; i < 10; ++i)
            size = size << 7 | (id3[i] & 0x7F);
        return 10 + size;
    };
    const QByteArray onlyTag = mp3.left(tagLength(mp3));
    const QByteArray info = silent("info.wav", byArtist);
    const QByteArray emptyOgg = silent("empty.ogg", byArtist);
    const QByteArray emptyFlac = silent("empty.flac", byArtist);
    const std::pair<QByteArray, QString> tagged[] = {
        {info, u"info.wav"_s},
        {silent("bext.wav", {u"-write_bext"_s, u"1"_s, u"-metadata"_s, u"originator="_s + QString::fromLatin1(artist)}),
         u"bext.wav"_s},
        {with(wav, "iXML", "<BWFXML><NOTE>" + artist + "</NOTE></BWFXML>", false), u"ixml.wav"_s},
        {with(aiff, "NAME", artist, true), u"name.aiff"_s},
        {with(aiff, "AUTH", artist, true), u"auth.aiff"_s},
        {with(aiff, "ANNO", artist + "!", true), u"anno.aiff"_s},
        // Readers take what follows a sound declared empty for more of it: its tags must not leave as sound.
        {with(wav, "iXML", artist, false, true), u"ixml-after.wav"_s},
        {aiffNothing, u"anno-after.aiff"_s},
        {caf + cafTags, u"info-after.caf"_s},
        {cafNothing, u"info-after-nothing.caf"_s},
        {silent("info.caf", byArtist), u"info.caf"_s},
        // Streams of no frame, and a tag with no stream behind it: nothing opens them to take their tags out.
        {emptyOgg, u"empty.ogg"_s},
        {silent("empty.opus", byArtist), u"empty.opus"_s},
        {emptyFlac, u"empty.flac"_s},
        {onlyTag, u"tag.mp3"_s},
        {onlyTag, u"tag.aac"_s},
        {unsniffed, u"book.m4a"_s},
        // The same without their names: their bytes tell what they are.
        {info, u"x.bin"_s},
        {emptyOgg, u"x.bin"_s},
        {emptyFlac, u"x.bin"_s},
        {onlyTag, u"x.bin"_s},
    };
    // Nothing came out to carry away from its tags: such a file is refused, never sent as it was.
    for (const auto& [bytes, name] : tagged) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(bytes.contains(artist)) << "the fixture holds no tag";
        const fs::path file = folder / name.toStdString();
        test::writeFile(file, bytes);
        const auto made = outcome(file, name);
        if (const auto* sent = std::get_if<SanitizedFile>(&made)) {
            EXPECT_FALSE(test::readFile(sent->url).contains(artist)) << "the tag left with it";
            ADD_FAILURE() << "sent, by route " << int(sent->route);
        } else {
            EXPECT_EQ(std::get<MediaSanitizerError::Reason>(made), MediaSanitizerError::Reason::exportFailed);
        }
    }
    // One that holds nothing but how its sound is coded has nothing to lose: it travels as it is.
    for (const auto& [bytes, name] :
         {std::pair{wav, u"plain.wav"_s}, std::pair{aiff, u"plain.aiff"_s}, std::pair{caf, u"plain.caf"_s}}) {
        SCOPED_TRACE(name.toStdString());
        const fs::path file = folder / name.toStdString();
        const auto made = outcome(file, name);
        ASSERT_TRUE(std::holds_alternative<SanitizedFile>(made));
        EXPECT_EQ(std::get<SanitizedFile>(made).route, SanitizeRoute::untouched);
        EXPECT_EQ(test::readFile(std::get<SanitizedFile>(made).url), bytes);
    }
    // A recording cut short, whose writer never went back to fill its size in: its sound runs to the end.
    const fs::path whole = ffmpeg(folder / "whole.wav", {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine"_s, u"-t"_s, u"1"_s});
    QByteArray unfinished = test::readFile(whole);
    unfinished.replace(unfinished.indexOf("data") + 4, 4, le32(0));
    test::writeFile(folder / "cut.wav", unfinished);
    const auto cut = outcome(folder / "cut.wav", u"cut.wav"_s);
    ASSERT_TRUE(std::holds_alternative<SanitizedFile>(cut));
    EXPECT_EQ(std::get<SanitizedFile>(cut).route, SanitizeRoute::passthrough);
    EXPECT_EQ(soundPackets(std::get<SanitizedFile>(cut).url), soundPackets(whole));
    EXPECT_EQ(std::get<MediaSanitizerError::Reason>(outcome(empty, u"book.m4b"_s)),
              MediaSanitizerError::Reason::noVideoTrack);
}

namespace {

struct Chunk {
    QByteArray type;
    QByteArray data;
};

/// The chunks of a RIFF list from `at` on: four bytes of type, a little-endian size, the data and its padding.
std::vector<Chunk> riffChunks(const QByteArray& bytes, qsizetype at)
{
    std::vector<Chunk> found;
    while (at + 8 <= bytes.size()) {
        const auto size = qsizetype(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
        found.push_back({bytes.mid(at, 4), bytes.mid(at + 8, size)});
        at += 8 + size + (size & 1);
    }
    return found;
}

QByteArray riffChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(data.size()), size.data());
    return type + size + data + QByteArray(data.size() & 1, '\0');
}

/// The WebP with `chunk` added at its end, and inside its first frame when it has frames.
QByteArray withChunk(const QByteArray& webp, const QByteArray& chunk)
{
    QByteArray file = webp.left(12);
    bool first = true;
    for (const Chunk& each : riffChunks(webp, 12)) {
        if (each.type == "ANMF" && std::exchange(first, false))
            file += riffChunk(each.type, each.data + chunk);
        else
            file += riffChunk(each.type, each.data);
    }
    file += chunk;
    qToLittleEndian(quint32(file.size() - 8), file.data() + 4);
    return file;
}

} // namespace

TEST(AwkwardFiles, AWebPCopiedWithoutItsMetadataKeepsOnlyWhatDrawsItAndItsColour)
{
    const fs::path folder = test::freshFolder("source");
    const QByteArray marker = "a maker's own words";
    // A still with alpha and, where the system's colour tools ship one, a colour profile; an animation.
    const QString profile = u"/usr/share/color/icc/ghostscript/srgb.icc"_s;
    const bool profiled = fs::exists(profile.toStdString());
    const fs::path still =
        test::image(QStringList{u"-size"_s, u"40x30"_s, u"gradient:red-blue"_s, u"-alpha"_s, u"set"_s, u"-channel"_s,
                                u"A"_s, u"-evaluate"_s, u"set"_s, u"60%"_s, u"-define"_s, u"webp:lossless=true"_s}
                        + (profiled ? QStringList{u"-profile"_s, profile} : QStringList{}),
                    u"still.webp"_s);
    const fs::path animated = ffmpeg(
        folder / "animated.webp", {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=32x24:rate=5"_s, u"-frames:v"_s, u"3"_s,
                                   u"-c:v"_s, u"libwebp_anim"_s, u"-lossless"_s, u"1"_s, u"-loop"_s, u"0"_s});
    const QByteArray exif = ExifTags::minimal(6, {});
    for (const fs::path& made : {still, animated}) {
        SCOPED_TRACE(made.filename().string());
        exiftool(made, cameraTags);
        const fs::path source = folder / ("marked-" + made.filename().string());
        test::writeFile(source, withChunk(test::readFile(made), riffChunk("MRKR", marker)));
        const QByteArray before = test::readFile(source);
        ASSERT_EQ(before.count(marker), made == animated ? 2 : 1);
        ASSERT_TRUE(before.contains("EXIF") && before.contains("XMP "));
        const auto image = ImageSource::open(source);
        ASSERT_TRUE(image);
        const fs::path out = folder / "copy.webp";
        ASSERT_TRUE(ImageCodecs::copyWithoutMetadata(*image, exif, out));

        const QByteArray after = test::readFile(out);
        EXPECT_FALSE(after.contains(marker));
        for (const QByteArray& what : told)
            EXPECT_FALSE(after.contains(what)) << what.toStdString() << " is still there";
        const auto chunks = riffChunks(after, 12);
        const auto has = [&](const char* type) {
            return std::ranges::any_of(chunks, [&](const Chunk& chunk) { return chunk.type == type; });
        };
        for (const Chunk& chunk : chunks) {
            EXPECT_TRUE(
                QByteArrayList({"VP8X", "VP8 ", "VP8L", "ALPH", "ANIM", "ANMF", "ICCP", "EXIF"}).contains(chunk.type))
                << chunk.type.toStdString();
            if (chunk.type == "ANMF")
                for (const Chunk& inner : riffChunks(chunk.data, 16))
                    EXPECT_TRUE(QByteArrayList({"ALPH", "VP8 ", "VP8L"}).contains(inner.type))
                        << inner.type.toStdString();
        }
        ASSERT_FALSE(chunks.empty());
        ASSERT_EQ(chunks.front().type, "VP8X");
        // The canvas says what the file holds: a colour profile, Exif, no XMP, an animation; alpha as it was.
        // The given Exif is the only metadata.
        const auto flags = uint8_t(chunks.front().data[0]);
        const auto flagsBefore = uint8_t(riffChunks(before, 12).front().data[0]);
        EXPECT_EQ(bool(flags & 0x20), has("ICCP"));
        EXPECT_EQ(bool(flags & 0x08), has("EXIF"));
        EXPECT_TRUE(has("EXIF"));
        EXPECT_FALSE(flags & 0x04);
        EXPECT_EQ(bool(flags & 0x02), has("ANIM"));
        EXPECT_EQ(flags & 0x10, flagsBefore & 0x10);
        EXPECT_EQ(has("ICCP"), made == still && profiled);
        EXPECT_EQ(has("ANIM"), made == animated);
        EXPECT_EQ(test::pixels(out), test::pixels(source));
        EXPECT_EQ(ImageSource::open(out)->images.size(), image->images.size());
        fs::remove(out);
    }
}

TEST(AwkwardFiles, AnAnimatedPNGCopiedWithoutItsMetadataKeepsEveryFrameAndThePicturesOwnProperties)
{
    const fs::path folder = test::freshFolder("source");
    const fs::path made =
        ffmpeg(folder / "made.png", {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=32x24:rate=5"_s, u"-vf"_s,
                                     u"setsar=3/2"_s, u"-frames:v"_s, u"3"_s, u"-plays"_s, u"0"_s, u"-f"_s, u"apng"_s});
    const QByteArray animation = test::readFile(made);
    const auto chunk = [](const char* type, const QByteArray& data) { return CleanPNG::chunkBytes(type, view(data)); };
    // After the header: the picture's coding and light, then a text and an Exif chunk the byte-level cleaner
    // cannot read, so that only the copy can clean the file.
    const QByteArray properties = chunk("cICP", QByteArray("\x01\x0D\x00\x01", 4))
                                  + chunk("mDCV", QByteArray(24, '\x11')) + chunk("cLLI", QByteArray(8, '\x22'));
    const QByteArray source = animation.left(33) + properties + chunk("tEXt", QByteArray("Author\0Jan Kowalski", 19))
                              + chunk("eXIf", "no TIFF here") + animation.mid(33);
    const fs::path file = folder / "anim.png";
    test::writeFile(file, source);
    ASSERT_THROW((void)CleanPNG::clean(view(source)), CleanError);
    const QString frames = QString::fromUtf8(
        test::tool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-count_frames"_s, u"-select_streams"_s, u"v:0"_s,
                                  u"-show_entries"_s, u"stream=nb_read_frames"_s, u"-of"_s, u"csv=p=0"_s, text(file)})
            .trimmed());
    ASSERT_EQ(frames, u"3"_s);
    const auto opened = ImageSource::open(file);
    ASSERT_TRUE(opened);
    EXPECT_EQ(QString::number(opened->images.size()), frames);

    const auto done = outcome(file, u"anim.png"_s);
    ASSERT_TRUE(std::holds_alternative<SanitizedFile>(done));
    const SanitizedFile& copy = std::get<SanitizedFile>(done);
    EXPECT_EQ(copy.route, SanitizeRoute::imageIO);
    const QByteArray after = test::readFile(copy.url);
    EXPECT_FALSE(after.contains("Kowalski"));
    // The animation's chunks in their order and with their sequence numbers, and the picture's own.
    const auto carried = [](const QByteArray& png, const QByteArrayList& types) {
        QByteArrayList kept;
        for (const auto& each : CleanPNG::chunks(view(png)))
            if (types.contains(each.type.toLatin1()))
                kept << each.type.toLatin1() + ':' + png.mid(each.start + 8, each.length).toHex();
        return kept;
    };
    EXPECT_EQ(carried(after, {"acTL", "fcTL", "fdAT"}), carried(source, {"acTL", "fcTL", "fdAT"}));
    const QByteArrayList own = {"cICP", "mDCV", "cLLI", "pHYs"};
    auto ownAfter = carried(after, own), ownBefore = carried(source, own);
    std::ranges::sort(ownAfter);
    std::ranges::sort(ownBefore);
    EXPECT_EQ(ownAfter, ownBefore);
    EXPECT_EQ(ownBefore.size(), own.size());
    EXPECT_EQ(test::decodedFrames(copy.url), test::decodedFrames(file));
}
