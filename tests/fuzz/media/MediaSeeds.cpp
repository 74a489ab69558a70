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

namespace plivok::fuzz {

namespace {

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

QByteArray box(const char* type, const QByteArray& payload)
{
    return be32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

QByteArray fullBox(const char* type, const QByteArray& payload, char version = 0)
{
    return box(type, QByteArray(1, version) + QByteArray(3, '\0') + payload);
}

// Big-endian TIFF: orientation, make, a GPS pointer and an Exif directory with a date and a maker note.
QByteArray tiff()
{
    QByteArray t("MM\0*\0\0\0\x08", 8);
    t += be16(4);
    t += be16(274) + be16(3) + be32(1) + be16(6) + be16(0);
    t += be16(271) + be16(2) + be32(4) + QByteArray("Can\0", 4);
    t += be16(34665) + be16(4) + be32(1) + be32(62);
    t += be16(34853) + be16(4) + be32(1) + be32(62);
    t += be32(0);
    // Exif directory at 62.
    t += be16(2);
    t += be16(36867) + be16(2) + be32(20) + be32(92);
    t += be16(37500) + be16(7) + be32(32) + be32(112);
    t += be32(0);
    t += QByteArray("2024:05:06 07:08:09\0", 20);
    t += QByteArray("Apple iOS\0\0\1MM", 14) + be16(1) + be16(33) + be16(3) + be32(1) + be16(7) + be16(0) + be32(0);
    return t;
}

const QByteArray xmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
    "hdrgm:Version=\"1.0\" xmp:CreatorTool=\"Camera\"><xmp:Label>x</xmp:Label></rdf:Description>"
    "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

QByteArray segment(char marker, const QByteArray& payload)
{
    return QByteArray("\xFF", 1) + marker + be16(quint16(payload.size() + 2)) + payload;
}

QByteArray jpeg()
{
    return QByteArray("\xFF\xD8", 2) + segment('\xE0', QByteArray("JFIF\0\1\2\0\0\1\0\1\0\0", 14))
           + segment('\xE1', QByteArray("Exif\0\0", 6) + tiff())
           + segment('\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmp) + segment('\xFE', "comment")
           + segment('\xDA', QByteArray("\1\1\0\0\x3F\0", 6)) + QByteArray("\x12\xFF\x00\x34\xFF\xD0\x56", 7)
           + QByteArray("\xFF\xD9", 2);
}

QByteArray png()
{
    const auto chunk = [](const char* type, const QByteArray& data) { return CleanPNG::chunkBytes(type, view(data)); };
    return "\x89PNG\r\n\x1A\n" + chunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13))
           + chunk("tEXt", QByteArray("Author\0Ala", 10)) + chunk("eXIf", tiff()) + chunk("iDOT", QByteArray(28, '\0'))
           + chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp) + chunk("IDAT", QByteArray("x\x9c", 2))
           + chunk("IEND", {});
}

QByteArray webp()
{
    const auto chunk = [](const char* type, const QByteArray& data) { return CleanWebP::chunkBytes(type, view(data)); };
    auto body = "WEBP" + chunk("VP8X", QByteArray("\x0C\0\0\0\0\0\0\0\0\0", 10)) + chunk("VP8L", QByteArray(7, '\x2F'))
                + chunk("EXIF", QByteArray("Exif\0\0", 6) + tiff()) + chunk("XMP ", xmp) + chunk("ZZZZ", "odd");
    QByteArray header("RIFF");
    Bytes::appendU32LE(quint32(body.size()), header);
    return header + body;
}

QByteArray gif()
{
    return QByteArray("GIF89a\1\0\1\0\x80\0\0", 13) + QByteArray(6, '\0')
           + QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19)
           + QByteArray("\x21\xFE\x03"
                        "abc\0",
                        7)
           + QByteArray("\x21\xFF\x0BXMP DataXMP\x02<x\0", 18) + QByteArray("\x21\xF9\x04\0\x0A\0\0\0", 8)
           + QByteArray("\x2C\0\0\0\0\1\0\1\0\0\x02\x02\x44\x01\0", 15) + "\x3B";
}

QByteArray heif()
{
    const auto ftyp = box("ftyp", "heic\0\0\0\0mif1heic");
    const auto exifItem = be32(0) + tiff();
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
    const auto metaLength = 8 + 4 + hdlr.size() + iinf.size() + iloc(0, 0).size();
    const auto uuid = box("uuid", QByteArray(16, 'u') + "secret");
    const quint32 data = quint32(ftyp.size() + metaLength + uuid.size() + 8);
    const auto meta = fullBox("meta", hdlr + iinf + iloc(data, data + quint32(exifItem.size())));
    return ftyp + meta + uuid + box("mdat", exifItem + xmp);
}

