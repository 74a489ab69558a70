#include "kit/media/helper/FilmContainers.h"

#include <array>

namespace plivok::FilmContainers {

namespace {

constexpr FilmContainer matroska{"matroska", "matroska", "mkv mk3d", "mka"};
constexpr FilmContainer webm{"matroska", "webm", "webm", "webm", true, &matroska};
constexpr FilmContainer avi{"avi", "avi", "avi", "avi"};
constexpr FilmContainer transportStream{"mpegts", "mpegts", "ts mts m2ts", "ts"};
constexpr FilmContainer ogg{"ogg", "ogg", "ogv", "ogg", false};
constexpr FilmContainer flashVideo{"flv", "flv", "flv", "flv"};
constexpr FilmContainer windowsMedia{"asf", "asf", "wmv asf", "wma"};
constexpr FilmContainer wavPack{"wv", "wv", "wv", "wv"};
constexpr FilmContainer mpegSystem{"mpeg", "mpeg", "mpg mpeg mpe m2p vob", "mpg"};
constexpr FilmContainer programStream{"mpeg", "vob", "mpg mpeg mpe m2p vob", "mpg"};
constexpr FilmContainer mpegVideo{"mpegvideo", "mpeg2video", "mpg mpeg m1v m2v mpv", "mpg"};
constexpr FilmContainer realMedia{"rm", "rm", "rm rmvb", "ra"};
constexpr FilmContainer monkeysAudio{"ape", nullptr, "ape", "ape"};
constexpr FilmContainer musepack7{"mpc", nullptr, "mpc", "mpc"};
constexpr FilmContainer musepack8{"mpc8", nullptr, "mpc", "mpc"};
constexpr FilmContainer trueAudio{"tta", "tta", "tta", "tta"};
constexpr FilmContainer sunAudio{"au", "au", "au snd", "au snd"};
constexpr FilmContainer dsdStream{"dsf", nullptr, "dsf", "dsf"};
constexpr FilmContainer dsdInterchange{"iff", nullptr, "dff", "dff"};
constexpr FilmContainer ac3{"ac3", "ac3", "ac3", "ac3", true, nullptr, false, true};
constexpr FilmContainer dts{"dts", "dts", "dts", "dts", true, nullptr, false, true};
constexpr FilmContainer tak{"tak", nullptr, "tak", "tak"};
constexpr FilmContainer optimFrog{nullptr, nullptr, "ofr ofs", "ofr"};
constexpr FilmContainer nut{"nut", "nut", "nut", "nut"};
constexpr FilmContainer soxSound{"sox", "sox", "sox", "sox"};
constexpr FilmContainer sdlMotionJpeg{"smjpeg", "smjpeg", "smjpeg", "smjpeg"};
constexpr FilmContainer eac3{"eac3", "eac3", "eac3 ec3", "eac3 ec3", true, nullptr, false, true};
constexpr FilmContainer eightBitSound{"iff", nullptr, "8svx svx", "8svx svx"};
constexpr FilmContainer trackerModule{"libopenmpt", nullptr, "mod xm it s3m", "mod xm it s3m", true, nullptr, true};
// Its writer sets the recording's date and time in every frame anew, from the tags it is given; with none
// they read as the start of 1970.
constexpr FilmContainer digitalVideo{"dv", "dv", "dv dif", "dv"};
constexpr FilmContainer television{"wtv", "wtv", "wtv", "wtv", true, &matroska};
constexpr FilmContainer creativeVoice{"voc", "voc", "voc", "voc"};
constexpr FilmContainer speechHeader{"nistsphere", nullptr, "sph nist", "sph nist"};
constexpr FilmContainer astronomyFilm{"ser", nullptr, "ser", "ser", true, &matroska};
constexpr FilmContainer gameMusic{"libgme",
                                  nullptr,
                                  "spc nsf nsfe vgm vgz gbs gym hes kss ay sap",
                                  "spc nsf nsfe vgm vgz gbs gym hes kss ay sap",
                                  true,
                                  nullptr,
                                  true};
// Its writer here names itself in every file it writes, whatever it is asked; a copy goes
// into Matroska.
constexpr FilmContainer materialExchange{"mxf", nullptr, "mxf", "mxf", true, &matroska};
constexpr FilmContainer wave64{"w64", "w64", "w64", "w64"};
constexpr FilmContainer ircamSound{"ircam", "ircam", "ircam sf", "ircam sf"};
// A bare stream of frames without a mark: a tag left at its end would be read as frames, so its sound is
// coded anew.
constexpr FilmContainer gsmSound{"gsm", nullptr, "gsm", "gsm"};
// Its writer here names itself in every file it writes; its sound is coded anew.
constexpr FilmContainer smafSound{"mmf", nullptr, "mmf", "mmf"};

bool at(ByteView head, std::size_t offset, std::string_view bytes)
{
    return Bytes::hasBytes(head, bytes, std::int64_t(offset));
}

// Packets of 188 bytes, or of 192 with a time code before each as camcorders write them, each starting
// with its sync byte: five in a row, which text and other files hardly ever show.
bool transport(ByteView head)
{
    for (const std::size_t packet : {188u, 192u}) {
        bool synced = true;
        for (std::size_t at = packet - 188, n = 0; synced && n < 5; at += packet, ++n)
            synced = at < head.size() && head[at] == 0x47;
        if (synced)
            return true;
    }
    return false;
}

/// Atari game music: its mark and a line break, then the first line of its text header, a tag of the format
/// (a note that begins "SAP" is no score).
bool atariMusic(ByteView head)
{
    using namespace std::string_view_literals;
    if (!at(head, 0, "SAP\r\n"sv))
        return false;
    for (const std::string_view tag :
         {"AUTHOR "sv, "NAME "sv, "DATE "sv, "SONGS "sv, "DEFSONG "sv, "STEREO\r\n"sv, "NTSC\r\n"sv, "TYPE "sv,
          "FASTPLAY "sv, "INIT "sv, "MUSIC "sv, "PLAYER "sv, "COVOX "sv, "TIME "sv})
        if (at(head, 5, tag))
            return true;
    return false;
}

/// A sound of the Berkeley and IRCAM kind: one of its marks in either byte order, a count of channels and a
/// known coding of its samples.
bool ircam(ByteView head)
{
    if (head.size() < 16)
        return false;
    for (const bool big : {false, true}) {
        const auto field = [&](std::int64_t at) {
            return big ? Bytes::readU32BE(head, at) : Bytes::readU32LE(head, at);
        };
        const std::uint32_t mark = field(0);
        const std::uint32_t channels = field(8);
        const std::uint32_t coding = field(12);
        if ((mark & 0xFFF0FFFF) == 0x0000A364 && (mark >> 16 & 0x0F) >= 1 && (mark >> 16 & 0x0F) <= 4 && channels >= 1
            && channels <= 64
            && (coding == 1 || coding == 2 || coding == 3 || coding == 4 || coding == 8 || coding == 0x10001
                || coding == 0x20001 || coding == 0x40004))
            return true;
    }
    return false;
}

/// The length of the AC-3 frame at `p`, or 0 where none starts.
std::size_t ac3Frame(ByteView head, std::size_t p)
{
    if (head.size() < p + 6 || head[p] != 0x0B || head[p + 1] != 0x77 || (head[p + 5] >> 3) > 10)
        return 0;
    const unsigned rate = head[p + 4] >> 6;
    const unsigned code = head[p + 4] & 0x3F;
    if (rate == 3 || code >= 38)
        return 0;
    constexpr std::array<unsigned, 19> kilobits{32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                                192, 224, 256, 320, 384, 448, 512, 576, 640};
    const unsigned bits = kilobits[code / 2];
    // Two bytes to a word; a frame holds 1536 samples.
    switch (rate) {
    case 0:
        return 4 * bits; // 48 kHz
    case 1:
        return 2 * (bits * 1536 * 1000 / 44100 / 16 + (code & 1)); // 44.1 kHz
    default:
        return 6 * bits; // 32 kHz
    }
}

/// The length of the E-AC-3 frame at `p`, which its header gives in words, or 0 where none starts.
std::size_t eac3Frame(ByteView head, std::size_t p)
{
    if (head.size() < p + 6 || head[p] != 0x0B || head[p + 1] != 0x77 || (head[p + 5] >> 3) <= 10
        || (head[p + 5] >> 3) > 16)
        return 0;
    const std::size_t words = (std::size_t(head[p + 2] & 7) << 8 | head[p + 3]) + 1;
    return words > 2 ? 2 * words : 0;
}

/// The length of the DTS core frame at `p`, or 0 where none starts.
std::size_t dtsFrame(ByteView head, std::size_t p)
{
    using namespace std::string_view_literals;
    if (head.size() < p + 8 || !at(head, p, "\x7F\xFE\x80\x01"sv))
        return 0;
    const std::size_t length =
        (std::size_t(head[p + 5] & 3) << 12 | std::size_t(head[p + 6]) << 4 | head[p + 7] >> 4) + 1;
    return length >= 96 ? length : 0;
}

/// A stream of bare sound frames: two in a row, the second where the first says it ends. A stream of one
/// frame is too short to tell from other bytes that start alike, and leaves as a plain file.
bool framesFollow(ByteView head, std::size_t (*frame)(ByteView, std::size_t))
{
    const std::size_t first = frame(head, 0);
    return first > 0 && frame(head, first) > 0;
}

} // namespace

const FilmContainer* sniff(ByteView head)
{
    using namespace std::string_view_literals;
    if (at(head, 0, "\x1A\x45\xDF\xA3"sv)) {
        // The document type of the EBML header tells the two apart.
        const std::string_view start{reinterpret_cast<const char*>(head.data()),
                                     std::min<std::size_t>(head.size(), 64)};
        return start.find("\x42\x82\x84webm"sv) != std::string_view::npos ? &webm : &matroska;
    }
    if (at(head, 0, "RIFF") && at(head, 8, "AVI "))
        return &avi;
    if (at(head, 0, "OggS"))
        return &ogg;
    if (at(head, 0, "FLV\x01"sv))
        return &flashVideo;
    if (at(head, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv))
        return &windowsMedia; // the GUID of its header object
    if (at(head, 0, "wvpk") && head.size() > 9 && head[9] == 0x04)
        return &wavPack; // a block of the format's fourth generation, which every writer of it now writes
    if (at(head, 0, "\0\0\x01\xBA"sv) && head.size() > 4) {
        // A pack header, whose marker bits tell the two generations apart.
        if ((head[4] & 0xC4) == 0x44)
            return &programStream;
        if ((head[4] & 0xF1) == 0x21)
            return &mpegSystem;
    }
    if (at(head, 0, "\0\0\x01\xB3"sv))
        return &mpegVideo; // the frames alone, led by their sequence header
    if (at(head, 0, ".RMF") || at(head, 0, ".ra\xFD"sv))
        return &realMedia;
    if (at(head, 0, "MAC "))
        return &monkeysAudio;
    if (at(head, 0, "MP+") && head.size() > 3 && (head[3] & 0x0F) == 7)
        return &musepack7;
    if (at(head, 0, "MPCK"))
        return &musepack8;
    if (at(head, 0, "TTA1"))
        return &trueAudio;
    if (at(head, 0, ".snd"))
        return &sunAudio;
    if (at(head, 0, "DSD ") && at(head, 28, "fmt "))
        return &dsdStream;
    if (at(head, 0, "FRM8") && at(head, 12, "DSD "))
        return &dsdInterchange;
    if (at(head, 0, "tBaK"))
        return &tak;
    if (at(head, 0, "OFR "))
        return &optimFrog;
    if (at(head, 0, "nut/multimedia container\0"sv))
        return &nut;
    if (at(head, 0, ".SoX") || at(head, 0, "XoS."))
        return &soxSound; // in the byte order of the machine that wrote it
    if (at(head, 0, "\0\x0ASMJPEG"sv))
        return &sdlMotionJpeg;
    if (at(head, 0, "\xB7\xD8\x00\x20\x37\x49\xDA\x11\xA6\x4E\x00\x07\xE9\x5E\xAD\x8D"sv))
        return &television; // the GUID that opens its header
    // The header block of a frame's first sequence, and the flag of its frame rate.
    if (at(head, 0, "\x1F\x07\x00"sv) && head.size() > 3 && (head[3] & 0x7F) == 0x3F)
        return &digitalVideo;
    if (at(head, 0, "Creative Voice File\x1A"sv))
        return &creativeVoice;
    if (at(head, 0, "NIST_1A\n"sv))
        return &speechHeader;
    if (at(head, 0, "LUCAM-RECORDER"))
        return &astronomyFilm;
    for (const std::string_view mark : {"SNES-SPC700 Sound File Data"sv, "NESM\x1A"sv, "NSFE"sv, "Vgm "sv, "GBS\x01"sv,
                                        "GYMX"sv, "HESM"sv, "KSCC"sv, "KSSX"sv, "ZXAYEMUL"sv})
        if (at(head, 0, mark))
            return &gameMusic;
    if (atariMusic(head))
        return &gameMusic;
    // The partition pack's key, up to the byte that tells header, body and footer apart.
    if (at(head, 0, "\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02"sv))
        return &materialExchange;
    // The GUIDs of its RIFF and WAVE chunks.
    if (at(head, 0, "riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00"sv)
        && at(head, 24, "wave\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv))
        return &wave64;
    if (ircam(head))
        return &ircamSound;
    if (at(head, 0, "MMMD") && at(head, 8, "CNTI"))
        return &smafSound;
    if (framesFollow(head, ac3Frame))
        return &ac3;
    if (framesFollow(head, dtsFrame))
        return &dts;
    if (framesFollow(head, eac3Frame))
        return &eac3;
    if (transport(head))
        return &transportStream;
    return nullptr;
}

std::size_t wholeFrames(ByteView bytes)
{
    std::size_t longest = 0;
    for (const auto frame : {ac3Frame, eac3Frame, dtsFrame}) {
        std::size_t p = 0;
        for (std::size_t length = frame(bytes, 0); length > 0 && length <= bytes.size() - p; length = frame(bytes, p))
            p += length;
        longest = std::max(longest, p);
    }
    return longest;
}

const FilmContainer& fallback()
{
    return matroska;
}

const FilmContainer* forType(const FileType* type)
{
    if (!type)
        return nullptr;
    constexpr std::array<std::pair<std::string_view, const FilmContainer*>, 49> named{{
        {"org.webmproject.webm", &webm},
        {"org.matroska.mkv", &matroska},
        {"org.matroska.mka", &matroska},
        {"public.avi", &avi},
        {"public.mpeg-2-transport-stream", &transportStream},
        {"org.xiph.ogg-video", &ogg},
        {"com.adobe.flash.video", &flashVideo},
        {"com.microsoft.advanced-systems-format", &windowsMedia},
        {"com.microsoft.windows-media-wmv", &windowsMedia},
        {"com.microsoft.windows-media-wma", &windowsMedia},
        {"com.wavpack.wavpack-audio", &wavPack},
        {"public.mpeg", &programStream},
        {"com.real.realmedia", &realMedia},
        {"com.real.realmedia-vbr", &realMedia},
        {"com.real.realaudio", &realMedia},
        {"com.monkeysaudio.ape-audio", &monkeysAudio},
        {"net.musepack.musepack-audio", &musepack7},
        {"com.true-audio.tta-audio", &trueAudio},
        {"public.ulaw-audio", &sunAudio},
        {"com.sony.dsf-audio", &dsdStream},
        {"com.philips.dsdiff-audio", &dsdInterchange},
        {"public.ac3-audio", &ac3},
        {"com.dts.dts-audio", &dts},
        {"com.tak.tak-audio", &tak},
        {"org.optimfrog.ofr-audio", &optimFrog},
        {"org.smpte.mxf", &materialExchange},
        {"org.nut.nut-video", &nut},
        {"net.sourceforge.sox-audio", &soxSound},
        {"org.libsdl.smjpeg-video", &sdlMotionJpeg},
        {"public.enhanced-ac3-audio", &eac3},
        {"com.ea.8svx-audio", &eightBitSound},
        {"public.mod-audio", &trackerModule},
        {"public.xm-audio", &trackerModule},
        {"public.it-audio", &trackerModule},
        {"public.s3m-audio", &trackerModule},
        {"public.dv-movie", &digitalVideo},
        {"com.microsoft.wtv-video", &television},
        {"com.creative.voc-audio", &creativeVoice},
        {"gov.nist.sphere-audio", &speechHeader},
        {"org.ser.ser-video", &astronomyFilm},
        {"public.spc-audio", &gameMusic},
        {"public.nsf-audio", &gameMusic},
        {"public.vgm-audio", &gameMusic},
        {"public.gbs-audio", &gameMusic},
        {"com.sony.wave64-audio", &wave64},
        {"public.ircam-audio", &ircamSound},
        {"public.gsm-audio", &gsmSound},
        {"com.yamaha.smaf-audio", &smafSound},
    }};
    for (const auto& [id, container] : named)
        if (type->id == id)
            return container;
    return nullptr;
}

} // namespace plivok::FilmContainers
