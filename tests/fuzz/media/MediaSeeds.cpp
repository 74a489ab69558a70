/*
 * Builds small media files byte by byte and pairs them with the cleaners that are to read them. A
 * cleaner's name ties it together: cleaners() maps it to a call, seeds() gives well-formed inputs
 * for it and knownBad() the inputs that are costly or hard to read. The two sets in
 * routeSeedSets() have seeds but no cleaner of their own. Low-level helpers write boxes, chunks,
 * segments and TIFF directories, and the format builders put them together by a variant number.
 * Offsets are computed from the sizes of the parts, so a changed part must keep its place in those
 * sums.
 */
#include "tests/fuzz/media/MediaSeeds.h"

#include "kit/media/CleanAudio.h"
#include "kit/media/CleanError.h"
#include "kit/media/CleanGIF.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanJPEG.h"
#include "kit/media/CleanMovie.h"
#include "kit/media/CleanPNG.h"
#include "kit/media/CleanWebP.h"
#include "kit/media/ExifMinimal.h"
#include "kit/media/XMPFilter.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace plivok::fuzz {

QByteArray be32(quint32 v)
{
    QByteArray b;
    Bytes::appendU32BE(v, b);
    return b;
}

QByteArray be16(quint16 v)
{
    QByteArray b;
    Bytes::appendU16BE(v, b);
    return b;
}