QByteArray movie()
{
    const auto ftyp = box("ftyp", "qt  \0\0\0\0qt  ");
    const auto mdat = box("mdat", "+52.2297+021.0122/+52.2298+021.0123/");
    const auto keyd = box("\0\0\0\1", box("keyd", "mdtacom.apple.quicktime.location.ISO6709"));
    const auto entry = box("mebx", QByteArray(6, '\0') + be16(1) + box("keys", keyd));
    const auto stbl =
        box("stbl", fullBox("stsd", be32(1) + entry) + fullBox("stsz", be32(0) + be32(2) + be32(18) + be32(18))
                        + fullBox("stsc", be32(1) + be32(1) + be32(2) + be32(1))
                        + fullBox("stco", be32(1) + be32(quint32(ftyp.size() + 8))));
    const auto trak =
        box("trak", box("mdia", fullBox("hdlr", be32(0) + "meta" + QByteArray(13, '\0')) + box("minf", stbl)));
    const auto keys =
        fullBox("keys", be32(2) + be32(40) + "mdtacom.apple.quicktime.creationdate" + be32(20) + "mdtacom.apple.make");
    const auto ilst = box("ilst", box("\0\0\0\1", box("data", be32(1) + be32(0) + "2024"))
                                      + box("\0\0\0\2", box("data", be32(1) + be32(0) + "Maker")));
    const auto meta = box("meta", fullBox("hdlr", be32(0) + "mdta" + QByteArray(13, '\0')) + keys + ilst
                                      + box("free", QByteArray(4, '\0')));
    return ftyp + mdat + box("moov", trak + meta + box("udta", box("\xA9xyz", "+52+021/")));
}

QByteArray flac()
{
    const auto block = [](char header, const QByteArray& body) {
        return header + QByteArray(1, '\0') + be16(quint16(body.size())) + body;
    };
    return "fLaC" + block(0, QByteArray(34, '\x11')) + block(4, "vendor and comments")
           + block(3, QByteArray(18, '\x22')) + block(6, "picture") + block('\x81', QByteArray(4, '\0'))
           + QByteArray("\xFF\xF8\x59\x18\x00\x6B audio frames", 19); // a frame header and its CRC-8
}

QByteArray mp3()
{
    QByteArray ape("APETAGEX");
    Bytes::appendU32LE(2000, ape);
    Bytes::appendU32LE(32 + 5, ape);
    Bytes::appendU32LE(1, ape);
    Bytes::appendU32LE(0, ape);
    ape += QByteArray(8, '\0');
    return QByteArray("ID3\3\0\0\0\0\0\x0A", 10) + QByteArray(10, 't') + "\xFF\xFB" + QByteArray(200, 'a') + "items"
           + ape + "TAG" + QByteArray(125, 'v');
}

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

const std::vector<Cleaner>& cleaners()
{
    static const std::vector<Cleaner> all{
        {"jpeg", ignoringRefusals(CleanJPEG::clean)},
        {"png", ignoringRefusals(CleanPNG::clean)},
        {"webp", ignoringRefusals(CleanWebP::clean)},
        {"gif", ignoringRefusals(CleanGIF::clean)},
        {"heif", ignoringRefusals([](ByteView b) {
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

std::vector<QByteArray> seeds(const std::string& cleaner)
{
    if (cleaner == "jpeg")
        return {jpeg()};
    if (cleaner == "png")
        return {png()};
    if (cleaner == "webp")
        return {webp()};
    if (cleaner == "gif")
        return {gif()};
    if (cleaner == "heif")
        return {heif()};
    if (cleaner == "movie")
        return {movie()};
    if (cleaner == "flac")
        return {flac()};
    if (cleaner == "mp3")
        return {mp3()};
    if (cleaner == "exif")
        return {tiff()};
    if (cleaner == "xmp")
        return {xmp};
    return {};
}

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
        return {"\xFF\xFB" + QByteArray(64, 'a') + footer, QByteArray("ID3\3\0\0\x7F\x7F\x7F\x7F", 10)};
    }
    if (cleaner == "heif") {
        // Extents of width 0 take no bytes, so a few bytes can claim 65,535 of them per item.
        auto file = heif();
        const auto payload = file.indexOf("iloc") + 4;
        file.replace(payload + 4, 2, QByteArray("\x00\x00", 2));
        file.replace(payload + 14, 2, QByteArray("\xFF\xFF", 2));
        return {file};
    }
    if (cleaner == "xmp")
        return {"<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>",
                QByteArray(100000, '<')};
    if (cleaner == "exif") {
        // 999 entries all pointing at the same long value.
        QByteArray t("MM\0*\0\0\0\x08", 8);
        t += be16(999);
        for (int i = 0; i < 999; ++i)
            t += be16(282) + be16(5) + be32(2000) + be32(8);
        return {t + QByteArray(16000, 'r')};
    }
    if (cleaner == "gif")
        return {QByteArray("GIF89a\1\0\1\0\0\0\0", 13)};
    return {};
}

} // namespace plivok::fuzz