// The size counts its own four bytes and the type's four, so an empty payload gives 8. The type is
// copied by length, not up to a NUL, because the movie's key boxes have types such as 00 00 00 01.
QByteArray box(const char* type, const QByteArray& payload)
{
    return be32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

// One version byte and three zero flag bytes stand before the payload, which makes the header 12
// bytes long. The layout sums in the HEIF builders count on that figure.
QByteArray fullBox(const char* type, const QByteArray& payload, char version)
{
    return box(type, QByteArray(1, version) + QByteArray(3, '\0') + payload);
}

namespace {

/// Written files of each format: the whole of what a camera or tagger writes, and forms with less or more.
constexpr int variants = 5;

// A TIFF in either byte order: orientation, make, a GPS pointer and an Exif directory with a date and a
// maker note.
QByteArray tiff(bool big = true)
{
    // The offsets below are written by hand and hold only for this layout: 8 bytes of header, then
    // 2 + 4 × 12 + 4 for the first directory, which ends at 62. The Exif directory takes 2 + 2 ×
    // 12 + 4 = 30 more, so the date lies at 92 and, being 20 bytes long, puts the maker note at
    // 112. Adding an entry moves them all.
    QByteArray t = big ? QByteArray("MM\0*\0\0\0\x08", 8) : QByteArray("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](quint16 v) { Bytes::appendU16(v, t, big); };
    const auto u32 = [&](quint32 v) { Bytes::appendU32(v, t, big); };
    const auto entry = [&](quint16 tag, quint16 type, quint32 count) {
        u16(tag);
        u16(type);
        u32(count);
    };
    u16(4);
    // A 16-bit value sits at the front of the four-byte value field in both byte orders, so the 6
    // is written first and the zero fills the rest.
    entry(274, 3, 1);
    u16(6);
    u16(0);
    entry(271, 2, 4);
    t += QByteArray("Can\0", 4);
    entry(34665, 4, 1);
    u32(62);
    // The GPS pointer gives the same 62 as the Exif pointer, so both lead to one directory and no
    // separate GPS directory is written.
    entry(34853, 4, 1);
    u32(62);
    u32(0);
    // Exif directory at 62.
    u16(2);
    entry(36867, 2, 20);
    u32(92);
    entry(37500, 7, 32);
    u32(112);
    u32(0);
    t += QByteArray("2024:05:06 07:08:09\0", 20);
    // The note names its own byte order with MM, so its fields are big-endian even in a
    // little-endian TIFF. Its 14 + 18 bytes must add up to the 32 that the entry declares.
    t += QByteArray("Apple iOS\0\0\1MM", 14) + be16(1) + be16(33) + be16(3) + be32(1) + be16(7) + be16(0) + be32(0);
    return t;
}

const QByteArray xmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
    "hdrgm:Version=\"1.0\" xmp:CreatorTool=\"Camera\"><xmp:Label>x</xmp:Label></rdf:Description>"
    "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

// A packet as editors write it, with room to grow: real photos carry kilobytes of such padding.
QByteArray paddedXmp(qsizetype padding)
{
    // Works on a copy and puts the blanks before the closing processing instruction, so the packet
    // still ends with its own trailer.
    auto packet = xmp;
    packet.insert(packet.indexOf("<?xpacket end"), QByteArray(padding, ' '));
    return packet;
}

// The length counts its own two bytes but not the marker's two, so a payload can be at most 65,533
// bytes; a longer one would wrap in the 16-bit cast. The 20,000 blanks of the padded packet fit
// well within that.
QByteArray segment(char marker, const QByteArray& payload)
{
    return QByteArray("\xFF", 1) + marker + be16(quint16(payload.size() + 2)) + payload;
}

// Variant 0 is the plain case; 1 drops the JFIF segment and turns the Exif data little-endian; 2
// drops the XMP and adds tables and restart markers; 3 pads the XMP; 4 adds a colour profile and
// two more application segments.
QByteArray jpeg(int variant = 0)
{
    const QByteArray exif = segment('\xE1', QByteArray("Exif\0\0", 6) + tiff(variant != 1));
    const QByteArray xmpSegment =
        segment('\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + (variant == 3 ? paddedXmp(20000) : xmp));
    const QByteArray tables = segment('\xDB', QByteArray(1, '\0') + QByteArray(64, '\x10'))
                              + segment('\xC0', QByteArray("\x08\0\x10\0\x10\x01\x01\x11\0", 9))
                              + segment('\xC4', QByteArray(1, '\0') + QByteArray(16, '\0') + QByteArray(1, '\0'));
    QByteArray file("\xFF\xD8", 2);
    if (variant != 1)
        file += segment('\xE0', QByteArray("JFIF\0\1\2\0\0\1\0\1\0\0", 14));
    file += exif;
    if (variant != 2)
        file += xmpSegment;
    if (variant == 4)
        file += segment('\xE2', QByteArray("ICC_PROFILE\0\1\1", 14) + QByteArray(128, '\x33'))
                + segment('\xED', QByteArray("Photoshop 3.0\0", 14) + "8BIM\x04\x04" + QByteArray(8, '\0'))
                + segment('\xEE', QByteArray("Adobe\0\x64\0\0\0\0\1", 12));
    file += segment('\xFE', "comment");
    if (variant == 2)
        file += tables + segment('\xDD', be16(1));
    // FF 00 is a stuffed data byte and FF D0 a restart marker, so a reader looking for the end of
    // the scan must step over both.
    file += segment('\xDA', QByteArray("\1\1\0\0\x3F\0", 6)) + QByteArray("\x12\xFF\x00\x34\xFF\xD0\x56", 7);
    // The frame is 16 by 16 with one component, hence four blocks. A restart interval of 1 puts a
    // marker between each two of them: D0 from the line above, then D1 and D2 here.
    if (variant == 2)
        file += QByteArray("\x78\xFF\xD1\x9A\xFF\xD2\x11", 7);
    return file + QByteArray("\xFF\xD9", 2);
}

// Variant 1 leaves out the text and Exif chunks, 2 has a little-endian Exif chunk and more kinds
// of metadata, 3 pads the XMP and 4 adds colour chunks and a second data chunk.
QByteArray png(int variant = 0)
{
    const auto chunk = [](const char* type, const QByteArray& data) { return CleanPNG::chunkBytes(type, view(data)); };
    QByteArray file = "\x89PNG\r\n\x1A\n" + chunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13));
    if (variant != 1)
        file += chunk("tEXt", QByteArray("Author\0Ala", 10)) + chunk("eXIf", tiff(variant != 2));
    if (variant == 2)
        file += chunk("zTXt", QByteArray("Comment\0\0x\x9c", 11))
                + chunk("tIME", QByteArray("\x07\xE8\5\6\7\x08\x09", 7))
                + chunk("pHYs", QByteArray("\0\0\x0B\x13\0\0\x0B\x13\1", 9));
    // The colour chunks have to come before the first IDAT, as PNG asks, so this step can't move
    // below the image data.
    if (variant == 4)
        file += chunk("iCCP", QByteArray("icc\0\0x\x9c", 7)) + chunk("gAMA", be32(45455));
    file += chunk("iDOT", QByteArray(28, '\0'))
            + chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + (variant == 3 ? paddedXmp(20000) : xmp));
    file += chunk("IDAT", QByteArray("x\x9c", 2));
    // Consecutive IDAT chunks carry one compressed stream, so these bytes continue the one begun
    // above. A copy has to keep both chunks, in this order and next to each other.
    if (variant == 4)
        file += chunk("IDAT", QByteArray("\x63\x60", 2));
    return file + chunk("IEND", {});
}

// Variant 1 is the simple form without an extended header; the others are extended files. Of
// those, 2 has no Exif chunk, 3 pads the XMP, and 4 has little-endian Exif data and a colour
// profile.
QByteArray webp(int variant = 0)
{
    const auto chunk = [](const char* type, const QByteArray& data) { return CleanWebP::chunkBytes(type, view(data)); };
    QByteArray body = "WEBP";
    if (variant == 1) {
        body += chunk("VP8L", QByteArray(7, '\x2F')); // a simple file: no extended header, nothing to clean
    } else {
        // The flags byte 0x0C joins 0x08 for Exif and 0x04 for XMP. The canvas size is stored less
        // one, so its zeros mean 1 by 1.
        body += chunk("VP8X", QByteArray("\x0C\0\0\0\0\0\0\0\0\0", 10)) + chunk("VP8L", QByteArray(7, '\x2F'));
        if (variant != 2)
            body += chunk("EXIF", QByteArray("Exif\0\0", 6) + tiff(variant != 4));
        body += chunk("XMP ", variant == 3 ? paddedXmp(20000) : xmp) + chunk("ZZZZ", "odd");
        if (variant == 4)
            body += chunk("ICCP", QByteArray(64, '\x21'));
    }
    QByteArray header("RIFF");
    // The RIFF size starts counting after itself, so it covers the WEBP mark and the chunks but
    // not the first eight bytes of the file.
    Bytes::appendU32LE(quint32(body.size()), header);
    return header + body;
}

// Variant 1 has no short comment, 2 no XMP extension, 3 a long comment and 4 three frames with a
// plain text extension among them. The 0x80 in the header announces a colour table of two entries,
// which are the six zero bytes after it.
QByteArray gif(int variant = 0)
{
    const QByteArray frame =
        QByteArray("\x21\xF9\x04\0\x0A\0\0\0", 8) + QByteArray("\x2C\0\0\0\0\1\0\1\0\0\x02\x02\x44\x01\0", 15);
    QByteArray file = QByteArray("GIF89a\1\0\1\0\x80\0\0", 13) + QByteArray(6, '\0')
                      + QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
    // The literal is split after \x03 because a, b and c are hex digits: written in one piece they
    // would become part of the escape.
    if (variant != 1)
        file += QByteArray("\x21\xFE\x03"
                           "abc\0",
                           7);
    if (variant == 3) {
        // A long comment in full sub-blocks, as a tagger leaves it.
        file += QByteArray("\x21\xFE", 2);
        // Each round writes a length byte of 255 and as many letters, the most one sub-block can
        // hold. A hundred rounds give 25,600 bytes, and the zero after the loop ends the comment.
        for (int i = 0; i < 100; ++i)
            file += '\xFF' + QByteArray(255, 'k');
        file += QByteArray(1, '\0');
    }
    if (variant != 2)
        file += QByteArray("\x21\xFF\x0BXMP DataXMP\x02<x\0", 18);
    file += frame;
    // The text extension spells out 18 bytes; the nineteenth is the literal's own closing NUL,
    // which serves as the empty sub-block that ends the extension.
    if (variant == 4)
        file += frame + QByteArray("\x21\x01\x0C\0\0\0\0\1\0\1\0\1\1\0\0\x02\x61\0", 19) + frame;
    return file + "\x3B";
}

// Writes ftyp, meta, uuid and mdat in that order, with the Exif and XMP items back to back in
// mdat. Variant 1 is branded AVIF, 2 has little-endian Exif data, 3 pads the XMP and 4 enlarges
// the uuid box.
QByteArray heif(int variant = 0)
{
    const auto ftyp =
        box("ftyp", variant == 1 ? QByteArray("avif\0\0\0\0mif1avif", 16) : QByteArray("heic\0\0\0\0mif1heic", 16));
    // An Exif item begins with a four-byte offset to its TIFF header; zero means that the header
    // follows at once.
    const auto exifItem = be32(0) + tiff(variant != 2);
    // Hides the shared packet of the same name, so that the lengths in iloc and the bytes in mdat
    // both come from the variant's packet.
    const QByteArray xmp = variant == 3 ? paddedXmp(20000) : fuzz::xmp;
    const auto infe = [](quint16 id, const char* type, const QByteArray& extra) {
        return fullBox("infe", be16(id) + be16(0) + QByteArray(type, 4) + QByteArray("\0", 1) + extra, 2);
    };
    const auto iinf =
        fullBox("iinf", be16(2) + infe(1, "Exif", {}) + infe(2, "mime", QByteArray("application/rdf+xml\0", 20)));
    // iloc v1: offset and length 4 bytes, no base or index; offsets are filled in once the layout is known.
    const auto iloc = [&](quint32 exifAt, quint32 xmpAt) {
        return fullBox("iloc",
                       QByteArray("\x44\x00", 2) + be16(2) + be16(1) + be16(0) + be16(0) + be16(1) + be32(exifAt)
                           + be32(quint32(exifItem.size())) + be16(2) + be16(0) + be16(0) + be16(1) + be32(xmpAt)
                           + be32(quint32(xmp.size())),
                       1);
    };
    const auto hdlr = fullBox("hdlr", be32(0) + "pict" + QByteArray(13, '\0'));
    // The location box is as long with zero offsets as with real ones, so it can be measured
    // before the offsets are known. The 8 + 4 is the full box header of meta.
    const auto metaLength = 8 + 4 + hdlr.size() + iinf.size() + iloc(0, 0).size();
    const auto uuid = box("uuid", QByteArray(16, 'u') + (variant == 4 ? QByteArray(3000, 's') : "secret"));
    // For variant 0 this is 24 + 169 + 30 + 8 = 231, the last 8 being the header of mdat. The Exif
    // item takes 148 bytes, so the XMP starts at 379. A box put in before mdat must be added to
    // this sum.
    const quint32 data = quint32(ftyp.size() + metaLength + uuid.size() + 8);
    const auto meta = fullBox("meta", hdlr + iinf + iloc(data, data + quint32(exifItem.size())));
    return ftyp + meta + uuid + box("mdat", exifItem + xmp);
}

// The media data comes before moov, so its offset depends on ftyp alone and the metadata can vary
// in size without moving it. Variant 1 has an MP4 brand, 2 more user data, 3 a large free box and
// 4 no user data at all.
QByteArray movie(int variant = 0)
{
    const auto ftyp =
        box("ftyp", variant == 1 ? QByteArray("mp42\0\0\0\0mp42isom", 16) : QByteArray("qt  \0\0\0\0qt  ", 12));
    // Two location samples of 18 characters each; the sample sizes below must match this text.
    const auto mdat = box("mdat", "+52.2297+021.0122/+52.2298+021.0123/");
    const auto keyd = box("\0\0\0\1", box("keyd", "mdtacom.apple.quicktime.location.ISO6709"));
    const auto entry = box("mebx", QByteArray(6, '\0') + be16(1) + box("keys", keyd));
    // A fixed size of 0 in stsz means that a size follows for each of the two samples. stsc puts
    // both in one chunk, and stco says where it starts: past ftyp and the header of mdat, at 28
    // for the QuickTime brand and 32 for MP4.
    const auto stbl =
        box("stbl", fullBox("stsd", be32(1) + entry) + fullBox("stsz", be32(0) + be32(2) + be32(18) + be32(18))
                        + fullBox("stsc", be32(1) + be32(1) + be32(2) + be32(1))
                        + fullBox("stco", be32(1) + be32(quint32(ftyp.size() + 8))));
    const auto trak =
        box("trak", box("mdia", fullBox("hdlr", be32(0) + "meta" + QByteArray(13, '\0')) + box("minf", stbl)));
    const auto keys =
        fullBox("keys", be32(2) + be32(40) + "mdtacom.apple.quicktime.creationdate" + be32(20) + "mdtacom.apple.make");
    // The type of each entry is not a name but the number of its key in the keys box, counted from
    // 1.
    const auto ilst = box("ilst", box("\0\0\0\1", box("data", be32(1) + be32(0) + "2024"))
                                      + box("\0\0\0\2", box("data", be32(1) + be32(0) + "Maker")));
    // Here meta is a plain box without version and flags, unlike the full box in the HEIF files,
    // so its children start 8 bytes in, not 12.
    const auto meta = box("meta", fullBox("hdlr", be32(0) + "mdta" + QByteArray(13, '\0')) + keys + ilst
                                      + box("free", QByteArray(4, '\0')));
    QByteArray udta = box("\xA9xyz", "+52+021/");
    if (variant == 2)
        udta += box("\xA9nam", "Wakacje") + box("\xA9mak", "Aparat");
    if (variant == 3)
        udta += box("free", QByteArray(20000, '\0'));
    return ftyp + mdat + box("moov", trak + meta + (variant == 4 ? QByteArray{} : box("udta", udta)));
}

// The stream information block comes first, as FLAC requires. Variant 1 has no comment block, 2 no
// picture, 3 a long comment with real fields and 4 an application block.
QByteArray flac(int variant = 0)
{
    const auto block = [](char header, const QByteArray& body) {
        // The length takes 24 bits: the top byte first, then the low 16, which the cast cuts out.
        // Variant 3's comment of 14 + 4 + 9,006 + 4 + 10 = 9,038 bytes gives 00 23 4E.
        QByteArray b(1, header);
        b += char(body.size() >> 16);
        b += be16(quint16(body.size()));
        return b + body;
    };
    QByteArray comment = "vendor and comments";
    if (variant == 3) {
        // Lengths and the field count inside a comment block are little-endian, although the
        // block's own length is big-endian.
        comment = QByteArray("\x06\0\0\0vendor\2\0\0\0", 14);
        for (const QByteArray& field : {QByteArray("TITLE=") + QByteArray(9000, 't'), QByteArray("ARTIST=Ala")}) {
            Bytes::appendU32LE(quint32(field.size()), comment);
            comment += field;
        }
    }
    QByteArray file = "fLaC" + block(0, QByteArray(34, '\x11'));
    if (variant != 1)
        file += block(4, comment);
    file += block(3, QByteArray(18, '\x22'));
    if (variant == 4)
        file += block(2, "appl" + QByteArray(12, '\x44'));
    if (variant != 2)
        file += block(6, "picture");
    // The top bit of a block's header marks the last block, so 0x81 is the last one, of type 1,
    // padding. Audio frames start right behind it.
    return file + block('\x81', QByteArray(4, '\0'))
           + QByteArray("\xFF\xF8\x59\x18\x00\x6B audio frames", 19); // a frame header and its CRC-8
}

// Variant 0 carries all three kinds of tag: ID3v2 in front, then APE and ID3v1 behind the sound.
// Variant 1 has only ID3v1, 2 only APE, 3 only a long ID3v2 tag and 4 none.
QByteArray mp3(int variant = 0)
{
    QByteArray ape("APETAGEX");
    Bytes::appendU32LE(2000, ape);
    // The size in an APE footer covers the items and the footer itself: 5 bytes for the text put
    // before it and 32 for the footer.
    Bytes::appendU32LE(32 + 5, ape);
    Bytes::appendU32LE(1, ape);
    Bytes::appendU32LE(0, ape);
    ape += QByteArray(8, '\0');
    const QByteArray frames = "\xFF\xFB" + QByteArray(200, 'a');
    const QByteArray v1 = "TAG" + QByteArray(125, 'v');
    if (variant == 1)
        return frames + v1;
    if (variant == 2)
        return frames + "items" + ape;
    // The last three size bytes give 1 × 16,384 + 28 × 128 + 32 = 20,000, which doesn't count the
    // ten-byte header.
    if (variant == 3) // a long tag, its size in 7-bit bytes: 20,000
        return QByteArray("ID3\4\0\0\0\1\x1C\x20", 10) + QByteArray(20000, 't') + frames;
    if (variant == 4)
        return frames + frames + frames;
    // ID3v1 is found as the last 128 bytes of a file, so it must come last. The APE footer then
    // ends where that tag starts and shows only once the tag is taken into account.
    return QByteArray("ID3\3\0\0\0\0\0\x0A", 10) + QByteArray(10, 't') + frames + "items" + ape + v1;
}

/// One field of a TIFF directory: its value as the file holds it, in the file's byte order.
struct Field {
    quint16 tag;
    quint16 type;
    // Counts values of the type, not bytes: a resolution of 72/1 is one value, though it takes
    // eight bytes.
    quint32 count;
    QByteArray value;
};

/// One picture of a TIFF file: its fields but those of where its one strip (or tile) lies, its coded
/// bytes, and the directories of its Exif and GPS tags.
struct Page {
    std::vector<Field> fields;
    QByteArray coded;
    bool tiled = false;
    std::vector<Field> exif;
    std::vector<Field> gps;
};

// Coded pictures come first, then for each page its Exif and GPS directories and last its own. A
// directory is written only after what it points to, so each pointer is known by then. For variant
// 0 of tiffPicture the 64 coded bytes lie at 8, the Exif directory at 72, the GPS one at 130 and
// the page's own at 196, which is what the header's link ends up holding.
QByteArray tiffFile(bool big, const std::vector<Page>& pages)
{
    QByteArray out = big ? QByteArray("MM\0*\0\0\0\0", 8) : QByteArray("II*\0\0\0\0\0", 8);
    const auto u32 = [big](quint32 v) {
        QByteArray b;
        Bytes::appendU32(v, b, big);
        return b;
    };
    std::vector<quint32> coded;
    for (const Page& page : pages) {
        coded.push_back(quint32(out.size()));
        out += page.coded;
        // Here and after each value a zero evens out odd lengths. Directories have an even size
        // too, so all offsets stay even, as TIFF asks.
        if (out.size() % 2)
            out += '\0';
    }
    // Writes a directory at the end; gives where it starts and where its link to the next one lies.
    const auto directory = [&](std::vector<Field> fields) {
        // TIFF wants the entries in ascending order of tag. Callers may list them in any order,
        // since this sorts the lambda's own copy.
        std::ranges::sort(fields, {}, &Field::tag);
        const auto start = quint32(out.size());
        // Values that don't fit in an entry go right after the directory: 2 bytes of count, 12 for
        // each field and 4 of link. With two fields at 72 that is 102.
        const auto external = start + 2 + 12 * quint32(fields.size()) + 4;
        QByteArray values;
        Bytes::appendU16(quint16(fields.size()), out, big);
        for (const Field& field : fields) {
            Bytes::appendU16(field.tag, out, big);
            Bytes::appendU16(field.type, out, big);
            out += u32(field.count);
            // Up to four bytes are held in the entry itself, at its front with zeros behind;
            // longer values leave only their offset here.
            if (field.value.size() <= 4) {
                out += field.value + QByteArray(4 - field.value.size(), '\0');
            } else {
                out += u32(external + quint32(values.size()));
                values += field.value;
                if (values.size() % 2)
                    values += '\0';
            }
        }
        const auto link = out.size();
        out += u32(0) + values;
        return std::pair{start, link};
    };
    // Starts at the header's own link, at byte 4. Each round writes the page's start there and
    // moves on to that page's link, so the last one stays zero and ends the chain. Exif and GPS
    // directories are never linked in.
    qsizetype previous = 4;
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        auto fields = page.fields;
        if (!page.exif.empty())
            fields.push_back({34665, 4, 1, u32(directory(page.exif).first)});
        if (!page.gps.empty())
            fields.push_back({34853, 4, 1, u32(directory(page.gps).first)});
        fields.push_back({quint16(page.tiled ? 324 : 273), 4, 1, u32(coded[i])});
        fields.push_back({quint16(page.tiled ? 325 : 279), 4, 1, u32(quint32(page.coded.size()))});
        const auto [start, link] = directory(fields);
        out.replace(previous, 4, u32(start));
        previous = link;
    }
    return out;
}

/// Small TIFF pictures as scanners and cameras write them: grey and colour, in strips and in a tile, in
/// either byte order, of one page and of two, plain and run-length coded, with the camera's tags.
QByteArray tiffPicture(int variant = 0)
{
    // Variants 0, 2 and 4 are little-endian. Variant 1 is in colour, 2 in one tile, 3 has two
    // pages, and 4 is run-length coded and carries XMP.
    const bool big = variant == 1 || variant == 3;
    const auto u16 = [big](std::initializer_list<quint16> values) {
        QByteArray b;
        for (const auto v : values)
            Bytes::appendU16(v, b, big);
        return b;
    };
    const auto u32 = [big](std::initializer_list<quint32> values) {
        QByteArray b;
        for (const auto v : values)
            Bytes::appendU32(v, b, big);
        return b;
    };
    const auto text = [](const char* value) { return QByteArray(value, qsizetype(std::strlen(value) + 1)); };
    const auto ascii = [&](quint16 tag, const char* value) {
        return Field{tag, 2, quint32(std::strlen(value) + 1), text(value)};
    };
    const bool colour = variant == 1;
    // Tile sides have to be multiples of 16, so the tiled picture is larger than the others and
    // its one tile covers it whole.
    const quint16 side = variant == 2 ? 16 : 8;
    const auto picture = [&](bool packed) {
        Page page;
        page.tiled = variant == 2;
        page.fields = {
            {256, 3, 1, u16({side})},
            {257, 3, 1, u16({side})},
            {258, 3, quint32(colour ? 3 : 1), colour ? u16({8, 8, 8}) : u16({8})},
            {259, 3, 1, u16({quint16(packed ? 32773 : 1)})},
            {262, 3, 1, u16({quint16(colour ? 2 : 1)})},
            {274, 3, 1, u16({6})},
            {277, 3, 1, u16({quint16(colour ? 3 : 1)})},
            {282, 5, 1, u32({72, 1})},
            {283, 5, 1, u32({72, 1})},
            {296, 3, 1, u16({2})},
            ascii(271, "Kanonix"),
            ascii(272, "KX-100"),
            ascii(306, "2024:05:06 07:08:09"),
        };
        if (page.tiled)
            page.fields.insert(page.fields.end(), {{322, 3, 1, u16({16})}, {323, 3, 1, u16({16})}});
        else
            page.fields.push_back({278, 3, 1, u16({side})});
        // Used by the uncoded branch only; run-length rows take two bytes each, whatever the
        // width.
        const int samples = side * side * (colour ? 3 : 1);
        if (packed) {
            // Each row one run of its own value.
            for (int row = 0; row < side; ++row)
                page.coded += QByteArray(1, char(1 - side)) + char(row * 16);
        } else {
            // The cast keeps the low eight bits, so the values wrap round: sample 37 gives 259,
            // stored as 3.
            for (int i = 0; i < samples; ++i)
                page.coded += char(i * 7);
        }
        return page;
    };
    std::vector<Page> pages{picture(variant == 4)};
    Page& first = pages.front();
    first.exif = {ascii(36867, "2024:05:06 07:08:09"), ascii(42033, "SN-4711")};
    if (variant != 1)
        first.gps = {{0, 1, 4, QByteArray("\2\2\0\0", 4)},
                     {1, 2, 2, QByteArray("N\0", 2)},
                     {2, 5, 3, u32({52, 1, 13, 1, 4711, 100})}};
    if (variant == 3) {
        // Growing the vector may move its pages, so the reference to the first one must not be
        // used past this point in this variant. The branch below runs only for variant 4 and so
        // doesn't meet this.
        pages.push_back(picture(false));
        pages.back().fields.push_back(ascii(305, "Skaner 2.0"));
    }
    if (variant == 4)
        first.fields.push_back({700, 1, quint32(xmp.size()), xmp});
    return tiffFile(big, pages);
}

// The size leaves out the header and the padding: 13 bytes of data are declared as 13 but take 8 +
// 13 + 1 = 22. The padding byte keeps the next chunk at an even offset.
QByteArray chunk(const char* type, const QByteArray& data, bool bigEndian)
{
    QByteArray out(type, 4);
    Bytes::appendU32(quint32(data.size()), out, bigEndian);
    return out + data + (data.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

/// Sound files whose chunks the sanitizer walks itself (WAV, AIFF, CAF), tagged as recorders and taggers
/// tag them, with a sound declared empty and with nothing but sound; and FLAC and MP3 files, which its own
/// cleaners take.
QByteArray soundFile(int variant = 0)
{
    // 200 bytes make 100 frames of one 16-bit channel, the count that the AIFF header states.
    QByteArray samples;
    for (int i = 0; i < 200; ++i)
        samples += char((i * 37) % 256);
    const QByteArray artist = QByteArray("Ala Kowalska\0", 13);
    if (variant == 0 || variant == 1 || variant == 4) {
        QByteArray format;
        for (const quint16 v : {1, 1})
            Bytes::appendU16LE(v, format);
        Bytes::appendU32LE(8000, format);
        // Bytes a second: 8,000 frames of 2 bytes. The 2 after it is the size of a frame, so the
        // three must change together.
        Bytes::appendU32LE(16000, format);
        Bytes::appendU16LE(2, format);
        Bytes::appendU16LE(16, format);
        QByteArray body = "WAVE" + chunk("fmt ", format, false);
        if (variant == 0)
            body += chunk("LIST", "INFO" + chunk("IART", artist, false) + chunk("ICMT", "Nagrane w domu", false), false)
                    + chunk("data", samples, false);
        if (variant == 1)
            body += chunk("bext", artist + QByteArray(300, '\0'), false) + chunk("data", {}, false)
                    + chunk("iXML", "<BWFXML><NOTE>Ala Kowalska</NOTE></BWFXML>", false);
        if (variant == 4)
            body += chunk("data", samples, false);
        QByteArray file("RIFF");
        Bytes::appendU32LE(quint32(body.size()), file);
        return file + body;
    }
    if (variant == 2) {
        // One channel of 100 frames of 16 bits at 8,000 a second, the rate as an 80-bit float.
        const QByteArray common = be16(1) + be32(100) + be16(16) + QByteArray("\x40\x0B\xFA\0\0\0\0\0\0\0", 10);
        const QByteArray body = "AIFF" + chunk("COMM", common, true) + chunk("NAME", "Nagranie", true)
                                + chunk("AUTH", artist, true) + chunk("ANNO", "Nagrane w domu", true)
                                + chunk("SSND", QByteArray(8, '\0') + samples, true);
        return "FORM" + be32(quint32(body.size())) + body;
    }
    if (variant == 3) {
        // CAF sizes are 64 bits wide, here with a zero upper half, and chunks get no padding byte.
        const auto cafChunk = [](const char* type, const QByteArray& data) {
            return QByteArray(type, 4) + be32(0) + be32(quint32(data.size())) + data;
        };
        // 8,000 frames a second as a 64-bit float; linear samples of 16 bits, one channel.
        const QByteArray description =
            QByteArray("\x40\xBF\x40\0\0\0\0\0", 8) + "lpcm" + be32(2) + be32(2) + be32(1) + be32(1) + be32(16);
        return QByteArray("caff\0\1\0\0", 8) + cafChunk("desc", description)
               + cafChunk("info", be32(2) + QByteArray("artist\0Ala Kowalska\0title\0Nagranie\0", 35))
               + cafChunk("data", be32(0) + samples);
    }
    return variant == 5 ? flac(0) : mp3(0);
}

// Tells a finished run from a refusal. Only CleanError is caught: any other exception leaves the
// call, so that a fuzz target fails on it instead of taking it for a refusal.
template <class F>
std::function<bool(ByteView)> ignoringRefusals(F clean)
{
    return [clean](ByteView bytes) {
        try {
            clean(bytes);
            return true;
        } catch (const CleanError&) {
            return false; // a refusal is a fine answer to a stranger's file
        }
    };
}

} // namespace

// Built on the first call and kept, so callers may hold pointers to its entries. Two entries, flac
// and mp3, first test whether the input is of their format and count a foreign one as a success
// with nothing made. The xmp entry has no wrapper, so whatever it throws reaches the caller; its
// result is false when the packet was removed.
const std::vector<Cleaner>& cleaners()
{
    static const std::vector<Cleaner> all{
        {"jpeg", ignoringRefusals(CleanJPEG::clean)},
        {"png", ignoringRefusals(CleanPNG::clean)},
        {"webp", ignoringRefusals(CleanWebP::clean)},
        {"gif", ignoringRefusals(CleanGIF::clean)},
        {"heif", ignoringRefusals([](ByteView b) {
             // The answer is dropped on purpose of coverage: the check runs on each input, and the
             // cleaner runs whatever it says.
             CleanHEIF::looksLikeHEIF(b);
             return CleanHEIF::clean(b);
         })},
        {"movie", ignoringRefusals(CleanMovie::clean)},
        {"flac", ignoringRefusals([](ByteView b) {
             return CleanAudio::isFLAC(b) ? CleanAudio::cleanFLAC(b) : CleanOutput::Assembled{};
         })},
        {"mp3", ignoringRefusals([](ByteView b) {
             return CleanAudio::looksLikeMP3(b) ? CleanAudio::cleanMP3(b) : CleanOutput::Assembled{};
         })},
        {"exif", ignoringRefusals([](ByteView b) { return ExifMinimal::minimal(b); })},
        {"xmp",
         [](ByteView b) {
             XMPFilter::filterKeepingLength(b);
             return XMPFilter::filter(b).kind != XMPFilter::Outcome::Kind::removed;
         }},
    };
    return all;
}

const std::vector<std::string>& routeSeedSets()
{
    static const std::vector<std::string> sets{"tiff", "sound"};
    return sets;
}

// A hundred Exif entries share item 2, whose 32 extents each run from byte 0 to the media data,
// more than a megabyte. A reader that joined the extents anew for each entry would gather 3,200
// such pieces, over 3 GB, from a file of about 1 MB.
QByteArray hostileHeif()
{
    const auto ftyp = box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
    const auto hdlr = fullBox("hdlr", be32(0) + "pict" + QByteArray(13, '\0'));
    const auto pitm = fullBox("pitm", be16(1));
    constexpr int names = 100, extents = 32;
    const auto infe = [](quint16 id, const char* type) {
        return fullBox("infe", be16(id) + be16(0) + QByteArray(type, 4) + QByteArray(1, '\0'), 2);
    };
    QByteArray infes = infe(1, "hvc1");
    for (int i = 0; i < names; ++i)
        infes += infe(2, "Exif");
    const auto iinf = fullBox("iinf", be16(quint16(1 + names)) + infes);
    // The picture: a 64 by 48 coded image whose data is not a coded image.
    const auto ipco =
        box("ipco", box("hvcC", QByteArray(1, '\1') + QByteArray(22, '\0')) + fullBox("ispe", be32(64) + be32(48)));
    // Item 1 gets two properties by their place in ipco, counted from 1: 0x81 is the first, hvcC,
    // with the top bit marking it essential, and 0x02 the second, ispe.
    const auto iprp = box("iprp", ipco + fullBox("ipma", be32(1) + be16(1) + QByteArray("\x02\x81\x02", 3)));
    // iloc v0: offset and length 4 bytes, no base; every extent of the Exif item runs from the start of the
    // file to the media data.
    const auto iloc = [&](quint32 media) {
        QByteArray entries = be16(1) + be16(0) + be16(1) + be32(media) + be32(64) + be16(2) + be16(0) + be16(extents);
        for (int e = 0; e < extents; ++e)
            entries += be32(0) + be32(media);
        return fullBox("iloc", QByteArray("\x44\x00", 2) + be16(2) + entries);
    };
    const auto space = box("free", QByteArray(1'000'000, 'x'));
    // Measures the location box with a zero offset, as its length doesn't depend on it. The 12 is
    // the header of meta; the 8 added below is that of mdat.
    const auto before = ftyp.size() + 12 + hdlr.size() + pitm.size() + iloc(0).size() + iinf.size() + iprp.size();
    const auto media = quint32(before + space.size() + 8);
    QByteArray coded;
    for (int i = 0; i < 64; ++i)
        coded += char(i);
    return ftyp + fullBox("meta", hdlr + pitm + iloc(media) + iinf + iprp) + space + box("mdat", coded);
}

// One page of a single pixel for each directory, linked one after another by tiffFile. A page
// costs 2 padded coded bytes and a directory of 2 + 4 × 12 + 4 = 54, so 1,000 of them make a file
// of 56,008 bytes.
QByteArray longDirectoryChain(int directories)
{
    Page page;
    page.fields = {{256, 3, 1, QByteArray("\1\0", 2)}, {257, 3, 1, QByteArray("\1\0", 2)}};
    page.coded = QByteArray(1, '\x7F');
    return tiffFile(false, std::vector<Page>(size_t(directories), page));
}

// A name without seeds gives an empty list, not an error. The same call gives the same bytes, as
// nothing here is random.
std::vector<QByteArray> seeds(const std::string& cleaner)
{
    static const std::map<std::string, std::function<QByteArray(int)>> made{
        {"jpeg", jpeg}, {"png", png},     {"webp", webp}, {"gif", gif},
        {"heif", heif}, {"movie", movie}, {"flac", flac}, {"mp3", mp3},
    };
    std::vector<QByteArray> all;
    if (const auto builder = made.find(cleaner); builder != made.end()) {
        for (int variant = 0; variant < variants; ++variant)
            all.push_back(builder->second(variant));
    } else if (cleaner == "tiff") {
        for (int variant = 0; variant < variants; ++variant)
            all.push_back(tiffPicture(variant));
    } else if (cleaner == "sound") {
        // Seven rather than the shared five: variants 5 and 6 of soundFile are the FLAC and MP3
        // files.
        for (int variant = 0; variant < 7; ++variant)
            all.push_back(soundFile(variant));
    } else if (cleaner == "exif") {
        all = {tiff(true), tiff(false)};
        for (const bool big : {true, false}) {
            auto inJpeg = tiff(big);
            inJpeg.resize(inJpeg.size() + 3000, '\0'); // the room a camera leaves for its maker note
            all.push_back(inJpeg);
        }
        // A scanner's: one directory, one entry, nothing after it.
        all.push_back(QByteArray("II*\0\x08\0\0\0\1\0\x12\1\3\0\1\0\0\0\1\0\0\0\0\0\0\0", 26));
    } else if (cleaner == "xmp") {
        // Both texts end in a blank because they are put right before an existing attribute, which
        // they would otherwise run into.
        const QByteArray dc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" ";
        const QByteArray exif = "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:GPSLatitude=\"52,13.78N\" ";
        all = {
            xmp, paddedXmp(20000),
            QByteArray(xmp)
                .replace("hdrgm:Version", dc + "hdrgm:Version")
                .replace("</xmp:Label>", "</xmp:Label><dc:creator><rdf:Seq><rdf:li>Ala</rdf:li><rdf:li>Ola</rdf:li>"
                                         "</rdf:Seq></dc:creator>"),
            QByteArray(xmp).replace("hdrgm:Version", exif + "hdrgm:Version"),
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\">"
            "<hdrgm:Version>1.0</hdrgm:Version><hdrgm:GainMapMax>2.5</hdrgm:GainMapMax></rdf:Description>"
            "</rdf:RDF></x:xmpmeta>"};
    }
    return all;
}

// A cleaner without such cases gets an empty list. Most inputs here are small for the work they
// could cause, so their counts matter: lowering one may make a slow reader look fast.
std::vector<QByteArray> knownBad(const std::string& cleaner)
{
    if (cleaner == "mp3") {
        // An APE footer that claims a size of 0 once stripped nothing, forever.
        QByteArray footer("APETAGEX");
        Bytes::appendU32LE(2000, footer);
        Bytes::appendU32LE(0, footer);
        Bytes::appendU32LE(0, footer);
        Bytes::appendU32LE(0, footer);
        footer += QByteArray(8, '\0');
        // The second input is an ID3 header alone whose size bytes claim 268,435,455 bytes that
        // don't follow.
        return {"\xFF\xFB" + QByteArray(64, 'a') + footer, QByteArray("ID3\3\0\0\x7F\x7F\x7F\x7F", 10)};
    }
    if (cleaner == "heif") {
        // Extents of width 0 take no bytes, so a few bytes can claim 65,535 of them per item.
        auto file = heif();
        // Points at the version and flags, so +4 is the pair of field widths, +6 the item count
        // and +14 the first item's extent count, past its id, method and reference. These
        // distances hold for the version 1 box that heif() writes.
        const auto payload = file.indexOf("iloc") + 4;
        file.replace(payload + 4, 2, QByteArray("\x00\x00", 2));
        file.replace(payload + 14, 2, QByteArray("\xFF\xFF", 2));
        // Each of a maker's boxes was once weighed against each extent of every item: 60,000 boxes, none
        // of which holds one of 65,535 extents.
        const auto ftyp = box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
        const auto iinf =
            fullBox("iinf", be16(1) + fullBox("infe", be16(1) + be16(0) + "hvc1" + QByteArray(1, '\0'), 2));
        const auto iloc = [](quint32 media) {
            QByteArray entry = be16(1) + be16(0) + be16(0xFFFF);
            for (int e = 0; e < 0xFFFF; ++e)
                entry += be32(media) + be32(1);
            return fullBox("iloc", QByteArray("\x44\x00", 2) + be16(1) + entry);
        };
        QByteArray makers;
        for (int i = 0; i < 60'000; ++i)
            makers += box("sefd", {});
        // The makers' boxes lie between meta and mdat, and every extent is the first byte of the
        // picture, so none falls inside them. Weighing each pair would take 60,000 × 65,535
        // comparisons, nearly four billion.
        const auto media = quint32(ftyp.size() + 12 + iinf.size() + iloc(0).size() + makers.size() + 8);
        const auto crowded = ftyp + fullBox("meta", iinf + iloc(media)) + makers + box("mdat", "picture");
        // Each of 20,000 Exif items was once looked for among all 20,000 location entries.
        QByteArray exifs, entries;
        constexpr int many = 20'000;
        for (int i = 0; i < many; ++i)
            exifs += fullBox("infe", be16(quint16(i + 1)) + be16(0) + "Exif" + QByteArray(1, '\0'), 2);
        const auto listed = fullBox("iinf", be16(quint16(many)) + exifs);
        // Four bytes of offset, a TIFF header and a directory of no entries. All 20,000 items
        // point at these same 18 bytes, so the file's size comes from its two lists.
        const QByteArray emptyExif("\0\0\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 18);
        const auto placed = [&](quint32 media) {
            QByteArray all;
            for (int i = 0; i < many; ++i)
                all += be16(quint16(i + 1)) + be16(0) + be16(1) + be32(media) + be32(quint32(emptyExif.size()));
            return fullBox("iloc", QByteArray("\x44\x00", 2) + be16(quint16(many)) + all);
        };
        const auto exifMedia = quint32(ftyp.size() + 12 + listed.size() + placed(0).size() + 8);
        const auto itemized = ftyp + fullBox("meta", listed + placed(exifMedia)) + box("mdat", emptyExif);
        return {file, crowded, hostileHeif(), itemized};
    }
    if (cleaner == "xmp") {
        // Left without the closing bracket, so that the cases below can add attributes to the
        // description before they close it.
        const QByteArray open = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" "
                                "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Camera\"";
        const QByteArray close = "</rdf:Description></rdf:RDF></x:xmpmeta>";
        // Each kept property was once compared with every one kept before it: 25 s for 3.5 MB of them.
        QByteArray many = open + ">";
        // Each property has a name of its own, so none can be dropped early as a repeat of
        // another.
        for (int i = 0; i < 15'000; ++i)
            many += "<hdrgm:P" + QByteArray::number(i) + ">1</hdrgm:P" + QByteArray::number(i) + ">";
        // Each prefix was once looked for among every declaration of the description.
        QByteArray declared = open, used = ">";
        for (int i = 0; i < 8'000; ++i) {
            // All prefixes stand for one address, and each is used by one element, so every one
            // has to be resolved.
            declared += " xmlns:p" + QByteArray::number(i) + "=\"http://ns.adobe.com/hdr-gain-map/1.0/\"";
            used += "<p" + QByteArray::number(i) + ":V" + QByteArray::number(i) + "/>";
        }
        // A run of blanks in a kept value was once scanned again from each of its characters when compacted.
        const QByteArray blanks = open + "><hdrgm:Version>1" + QByteArray(1'000'000, ' ') + "2</hdrgm:Version>" + close;
        return {"<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>",
                QByteArray(100000, '<'), many + close, declared + used + close, blanks};
    }
    if (cleaner == "exif") {
        // 999 entries all pointing at the same long value.
        QByteArray t("MM\0*\0\0\0\x08", 8);
        t += be16(999);
        // Each entry claims 2,000 values of 8 bytes from offset 8, which is 16,000 bytes and lies
        // within the file. Copying them for each entry would turn 27,998 bytes into almost 16 MB.
        for (int i = 0; i < 999; ++i)
            t += be16(282) + be16(5) + be32(2000) + be32(8);
        return {t + QByteArray(16000, 'r')};
    }
    // The file stops after the screen descriptor, with no colour table, block or trailer.
    if (cleaner == "gif")
        return {QByteArray("GIF89a\1\0\1\0\0\0\0", 13)};
    return {};
}

} // namespace plivok::fuzz
