#include "kit/media/helper/MediaSanitizer.h"
#include "kit/media/CleanPNG.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/MovieFile.h"

#include "tests/kit/media/Fixtures.h"
#include "tests/support/OnATmpfs.h"
#include "tests/support/TempHome.h"

#include <QCryptographicHash>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <cmath>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

using namespace plivok;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

std::mutex syncedLock;
std::vector<fs::path> synced; // every file put on the disk in this program, by the name it had then

} // namespace

// Stands in for the C library's, to see which files the routes put on the disk.
extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    char name[4096];
    const auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
    if (length > 0) {
        const std::lock_guard lock(syncedLock);
        synced.emplace_back(std::string(name, size_t(length)));
    }
    return real(fd);
}

namespace {

// What the fixtures carry that must not travel, and what must.
const QStringList planted = {u"Kanonix"_s, u"KX-100"_s, u"SN-4711"_s, u"Kowalski"_s, u"52.1"_s};

const QStringList stillTags = {u"-GPSLatitude=52.1"_s,     u"-GPSLatitudeRef=N"_s,
                               u"-GPSLongitude=21"_s,      u"-GPSLongitudeRef=E"_s,
                               u"-Make=Kanonix"_s,         u"-Model=KX-100"_s,
                               u"-SerialNumber=SN-4711"_s, u"-OwnerName=Jan Kowalski"_s,
                               u"-Orientation#=6"_s,       u"-DateTimeOriginal=2020:01:02 03:04:05"_s};
const QStringList gifTags = {u"-XMP:GPSLatitude=52.1"_s, u"-XMP:Make=Kanonix"_s, u"-XMP:SerialNumber=SN-4711"_s,
                             u"-XMP:OwnerName=Jan Kowalski"_s, u"-Comment=Jan Kowalski"_s};
const QStringList movieTags = {u"-Keys:GPSCoordinates=52.1, 21.0"_s, u"-Keys:Make=Kanonix"_s, u"-Keys:Model=KX-100"_s,
                               u"-XMP:SerialNumber=SN-4711"_s, u"-XMP:OwnerName=Jan Kowalski"_s};
const QStringList soundTags = {u"-metadata"_s, u"make=Kanonix"_s,       u"-metadata"_s, u"location=+52.1+021.0/"_s,
                               u"-metadata"_s, u"owner=Jan Kowalski"_s, u"-metadata"_s, u"model=KX-100"_s};

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

QByteArray digest(const fs::path& path)
{
    return QCryptographicHash::hash(test::readFile(path), QCryptographicHash::Sha256);
}

/// Every tag that exiftool finds and that still gives something away.
QStringList leaks(const fs::path& path)
{
    QStringList found;
    const QJsonObject all = test::tags(path);
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QString name = it.key().section(u':', -1);
        const QString value = it.value().toVariant().toString();
        if (name.startsWith(u"GPS"_s)
            || std::ranges::any_of(planted, [&](const QString& p) { return value.contains(p); }))
            found << it.key() + u"="_s + value;
    }
    return found;
}

fs::path ffmpeg(const fs::path& folder, const QString& name, const QStringList& arguments)
{
    const auto out = folder / name.toStdString();
    test::tool(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + arguments + QStringList{text(out)});
    return out;
}

/// A number of `bytes` bytes, in either order.
QByteArray number(quint64 value, int bytes, bool bigEndian)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[bigEndian ? bytes - 1 - i : i] = char(value >> (8 * i));
    return out;
}

/// An ID3 tag of one text frame: its identifier, then Latin-1 text (after a language and an empty
/// description for a comment).
QByteArray id3(const char* id, const QByteArray& text)
{
    const QByteArray content = QByteArray(1, '\0') + (qstrcmp(id, "COMM") == 0 ? QByteArray("eng\0", 4) : "") + text;
    const QByteArray frame = id + number(quint64(content.size()), 4, true) + QByteArray(2, '\0') + content;
    return "ID3\x03" + QByteArray(2, '\0') + number(quint64(frame.size()), 4, true) + frame;
}

/// A block for each channel of a one-bit stereo sound at 2.8 MHz, silent; no tool here writes one.
QByteArray dsdSilence()
{
    return QByteArray(2 * 4096, '\x69');
}

/// A DSD stream file of a block of bits for each channel at `rate` bits a second, its tag at its end.
QByteArray dsf(const QByteArray& tag, quint32 rate = 2822400)
{
    const QByteArray samples = dsdSilence();
    const quint64 tagAt = 28 + 52 + 12 + quint64(samples.size());
    QByteArray fmt = "fmt " + number(52, 8, false);
    for (const quint32 field : {1u, 0u, 2u, 2u, rate, 1u})
        fmt += number(field, 4, false);
    fmt += number(4096 * 8, 8, false) + number(4096, 4, false) + number(0, 4, false);
    return "DSD " + number(28, 8, false) + number(tagAt + quint64(tag.size()), 8, false) + number(tagAt, 8, false) + fmt
           + "data" + number(12 + quint64(samples.size()), 8, false) + samples + tag;
}

/// A DSD interchange file, its artist in its own chunk and a comment that names the camera.
QByteArray dff()
{
    const auto chunk = [](const char* id, const QByteArray& content) {
        return QByteArray(id, 4) + number(quint64(content.size()), 8, true) + content
               + QByteArray(content.size() % 2, '\0');
    };
    const QByteArray artist = "Kwartet Smyczkowy"; // an artist is shared, as it is in any song
    const QByteArray properties = "SND " + chunk("FS  ", number(2822400, 4, true))
                                  + chunk("CHNL", number(2, 2, true) + "SLFTSRGT")
                                  + chunk("CMPR", "DSD \x0Enot compressed\0");
    const QByteArray comment = "Kanonix KX-100";
    const QByteArray comments = number(1, 2, true) + number(2026, 2, true) + QByteArray("\x0C\x1F\x14\x00", 4)
                                + number(0, 4, true) + number(quint64(comment.size()), 4, true) + comment;
    const QByteArray form = "DSD " + chunk("FVER", number(0x01050000, 4, true)) + chunk("PROP", properties)
                            + chunk("COMT", comments) + chunk("DSD ", dsdSilence())
                            + chunk("DIIN", chunk("DIAR", number(quint64(artist.size()), 4, true) + artist));
    return chunk("FRM8", form);
}

/// A Sun sound whose annotation, free text between its header and its samples, says who made it and on what.
QByteArray annotated(const QByteArray& sound)
{
    const QByteArray annotation("Jan Kowalski, Kanonix KX-100\0\0\0\0", 32);
    const auto samples = qsizetype(Bytes::readU32BE(view(sound), 4));
    return sound.left(4) + number(quint64(24 + annotation.size()), 4, true) + sound.mid(8, 16) + annotation
           + sound.mid(samples);
}

/// An MXF file whose identification set names the camcorder, where ffmpeg names its own writer.
QByteArray identified(const QByteArray& film)
{
    const auto wide = [](const char* text) {
        QByteArray out;
        for (const char* c = text; *c; ++c)
            out += QByteArray(1, '\0') + *c;
        return out;
    };
    EXPECT_TRUE(film.contains(wide("OP1a Muxer")));
    return QByteArray(film).replace(wide("OP1a Muxer"), wide("Kanonix KX"));
}

/// A bare stream with an ID3v1 tag at its end, where taggers put one on any stream of frames.
QByteArray withID3v1(const QByteArray& stream)
{
    return stream + "TAG" + QByteArray("Jan Kowalski").leftJustified(90, '\0') + "2020" + QByteArray(30, '\0') + '\xFF';
}

/// A bare stream with an APE tag at its end, its header before its one item and its footer after.
QByteArray withAPE(const QByteArray& stream)
{
    const QByteArray item = number(12, 4, false) + number(0, 4, false) + QByteArray("Artist\0Jan Kowalski", 19);
    const auto frame = [&](quint64 flags) {
        return "APETAGEX" + number(2000, 4, false) + number(quint64(item.size() + 32), 4, false) + number(1, 4, false)
               + number(flags, 4, false) + QByteArray(8, '\0');
    };
    return stream + frame(0xA0000000) + item + frame(0x80000000);
}

/// A tone in an 8-bit IFF sound at `rate` samples a second, with a note on who made it in its annotation chunk.
QByteArray eightBitSoundAt(quint64 rate, int length = 800)
{
    const auto chunk = [](const char* id, const QByteArray& content) {
        return QByteArray(id, 4) + number(quint64(content.size()), 4, true) + content
               + QByteArray(content.size() % 2, '\0');
    };
    QByteArray samples;
    for (int i = 0; i < length; ++i)
        samples += char(60 * std::sin(i / 5.0));
    const QByteArray header = number(quint64(samples.size()), 4, true) + number(0, 8, true) + number(rate, 2, true)
                              + QByteArray("\x01\0", 2) + number(0x10000, 4, true);
    const QByteArray form = "8SVX" + chunk("VHDR", header) + chunk("NAME", "a tone")
                            + chunk("ANNO", "Jan Kowalski, Kanonix KX-100") + chunk("BODY", samples);
    return chunk("FORM", form);
}

/// A sound in a speech recording's text header, with the speaker's name in one of its fields.
QByteArray speechHeader(const QByteArray& samples)
{
    QByteArray header = "NIST_1A\n   1024\n";
    header += "sample_count -i " + QByteArray::number(samples.size() / 2) + "\n";
    header += "sample_rate -i 8000\nchannel_count -i 1\nsample_n_bytes -i 2\nsample_byte_format -s2 01\n";
    header += "sample_coding -s3 pcm\nspeaker_id -s12 Jan Kowalski\nend_head\n";
    return header.leftJustified(1024, ' ') + samples;
}

/// Grey frames of 64 by 48 in an astronomy camera's film, with who took them, with what and through which
/// telescope in its header.
QByteArray astronomyFilm(const QByteArray& frames)
{
    QByteArray film = "LUCAM-RECORDER" + number(0, 4, false) + number(0, 4, false) + number(0, 4, false);
    film += number(64, 4, false) + number(48, 4, false) + number(8, 4, false)
            + number(quint64(frames.size() / (64 * 48)), 4, false);
    film += QByteArray("Jan Kowalski").leftJustified(40, '\0') + QByteArray("Kanonix KX-100").leftJustified(40, '\0')
            + QByteArray("Kanonix 52.1").leftJustified(40, '\0') + QByteArray(16, '\0');
    return film + frames;
}

/// A Creative sound with a text block after its header.
QByteArray voiceWithText(const QByteArray& sound)
{
    if (!sound.startsWith("Creative Voice File\x1A"))
        return {};
    const QByteArray text = QByteArray("Jan Kowalski, Kanonix") + '\0';
    return sound.left(26) + '\x05' + number(quint64(text.size()), 3, false) + text + sound.mid(26);
}

/// A Wave64 sound with a broadcast chunk before its samples, naming who recorded it on what.
QByteArray wave64WithBroadcast(const QByteArray& sound)
{
    const QByteArray guid("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);
    const auto samples = sound.indexOf("data" + guid);
    if (!sound.startsWith("riff") || samples < 0)
        return {};
    const QByteArray said = QByteArray("Jan Kowalski, Kanonix KX-100").leftJustified(32, '\0');
    const QByteArray chunk = "bext" + guid + number(quint64(24 + said.size()), 8, false) + said;
    return sound.left(16) + number(quint64(sound.size() + chunk.size()), 8, false) + sound.mid(24, samples - 24) + chunk
           + sound.mid(samples);
}

/// An IRCAM sound whose header, which ffmpeg leaves blank past its first fields, holds a comment.
QByteArray ircamWithComment(const QByteArray& sound)
{
    const QByteArray text("Jan Kowalski, Kanonix KX-100");
    if (sound.size() < 1024)
        return {};
    const QByteArray code = number(2, 2, false) + number(quint64(text.size()), 2, false) + text;
    return QByteArray(sound).replace(16, code.size(), code);
}

/// A SMAF sound whose contents chunk names who made it where ffmpeg names itself.
QByteArray smafWithAuthor(const QByteArray& sound)
{
    const auto from = sound.indexOf("VN:") + 3;
    const auto to = sound.indexOf(',', from);
    if (from < 3 || to < from + 12)
        return {};
    return QByteArray(sound).replace(from, to - from, QByteArray("Jan Kowalski").leftJustified(to - from, ' '));
}

QByteArray eightBitSound(const QByteArray&)
{
    return eightBitSoundAt(8000);
}

/// A four-channel tracker module playing its one sample once, the sample named after who made it.
QByteArray trackerModule(const QByteArray&)
{
    const int length = 400;
    QByteArray module = QByteArray("a tune").leftJustified(20, '\0');
    module += QByteArray("Jan Kowalski").leftJustified(22, '\0') + number(length / 2, 2, true) + QByteArray("\0\x40", 2)
              + number(0, 2, true) + number(1, 2, true);
    for (int i = 1; i < 31; ++i)
        module += QByteArray(28, '\0') + number(1, 2, true);
    module += QByteArray("\x01\0", 2) + QByteArray(128, '\0') + "M.K.";
    // Its one pattern: the sample at the second octave's C on the first row, then silence.
    module += QByteArray("\x11\xAC\0\0", 4) + QByteArray(64 * 16 - 4, '\0');
    for (int i = 0; i < length; ++i)
        module += char(100 * std::sin(i / 3.0));
    return module;
}

/// The same module made to play for hours: its one pattern a hundred and twenty-eight times over, each row
/// at the slowest speed and tempo.
QByteArray endlessTrackerModule()
{
    QByteArray module = trackerModule({});
    const int order = 20 + 31 * 30;
    module[order] = char(128);
    const int pattern = order + 2 + 128 + 4;
    module.replace(pattern + 2, 2, QByteArray("\x0F\x1F", 2));
    module.replace(pattern + 6, 2, QByteArray("\x0F\x20", 2));
    return module;
}

/// Three seconds of a 440 Hz tone from the sound chip of a game console, logged as game music: register writes
/// and waits, with a tag naming its author and who logged it.
QByteArray gameMusic(const QByteArray&)
{
    const quint64 samples = 3 * 44100; // the log counts at 44.1 kHz
    // The first tone channel's divider (254) and its loudest volume, then waits of at most 65535 samples.
    QByteArray commands("\x50\x8E\x50\x0F\x50\x90", 6);
    for (quint64 left = samples; left > 0; left -= std::min<quint64>(left, 0xFFFF))
        commands += '\x61' + number(std::min<quint64>(left, 0xFFFF), 2, false);
    commands += '\x66';
    const auto wide = [](const QByteArray& text) {
        QByteArray out;
        for (const char c : text)
            out += QByteArray(1, c) + '\0';
        return out + QByteArray(2, '\0');
    };
    QByteArray strings;
    for (const QByteArray& field : {"a tone", "", "a game", "", "a console", "", "Jan Kowalski", "", "2020",
                                    "Jan Kowalski", "on a Kanonix KX-100"})
        strings += wide(field);
    const QByteArray tag = "Gd3 " + number(0x100, 4, false) + number(quint64(strings.size()), 4, false) + strings;
    QByteArray header(0x40, '\0');
    const auto put = [&](int at, quint64 value, int bytes) { header.replace(at, bytes, number(value, bytes, false)); };
    header.replace(0, 4, "Vgm ");
    put(0x08, 0x150, 4);                                           // version 1.50
    put(0x0C, 3579545, 4);                                         // the chip's clock
    put(0x14, quint64(header.size() + commands.size() - 0x14), 4); // the tag, from this field
    put(0x18, samples, 4);
    put(0x24, 60, 4);   // frames a second
    put(0x28, 9, 2);    // the noise generator's feedback
    put(0x2A, 16, 1);   // and its register's width
    put(0x34, 0x0C, 4); // the commands, from this field
    QByteArray log = header + commands + tag;
    log.replace(4, 4, number(quint64(log.size() - 4), 4, false));
    return log;
}

/// The text header of an Atari game music file, naming its author, before a player of a few bytes that
/// starts a tone.
QByteArray atariMusic()
{
    const QByteArray header = "SAP\r\nAUTHOR \"Jan Kowalski\"\r\nNAME \"a tone\"\r\nDATE \"2020\"\r\nTYPE B\r\n"
                              "INIT 1000\r\nPLAYER 1010\r\nTIME 00:03.000\r\n";
    // At 1000: the first channel's divider and a pure tone at full volume; at 1010 the player, which returns.
    const QByteArray code =
        QByteArray("\xA9\x50\x8D\x00\xD2\xA9\xAF\x8D\x01\xD2\x60", 11).leftJustified(16, '\0') + '\x60';
    return header + "\xFF\xFF" + number(0x1000, 2, false) + number(quint64(0x1000 + code.size() - 1), 2, false) + code;
}

/// An AVI of HEVC frames as cameras write one, under the codec's name; ffmpeg's writer leaves it blank.
QByteArray namedHEVC(const QByteArray& film)
{
    const auto header = film.indexOf("strh");
    const auto format = film.indexOf("strf");
    if (header < 0 || format < 0)
        return {};
    return QByteArray(film).replace(header + 12, 4, "HEVC").replace(format + 24, 4, "HEVC");
}

enum class Same { pixels, frames, nothing };

struct Case {
    QString name;
    std::function<fs::path(const fs::path&)> make;
    QStringList exiftool; // tags added afterwards, when any
    SanitizeRoute route;
    QString type;
    ItemKind kind;
    Same same;
    bool upright; // orientation and capture date kept
};

fs::path still(const fs::path& folder, const QString& name)
{
    const auto out = folder / name.toStdString();
    QStringList arguments{u"-size"_s, u"64x48"_s, u"gradient:red-blue"_s};
    const fs::path profile = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (fs::exists(profile) && !name.endsWith(u".gif"_s))
        arguments << u"-profile"_s << text(profile);
    test::tool(u"convert"_s, arguments + QStringList{text(out)});
    return out;
}

/// A short movie shown turned by a quarter.
fs::path movie(const fs::path& folder, const QString& name)
{
    const auto out = ffmpeg(folder, name,
                            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=10"_s, u"-f"_s, u"lavfi"_s,
                             u"-i"_s, u"sine=frequency=440"_s, u"-t"_s, u"1"_s, u"-c:v"_s, u"libx264"_s, u"-c:a"_s,
                             u"aac"_s, u"-shortest"_s});
    test::tool(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-Rotation=270"_s, text(out)});
    return out;
}

fs::path sound(const fs::path& folder, const QString& name, const QStringList& codec)
{
    return ffmpeg(folder, name,
                  QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine"_s, u"-t"_s, u"1"_s} + soundTags + codec);
}

} // namespace

TEST(MediaSanitizer, SendsNothingThatTellsWhereOrByWhom)
{
    const Case cases[] = {
        {u"a.jpg"_s, [](const auto& f) { return still(f, u"a.jpg"_s); }, stillTags, SanitizeRoute::inPlace,
         u"image/jpeg"_s, ItemKind::photo, Same::pixels, true},
        {u"a.png"_s, [](const auto& f) { return still(f, u"a.png"_s); }, stillTags, SanitizeRoute::inPlace,
         u"image/png"_s, ItemKind::photo, Same::pixels, true},
        {u"a.webp"_s, [](const auto& f) { return still(f, u"a.webp"_s); }, stillTags, SanitizeRoute::inPlace,
         u"image/webp"_s, ItemKind::photo, Same::pixels, true},
        {u"a.gif"_s, [](const auto& f) { return still(f, u"a.gif"_s); }, gifTags, SanitizeRoute::inPlace,
         u"image/gif"_s, ItemKind::photo, Same::pixels, false},
        {u"a.heic"_s, [](const auto& f) { return still(f, u"a.heic"_s); }, stillTags, SanitizeRoute::inPlace,
         u"image/heic"_s, ItemKind::photo, Same::nothing, true},
        {u"a.tiff"_s, [](const auto& f) { return still(f, u"a.tiff"_s); }, stillTags, SanitizeRoute::imageIO,
         u"image/tiff"_s, ItemKind::photo, Same::pixels, true},
        {u"a.mp4"_s, [](const auto& f) { return movie(f, u"a.mp4"_s); }, movieTags, SanitizeRoute::inPlace,
         u"video/mp4"_s, ItemKind::video, Same::frames, false},
        {u"a.mov"_s, [](const auto& f) { return movie(f, u"a.mov"_s); }, movieTags, SanitizeRoute::inPlace,
         u"video/quicktime"_s, ItemKind::video, Same::frames, false},
        {u"a.m4a"_s, [](const auto& f) { return sound(f, u"a.m4a"_s, {u"-c:a"_s, u"aac"_s}); }, movieTags,
         SanitizeRoute::passthrough, u"audio/x-m4a"_s, ItemKind::file, Same::frames, false},
        {u"a.flac"_s,
         [](const auto& f) { return sound(f, u"a.flac"_s, {}); },
         {},
         SanitizeRoute::inPlace,
         u"audio/flac"_s,
         ItemKind::file,
         Same::frames,
         false},
        {u"a.mp3"_s,
         [](const auto& f) { return sound(f, u"a.mp3"_s, {}); },
         {},
         SanitizeRoute::inPlace,
         u"audio/mpeg"_s,
         ItemKind::file,
         Same::frames,
         false},
    };
    // Every route leaves its file as the owner would have saved it under this umask: 0640.
    const mode_t umask = ::umask(027);
    constexpr auto saved = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const fs::path folder = test::freshFolder("source");
        const fs::path out = test::freshFolder("out");
        const fs::path source = c.make(folder);
        if (!c.exiftool.isEmpty())
            test::tool(u"exiftool"_s,
                       QStringList{u"-q"_s, u"-overwrite_original"_s} + c.exiftool + QStringList{text(source)});
        ASSERT_FALSE(leaks(source).isEmpty()) << "the fixture carries nothing to remove";
        const QByteArray before = digest(source);

        const SanitizedFile made = MediaSanitizer::sanitize(ShareSource{source, c.name, ItemKind::file}, out);

        EXPECT_EQ(made.route, c.route);
        const QString name = c.route == SanitizeRoute::reencoded ? c.name.section(u'.', 0, 0) + u".m4a"_s : c.name;
        EXPECT_EQ(made.name, name);
        EXPECT_EQ(made.type, c.type);
        EXPECT_EQ(made.kind, c.kind);
        EXPECT_EQ(made.url.parent_path(), out);
        EXPECT_EQ(made.url.extension().string(), "." + name.section(u'.', -1).toStdString());
        EXPECT_EQ(leaks(made.url), QStringList{});
        EXPECT_EQ(digest(source), before) << "the source changed";
        if (c.same == Same::pixels)
            EXPECT_EQ(test::pixels(made.url), test::pixels(source));
        if (c.same == Same::frames)
            EXPECT_EQ(test::decodedFrames(made.url), test::decodedFrames(source));
        const QJsonObject kept = test::tags(made.url);
        const QJsonObject had = test::tags(source);
        if (c.upright) {
            EXPECT_EQ(kept.value(u"IFD0:Orientation"_s).toString(), u"Rotate 90 CW"_s);
            EXPECT_EQ(kept.value(u"ExifIFD:DateTimeOriginal"_s).toString(), u"2020:01:02 03:04:05"_s);
        }
        if (c.kind == ItemKind::video)
            EXPECT_EQ(kept.value(u"Composite:Rotation"_s).toInt(), 270);
        if (had.contains(u"ICC_Profile:ProfileDescription"_s))
            EXPECT_EQ(kept.value(u"ICC_Profile:ProfileDescription"_s), had.value(u"ICC_Profile:ProfileDescription"_s));
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
        EXPECT_EQ(fs::status(made.url).permissions(), saved);
    }
    ::umask(umask);
}

TEST(MediaSanitizer, EveryRoutePutsItsCopyOnTheDiskOnceBeforeItIsReported)
{
    const auto patched = [](const fs::path& file, const std::function<QByteArray(QByteArray)>& change) {
        test::writeFile(file, change(test::readFile(file)));
        return file;
    };
    // Bytes that the byte cleaners refuse and the picture's own library reads past.
    const auto stray = [&](const fs::path& f) {
        return patched(still(f, u"a.jpg"_s), [](QByteArray b) { return b.insert(b.indexOf("\xFF\xDB"), "\r\n"); });
    };
    const auto notATiff = [&](const fs::path& f) {
        return patched(still(f, u"a.png"_s), [](QByteArray b) {
            return b.insert(33, CleanPNG::chunkBytes("eXIf", view(QByteArrayLiteral("not a TIFF"))));
        });
    };
    const auto webp = [&](const fs::path& f) {
        const fs::path file = still(f, u"a.webp"_s);
        test::tool(u"exiftool"_s, QStringList{u"-q"_s, u"-overwrite_original"_s} + stillTags + QStringList{text(file)});
        return patched(file, [](QByteArray b) { return b.replace(b.indexOf("EXIF") + 8, 4, "none"); });
    };
    const auto sanitized = [](const QString& name, ItemKind kind = ItemKind::file) {
        return [=](const fs::path& source, const fs::path& out) {
            return MediaSanitizer::sanitize(ShareSource{source, name, kind}, out);
        };
    };
    struct Row {
        const char* name;
        std::function<fs::path(const fs::path&)> make;
        std::function<SanitizedFile(const fs::path&, const fs::path&)> run;
        SanitizeRoute route;
    };
    const Row rows[] = {
        {"a text item", [](const auto& f) { return still(f, u"a.jpg"_s); }, sanitized(u"a.txt"_s, ItemKind::text),
         SanitizeRoute::untouched},
        {"a JPEG", [](const auto& f) { return still(f, u"a.jpg"_s); }, sanitized(u"a.jpg"_s), SanitizeRoute::inPlace},
        {"a JPEG copy", stray, sanitized(u"a.jpg"_s), SanitizeRoute::imageIO},
        {"a PNG copy", notATiff, sanitized(u"a.png"_s), SanitizeRoute::imageIO},
        {"a WebP copy", webp, sanitized(u"a.webp"_s), SanitizeRoute::imageIO},
        {"a TIFF copy", [](const auto& f) { return still(f, u"a.tiff"_s); }, sanitized(u"a.tiff"_s),
         SanitizeRoute::imageIO},
        {"a GIF written anew", [](const auto& f) { return still(f, u"a.gif"_s); },
         [](const fs::path& source, const fs::path& out) {
             return MediaSanitizer::reencodeGIF(ShareSource{source, u"a.gif"_s, ItemKind::file}, out);
         },
         SanitizeRoute::reencoded},
        {"a still written anew", [](const auto& f) { return still(f, u"a.png"_s); },
         [](const fs::path& source, const fs::path& out) {
             const auto image = ImageSource::open(source);
             return MediaSanitizer::reencodeStill(ShareSource{source, u"a.png"_s, ItemKind::file}, *image, out);
         },
         SanitizeRoute::reencoded},
        {"a movie", [](const auto& f) { return movie(f, u"a.mp4"_s); }, sanitized(u"a.mp4"_s), SanitizeRoute::inPlace},
        {"a FLAC", [](const auto& f) { return sound(f, u"a.flac"_s, {}); }, sanitized(u"a.flac"_s),
         SanitizeRoute::inPlace},
        {"an M4A copy", [](const auto& f) { return sound(f, u"a.m4a"_s, {u"-c:a"_s, u"aac"_s}); },
         sanitized(u"a.m4a"_s), SanitizeRoute::passthrough},
        {"a movie copy",
         [&](const auto& f) {
             // A box that runs past the end stops the byte cleaner, not the movie library.
             return patched(movie(f, u"a.mp4"_s), [](QByteArray b) { return b + QByteArray("\0\0\x10\0junk", 8); });
         },
         sanitized(u"a.mp4"_s), SanitizeRoute::passthrough},
        {"a sound coded anew", [](const auto& f) { return sound(f, u"a.ogg"_s, {u"-c:a"_s, u"libvorbis"_s}); },
         sanitized(u"a.ogg"_s), SanitizeRoute::reencoded},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path source = row.make(test::freshFolder("source"));
        const fs::path out = test::freshFolder("out");
        {
            const std::lock_guard lock(syncedLock);
            synced.clear();
        }
        const SanitizedFile made = row.run(source, out);
        EXPECT_EQ(made.route, row.route);
        const std::lock_guard lock(syncedLock);
        EXPECT_EQ(std::ranges::count(synced, made.url), 1);
    }
}

TEST(MediaSanitizer, ACutPictureIsNeverPassedOffAsACopy)
{
    // A cut file may be drawn anew or refused, but never sent as if it were the whole picture.
    const fs::path folder = test::freshFolder("source");
    const mode_t umask = ::umask(027);
    for (const QString& name : {u"a.jpg"_s, u"a.png"_s}) {
        const fs::path whole = still(folder, name);
        const fs::path cut = folder / ("cut-" + name.toStdString());
        fs::copy_file(whole, cut);
        fs::resize_file(cut, fs::file_size(whole) * 3 / 4);
        try {
            const SanitizedFile made =
                MediaSanitizer::sanitize(ShareSource{cut, name, ItemKind::photo}, test::freshFolder("out"));
            EXPECT_EQ(made.route, SanitizeRoute::reencoded) << name.toStdString();
            EXPECT_EQ(fs::status(made.url).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        } catch (const MediaSanitizerError& error) {
            EXPECT_EQ(error.reason(), MediaSanitizerError::Reason::unreadableImage) << name.toStdString();
        }
    }
    ::umask(umask);
}

// Every route reads the file that was opened, whatever comes to lie at its path after the open: a copy of
// something else, or nothing.
TEST(MediaSanitizer, EveryRouteReadsTheFileAsItWasOpened)
{
    const fs::path folder = test::freshFolder("source");
    test::writeFile(folder / "notes.txt", "shopping: bread, milk");
    const std::vector<fs::path> originals{still(folder, u"a.png"_s), movie(folder, u"clip.mp4"_s),
                                          folder / "notes.txt"};
    enum class Then { movedAway, replaced };
    for (const fs::path& original : originals) {
        const QString name = text(original.filename());
        const SanitizedFile expected =
            MediaSanitizer::sanitize(ShareSource{original, name, ItemKind::file}, test::freshFolder("out"));
        for (const Then then : {Then::movedAway, Then::replaced}) {
            const std::string what = original.filename().string() + (then == Then::replaced ? " replaced" : " moved");
            const fs::path path = test::freshFolder("in") / original.filename();
            fs::copy_file(original, path);
            const InputFile input = InputFile::open(path);
            fs::rename(path, path.parent_path() / "elsewhere");
            if (then == Then::replaced)
                test::writeFile(path, "Jan Kowalski, ul. Polna 1, Warszawa");
            const SanitizedFile made =
                MediaSanitizer::sanitize(ShareSource{path, name, ItemKind::file}, input, test::freshFolder("out"));
            EXPECT_EQ(made.name, expected.name) << what;
            EXPECT_EQ(made.type, expected.type) << what;
            EXPECT_EQ(made.route, expected.route) << what;
            EXPECT_EQ(fs::file_size(made.url), fs::file_size(expected.url)) << what;
            if (made.route == SanitizeRoute::untouched)
                EXPECT_EQ(test::readFile(made.url), test::readFile(original)) << what;
        }
    }
}

TEST(MediaSanitizer, TheDecoderJudgesAJPEGWhoseSegmentsDoNotLineUp)
{
    // Stray bytes and a missing end marker leave every block coded; a cut leaves blocks the decoder fills in.
    const QByteArray photo = test::readFile(still(test::freshFolder("source"), u"a.jpg"_s));
    const auto tables = photo.indexOf("\xFF\xDB");
    ASSERT_GT(tables, 0);
    const std::pair<QByteArray, bool> cases[] = {
        {photo, true},
        {photo.chopped(2), true},
        {photo.left(tables) + QByteArray(2, '\0') + photo.mid(tables), true},
        {photo.left(photo.size() / 2), false},
        {photo.left(photo.size() - 40), false},
    };
    for (const auto& [bytes, whole] : cases)
        EXPECT_EQ(ImageCodecs::jpegCodedWhole(view(bytes)), whole) << bytes.size();
}

TEST(MediaSanitizer, NamesFollowTheContent)
{
    const fs::path folder = test::freshFolder("source");
    const fs::path jpeg = still(folder, u"a.jpg"_s);
    const fs::path mp4 = movie(folder, u"m.mp4"_s);
    struct Row {
        fs::path file;
        QString name;
        ItemKind kind;
        QString expected;
        ItemKind madeKind;
        SanitizeRoute route;
    };
    const Row rows[] = {
        {jpeg, u"scan.txt"_s, ItemKind::file, u"scan.jpg"_s, ItemKind::photo, SanitizeRoute::inPlace},
        {jpeg, u"scan"_s, ItemKind::file, u"scan.jpg"_s, ItemKind::photo, SanitizeRoute::inPlace},
        {jpeg, u"photo.jpeg"_s, ItemKind::file, u"photo.jpeg"_s, ItemKind::photo, SanitizeRoute::inPlace},
        // Text and ask items travel as they are, whatever their bytes.
        {jpeg, u"note.txt"_s, ItemKind::text, u"note.txt"_s, ItemKind::text, SanitizeRoute::untouched},
        {mp4, u"clip.mov"_s, ItemKind::file, u"clip.mp4"_s, ItemKind::video, SanitizeRoute::inPlace},
        {mp4, u"clip.avi"_s, ItemKind::file, u"clip.mp4"_s, ItemKind::video, SanitizeRoute::inPlace},
    };
    for (const Row& row : rows) {
        const fs::path out = test::freshFolder("out");
        const SanitizedFile made = MediaSanitizer::sanitize(ShareSource{row.file, row.name, row.kind}, out);
        EXPECT_EQ(made.name, row.expected) << row.name.toStdString();
        EXPECT_EQ(made.kind, row.madeKind) << row.name.toStdString();
        EXPECT_EQ(made.route, row.route) << row.name.toStdString();
        if (row.route == SanitizeRoute::untouched)
            EXPECT_EQ(test::readFile(made.url), test::readFile(row.file));
    }
}

TEST(MediaSanitizer, RefusesWhatItCannotReadAndLeavesNothing)
{
    const fs::path folder = test::freshFolder("source");
    const auto write = [&](const char* name, const QByteArray& bytes) {
        test::writeFile(folder / name, bytes);
        return folder / name;
    };
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path zero = folder / "zero";
    fs::create_symlink("/dev/zero", zero);
    // The tag that Monkey's Audio, Musepack and WavPack end with, saying who.
    const QByteArray item = QByteArray("\x0C\0\0\0\0\0\0\0", 8) + "Comment\0Jan Kowalski";
    QByteArray apeTag = item + "APETAGEX";
    for (const quint32 field : {2000u, quint32(item.size() + 32), 1u, 0u})
        Bytes::appendU32LE(field, apeTag);
    apeTag += QByteArray(8, '\0');
    // A film that says it lasts ten seconds and holds one: its copy would be a part of what was meant.
    const auto cut = [&] {
        QByteArray film = test::readFile(ffmpeg(
            folder, u"cut.mkv"_s,
            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=10"_s, u"-t"_s, u"1"_s, u"-c:v"_s, u"mjpeg"_s}));
        const auto length = film.indexOf("\x44\x89\x88"); // the segment's duration, a double in milliseconds
        if (length < 0)
            return QByteArray();
        const double said = 10000;
        quint64 bits = 0;
        std::memcpy(&bits, &said, sizeof bits);
        for (int i = 0; i < 8; ++i)
            film[length + 3 + i] = char(bits >> (56 - 8 * i));
        return film;
    }();
    ASSERT_FALSE(cut.isEmpty());
    // Marks of game music with nothing after them: a score whose reader cannot say how long it plays.
    const QByteArray emptyGameMusic = "Vgm " + QByteArray(252, '\0');
    const QByteArray damagedSmjpeg = [&] {
        QByteArray film = test::readFile(ffmpeg(folder, u"clip.smjpeg"_s,
                                                {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=32x24:rate=5"_s, u"-t"_s,
                                                 u"0.4"_s, u"-c:v"_s, u"mjpeg"_s, u"-f"_s, u"smjpeg"_s}));
        return film.insert(film.lastIndexOf("vidD"), "what");
    }();
    ASSERT_TRUE(damagedSmjpeg.contains("what"));
    using R = MediaSanitizerError::Reason;
    struct Row {
        fs::path file;
        QString name;
        std::optional<R> refused;
    };
    const Row rows[] = {
        {write("empty", {}), u"x.jpg"_s, R::unreadableImage},
        {write("empty", {}), u"x.mov"_s, R::noVideoTrack},
        {write("empty", {}), u"x.zip"_s, std::nullopt},
        {write("broken", QByteArray("\xFF\xD8\xFF\xE0garbage", 11)), u"x.bin"_s, R::unreadableImage},
        {write("drawing", "<svg xmlns='http://www.w3.org/2000/svg'/>"), u"x.svg"_s, std::nullopt},
        {write("pdf", "%PDF-1.4\n"), u"x.pdf"_s, std::nullopt},
        // C source that defines a width and a height, as an X bitmap begins, is no picture without its bits.
        {write("header", "#define SCREEN_width 320\n#define SCREEN_height 240\nint main(void) { return 0; }\n"),
         u"lcd.h"_s, std::nullopt},
        {write("notes", "P1 10 points for the first item\n"), u"notes.txt"_s, std::nullopt},
        {write("short", QByteArray("\0\0\0\x08moov\0\0\0", 11)), u"x.dat"_s, std::nullopt},
        // One header of an MPEG audio frame, as any binary file may begin, with no frame after it where it says.
        {write("words", "ID3 tags name the artist of a song."), u"x.txt"_s, std::nullopt},
        {write("one frame", QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(2000, '\0')), u"x.bin"_s, std::nullopt},
        {write("one AC-3 frame", QByteArray("\x0B\x77\0\0\x1C\x40", 6) + QByteArray(4000, '\0')), u"x.bin"_s,
         std::nullopt},
        {folder, u"folder.jpg"_s, R::notAFile},
        {pipe, u"pipe.txt"_s, R::notAFile},
        {zero, u"zero.bin"_s, R::notAFile},
        // A film container that no reader here opens is refused as such, never passed on with its tags.
        {write("ebml", QByteArray("\x1A\x45\xDF\xA3", 4) + "Jan Kowalski"), u"x.mkv"_s, R::unreadableMovie},
        {write("empty", {}), u"x.flv"_s, R::unreadableMovie},
        {write("ape", "MAC " + QByteArray(62, '\0') + apeTag), u"x.bin"_s, R::unreadableMovie},
        {write("musepack", "MPCK" + QByteArray(40, '\0') + apeTag), u"x.mpc"_s, R::unreadableMovie},
        {write("wavpack", "wvpk" + QByteArray("\x20\0\0\0\x10\x04", 6) + QByteArray(22, '\0') + apeTag), u"x.bin"_s,
         R::unreadableMovie},
        // Nothing here reads OptimFROG, known by its bytes and by its names; a TAK file that its reader opens
        // and no sound comes out of stays here too.
        {write("optimfrog", "OFR " + QByteArray(60, '\0') + apeTag), u"x.bin"_s, R::unreadableMovie},
        {write("optimfrog", "OFR " + QByteArray(60, '\0') + apeTag), u"x.ofr"_s, R::unreadableMovie},
        {write("empty", {}), u"x.ofs"_s, R::unreadableMovie},
        {write("tak", "tBaK" + QByteArray(60, '\0') + apeTag), u"x.bin"_s, R::exportFailed},
        // Coded anew, a score of a few kilobytes that plays for hours would hold the helper for minutes.
        {write("endless", endlessTrackerModule()), u"x.mod"_s, R::tooLarge},
        // So would a small sound that holds more than half an hour at a rate of a few hertz.
        {write("slow dsf", dsf({}, 16)), u"x.dsf"_s, R::tooLarge},
        {write("slow iff", eightBitSoundAt(1, 4096)), u"x.bin"_s, R::tooLarge},
        {write("empty", {}), u"x.tak"_s, R::exportFailed},
        // Nothing here writes RealVideo so that it reads back.
        {ffmpeg(folder, u"film.rm"_s,
                {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=10"_s, u"-t"_s, u"1"_s, u"-c:v"_s, u"rv10"_s,
                 u"-metadata"_s, u"comment=Jan Kowalski"_s}),
         u"film.rm"_s, R::exportFailed},
        {write("cut.mkv", cut), u"cut.mkv"_s, R::exportFailed},
        {write("game music", emptyGameMusic), u"x.bin"_s, R::tooLarge},
        // The reader here cannot tell how long an Atari score plays: it would play on for ever.
        {write("atari music", atariMusic()), u"x.bin"_s, R::tooLarge},
        {write("atari music", atariMusic()), u"tune.sap"_s, R::tooLarge},
        {write("sap notes", "SAP\r\nnotes of the meeting\r\n"), u"notes.bin"_s, std::nullopt},
        // Names that other programs' everyday files bear too: the bytes tell, and a document stays a document.
        {write("logon shortcut", "[System]\r\nName=PRD\r\n"), u"Logon.sap"_s, std::nullopt},
        {write("signature file", "Signature-Version: 1.0\r\n"), u"MANIFEST.SF"_s, std::nullopt},
        {write("interchange text", "<MIFFile 7.00>\n"), u"chapter.mif"_s, std::nullopt},
        {write("viewer notes", "notes\n"), u"notes.xv"_s, std::nullopt},
        // A chunk that the reader does not know, before the last frame: the copy would end early.
        {write("damaged smjpeg", damagedSmjpeg), u"x.bin"_s, R::exportFailed},
        // Pictures that no decoder here reads, known by their bytes under any name and by their names alone.
        {write("large layered", QByteArray("8BPS\0\x02", 6) + "Jan Kowalski"), u"x.bin"_s, R::unreadableImage},
        {write("jpeg xr", QByteArray("II\xBC\x01", 4) + "Jan Kowalski"), u"x.bin"_s, R::unreadableImage},
        {write("empty", {}), u"x.psb"_s, R::unreadableImage},
        {write("empty", {}), u"x.jxr"_s, R::unreadableImage},
        {write("empty", {}), u"x.cur"_s, R::unreadableImage},
    };
    for (const Row& row : rows) {
        const fs::path out = test::freshFolder("out");
        try {
            const SanitizedFile made = MediaSanitizer::sanitize(ShareSource{row.file, row.name, ItemKind::file}, out);
            EXPECT_FALSE(row.refused) << row.name.toStdString();
            EXPECT_EQ(made.route, SanitizeRoute::untouched) << row.name.toStdString();
        } catch (const MediaSanitizerError& error) {
            EXPECT_EQ(std::optional(error.reason()), row.refused) << row.name.toStdString();
            EXPECT_TRUE(fs::is_empty(out)) << row.name.toStdString();
        }
    }
}

// A disk that fills while a copy is written leaves no part of it, whichever route was writing.
TEST(MediaSanitizer, AFullDiskLeavesNothingBehind)
{
    constexpr const char* variable = "PLIVOK_TEST_TMPFS_OUT";
    const auto tmpfs = qEnvironmentVariable(variable);
    if (tmpfs.isEmpty()) {
        test::rerunOnATmpfs(variable, "MediaSanitizer.AFullDiskLeavesNothingBehind", "16k");
        return;
    }
    const fs::path folder = test::freshFolder("source");
    const auto picture = [&](const QString& name) {
        const auto out = folder / name.toStdString();
        test::tool(u"convert"_s, {u"-size"_s, u"320x240"_s, u"plasma:fractal"_s, text(out)});
        test::tool(u"exiftool"_s, QStringList{u"-q"_s, u"-overwrite_original"_s} + stillTags + QStringList{text(out)});
        return out;
    };
    const fs::path files[] = {picture(u"a.jpg"_s), picture(u"a.png"_s),
                              ffmpeg(folder, u"a.flac"_s,
                                     QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine"_s, u"-t"_s, u"5"_s} + soundTags
                                         + QStringList{u"-c:a"_s, u"flac"_s})};
    const fs::path out = tmpfs.toStdString();
    for (const fs::path& file : files) {
        ASSERT_GT(fs::file_size(file), 32 * 1024) << file; // more than the disk holds, without its tags too
        const QString name = QString::fromStdString(file.filename().string());
        EXPECT_THROW((void)MediaSanitizer::sanitize(ShareSource{file, name, ItemKind::file}, out), MediaSanitizerError)
            << name.toStdString();
        EXPECT_TRUE(fs::is_empty(out)) << name.toStdString();
    }
}

TEST(MediaSanitizer, OnlyMpegAudioBehindAnId3TagIsTakenForMp3)
{
    const fs::path folder = test::freshFolder("source");
    const std::pair<fs::path, QString> streams[] = {
        {sound(folder, u"a.flac"_s, {}), u"tagged.flac"_s},
        {sound(folder, u"a.aac"_s, {u"-c:a"_s, u"aac"_s, u"-f"_s, u"adts"_s}), u"tagged.aac"_s},
    };
    for (const auto& [stream, name] : streams) {
        QByteArray tagged("ID3\x04\x00\x00\x00\x00\x00\x0A", 10);
        tagged.append(QByteArray(10, '\0'));
        tagged.append(test::readFile(stream));
        const fs::path file = folder / name.toStdString();
        test::writeFile(file, tagged);
        const fs::path out = test::freshFolder("out");
        try {
            const SanitizedFile made = MediaSanitizer::sanitize(ShareSource{file, name, ItemKind::file}, out);
            EXPECT_NE(made.type, u"audio/mpeg"_s) << name.toStdString();
            EXPECT_EQ(leaks(made.url), QStringList{}) << name.toStdString();
        } catch (const MediaSanitizerError& error) {
            ADD_FAILURE() << name.toStdString() << ": " << error.what();
        }
    }
}

// One-bit sound, which no tool here writes, decodes at a rate no AAC encoder takes: it is coded anew at one
// it does, under its own name or none.
TEST(MediaSanitizer, DsdSoundsLeaveCodedAnewWithoutTheirTags)
{
    const fs::path folder = test::freshFolder("source");
    const std::tuple<QByteArray, QString, QString> rows[] = {
        {dsf(id3("COMM", "Kanonix KX-100")), u"song.dsf"_s, u"song.m4a"_s},
        {dsf(id3("COMM", "Kanonix KX-100")), u"x.bin"_s, u"x.m4a"_s},
        {dff(), u"song.dff"_s, u"song.m4a"_s},
        {dff(), u"x.bin"_s, u"x.m4a"_s},
    };
    for (const auto& [bytes, name, sent] : rows) {
        SCOPED_TRACE(name.toStdString() + (bytes.startsWith("DSD ") ? " (DSF)" : " (DFF)"));
        const fs::path file = folder / "in";
        test::writeFile(file, bytes);
        const SanitizedFile made =
            MediaSanitizer::sanitize(ShareSource{file, name, ItemKind::file}, test::freshFolder("out"));
        EXPECT_EQ(made.route, SanitizeRoute::reencoded);
        EXPECT_EQ(made.name, sent);
        EXPECT_EQ(made.type, u"audio/x-m4a"_s);
        EXPECT_FALSE(test::readFile(made.url).contains("Kanonix"));
        EXPECT_EQ(leaks(made.url), QStringList{});
        EXPECT_EQ(test::tool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_name"_s, u"-of"_s,
                                            u"csv=p=0"_s, text(made.url)})
                      .trimmed(),
                  "aac");
    }
}

// A sound coded anew keeps its own rate where AAC has one, else the least above it, so nothing of it is
// lost and no low rate swells to the highest; only what goes past 48 kHz comes down to it.
TEST(MediaSanitizer, SoundsCodedAnewKeepTheLeastRateThatHoldsTheirOwn)
{
    const fs::path folder = test::freshFolder("source");
    const std::pair<QByteArray, QByteArray> rows[] = {
        {eightBitSoundAt(7000), "7350"},
        {eightBitSoundAt(22000), "22050"},
        {eightBitSoundAt(8000), "8000"},
        {dsf({}), "48000"},
    };
    for (const auto& [bytes, rate] : rows) {
        SCOPED_TRACE(rate.toStdString());
        const fs::path file = folder / "in";
        test::writeFile(file, bytes);
        const SanitizedFile made =
            MediaSanitizer::sanitize(ShareSource{file, u"x.bin"_s, ItemKind::file}, test::freshFolder("out"));
        EXPECT_EQ(made.route, SanitizeRoute::reencoded);
        EXPECT_EQ(test::tool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=sample_rate"_s, u"-of"_s,
                                            u"csv=p=0"_s, text(made.url)})
                      .trimmed(),
                  rate);
    }
}

TEST(MediaSanitizer, WritesGifsAndStillsAnew)
{
    // What the cleaners and the copies cannot take is decoded and written anew, under its own format's name.
    const fs::path folder = test::freshFolder("source");
    const fs::path gif = still(folder, u"a.gif"_s);
    const SanitizedFile made =
        MediaSanitizer::reencodeGIF(ShareSource{gif, u"anim.webp"_s, ItemKind::file}, test::freshFolder("out"));
    EXPECT_EQ(made.name, u"anim.gif"_s);
    EXPECT_EQ(test::pixels(made.url), test::pixels(gif));
    // Frames of the screen's colours around one of its own: the colours of each stay its own.
    const fs::path frames = folder / "frames.gif";
    test::tool(u"convert"_s, {u"-size"_s, u"8x8"_s, u"xc:red"_s, u"xc:blue"_s, u"xc:red"_s, text(frames)});
    const SanitizedFile again =
        MediaSanitizer::reencodeGIF(ShareSource{frames, u"frames.gif"_s, ItemKind::file}, test::freshFolder("out"));
    EXPECT_EQ(test::pixels(again.url), test::pixels(frames));

    const auto eightBit = folder / "b.png";
    const fs::path profile = "/usr/share/color/icc/ghostscript/srgb.icc";
    test::tool(u"convert"_s, QStringList{u"-size"_s, u"64x48"_s, u"gradient:red-blue"_s, u"-depth"_s, u"8"_s}
                                 + (fs::exists(profile) ? QStringList{u"-profile"_s, text(profile)} : QStringList{})
                                 + QStringList{text(eightBit)});
    const auto image = ImageSource::open(eightBit);
    ASSERT_TRUE(image);
    const SanitizedFile png = MediaSanitizer::reencodeStill(ShareSource{image->path, u"b"_s, ItemKind::file}, *image,
                                                            test::freshFolder("out"));
    EXPECT_EQ(png.name, u"b.png"_s);
    EXPECT_EQ(png.type, u"image/png"_s);
    EXPECT_EQ(test::pixels(png.url), test::pixels(image->path));
    const QString description = u"ICC_Profile:ProfileDescription"_s;
    EXPECT_EQ(test::tags(png.url).value(description), test::tags(eightBit).value(description))
        << "the colour profile stays";
}

TEST(MediaSanitizer, SensitiveTagsByName)
{
    const std::pair<const char*, bool> cases[] = {
        {"location", true}, {"location-eng", true},   {"com.apple.quicktime.make", true},
        {"Model", true},    {"udta/%A9xyz", true},    {"com.apple.quicktime.software", true},
        {"title", false},   {"creation_time", false}, {"", false},
    };
    for (const auto& [key, sensitive] : cases)
        EXPECT_EQ(MediaSanitizer::isSensitive(QString::fromLatin1(key)), sensitive) << key;
}

TEST(MediaSanitizer, MovieCopiesKeepFramesAndTurnAndDropTags)
{
    const fs::path folder = test::freshFolder("source");
    const fs::path source = movie(folder, u"a.mp4"_s);
    test::tool(u"exiftool"_s, QStringList{u"-q"_s, u"-overwrite_original"_s} + movieTags + QStringList{text(source)});
    const auto file = MovieFile::open(source, "mov");
    ASSERT_TRUE(file);
    for (const char* muxer : {"mp4", "mov"}) {
        const fs::path out = test::freshFolder("out") / (std::string("copy.") + muxer);
        ASSERT_TRUE(file->remux(out, muxer, [](MovieFile::Track t) { return t != MovieFile::Track::other; }, {}));
        EXPECT_EQ(leaks(out), QStringList{}) << muxer;
        EXPECT_EQ(test::decodedFrames(out), test::decodedFrames(source)) << muxer;
        const QJsonObject tags = test::tags(out);
        EXPECT_EQ(tags.value(u"Composite:Rotation"_s).toInt(), 270) << muxer;
        EXPECT_FALSE(test::hasAnyTag(tags, {u"Encoder"_s, u"Software"_s})) << muxer;
    }
}

TEST(MediaSanitizer, TheCheckAfterWritingCatchesWhatACleanerLeft)
{
    const fs::path folder = test::freshFolder("source");
    const fs::path tagged = still(folder, u"tagged.jpg"_s);
    test::tool(u"exiftool"_s, QStringList{u"-q"_s, u"-overwrite_original"_s} + stillTags + QStringList{text(tagged)});
    const auto source = ImageSource::open(tagged);
    ASSERT_TRUE(source);
    const SanitizedFile clean =
        MediaSanitizer::sanitize(ShareSource{tagged, u"a.jpg"_s, ItemKind::file}, test::freshFolder("out"));

    const auto variant = [&](const char* name, const QStringList& tags) {
        const fs::path copy = folder / name;
        fs::copy_file(clean.url, copy);
        test::tool(u"exiftool"_s, QStringList{u"-q"_s, u"-overwrite_original"_s} + tags + QStringList{text(copy)});
        return copy;
    };
    const std::pair<fs::path, bool> cases[] = {
        {clean.url, true},
        {tagged, false},
        {variant("gps.jpg", {u"-GPSLatitude=1"_s, u"-GPSLatitudeRef=N"_s}), false},
        {variant("make.jpg", {u"-Make=Kanonix"_s}), false},
        {variant("owner.jpg", {u"-OwnerName=Jan"_s}), false},
        {variant("turned.jpg", {u"-Orientation#=1"_s}), false},
    };
    for (const auto& [written, passes] : cases)
        EXPECT_EQ(MediaSanitizer::verifyImage(written, *source), passes) << written.filename();
}

TEST(MediaSanitizer, APictureWithBytesAfterItKeepsItsImageWhole)
{
    // Phones append a motion photo's video, makers a trailer, some tools padding: the picture stays as it was
    // taken, only what follows it is cut.
    const fs::path folder = test::freshFolder("source");
    const fs::path clip = movie(folder, u"clip.mp4"_s);
    struct Row {
        QString name;
        QByteArray after;
        const char* scan; // where the image's own coded data begins
    };
    const Row rows[] = {
        {u"motion.jpg"_s, test::readFile(clip), "\xFF\xDA"},
        {u"padded.jpg"_s, QByteArray(1 << 20, '\0'), "\xFF\xDA"},
        {u"trailer.png"_s, "maker's trailer: KX-100 SN-4711", "IDAT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const fs::path source = still(folder, row.name);
        test::tool(u"exiftool"_s,
                   QStringList{u"-q"_s, u"-overwrite_original"_s} + stillTags + QStringList{text(source)});
        const QByteArray image = test::readFile(source);
        test::writeFile(source, image + row.after);

        const SanitizedFile made =
            MediaSanitizer::sanitize(ShareSource{source, row.name, ItemKind::photo}, test::freshFolder("out"));

        EXPECT_EQ(made.route, SanitizeRoute::inPlace);
        EXPECT_EQ(leaks(made.url), QStringList{});
        // From its coded data to its end the copy is the source's image byte for byte, and nothing follows.
        const QByteArray written = test::readFile(made.url);
        const auto coded = image.indexOf(row.scan);
        ASSERT_GT(coded, 0);
        EXPECT_EQ(written.mid(written.indexOf(row.scan)), image.mid(coded));
        EXPECT_EQ(test::pixels(made.url), test::pixels(source));
    }
}

// Editors and cameras leave old metadata in padding and in parts of their own. A name hidden in one part of
// a film or a GIF leaves with neither; padding and a film's unknown boxes are blanked where they are.
TEST(MediaSanitizer, ANameHiddenInAPartOfAFilmOrAGIFStaysHere)
{
    const QByteArray name = "Jan Kowalski";
    const auto box = [](const char* type, const QByteArray& payload) {
        QByteArray bytes;
        Bytes::appendU32BE(quint32(payload.size() + 8), bytes);
        return bytes + QByteArray(type, 4) + payload;
    };
    const QByteArray packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:creator=\""
                              + name + "\"/></rdf:RDF></x:xmpmeta>";
    const QByteArray xmpUuid("\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC", 16);

    const fs::path folder = test::freshFolder("source");
    const QByteArray film = test::readFile(ffmpeg(
        folder, u"plain.mp4"_s,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=32x32:rate=5"_s, u"-t"_s, u"1"_s, u"-c:v"_s, u"libx264"_s}));
    // ffmpeg writes the movie box last, so a box added to it or after it moves no sample.
    const auto moovAt = film.lastIndexOf("moov") - 4;
    ASSERT_EQ(qsizetype(Bytes::readU32BE(view(film), moovAt)), film.size() - moovAt);
    const auto inMoov = [&](const QByteArray& child) {
        QByteArray bytes = film + child;
        QByteArray size;
        Bytes::appendU32BE(quint32(bytes.size() - moovAt), size);
        return bytes.replace(moovAt, 4, size);
    };
    test::tool(u"convert"_s, {u"-size"_s, u"8x8"_s, u"xc:red"_s, text(folder / "plain.gif")});
    const QByteArray gif = test::readFile(folder / "plain.gif");
    ASSERT_TRUE(gif.endsWith(';'));
    const auto beforeTrailer = [&](const QByteArray& block) { return gif.chopped(1) + block + ';'; };
    // Cameras name their maker in each track's handler.
    const auto handled = [&](const QString& file) {
        return test::readFile(ffmpeg(folder, file,
                                     {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=32x32:rate=5"_s, u"-t"_s, u"1"_s,
                                      u"-c:v"_s, u"libx264"_s, u"-metadata:s:v"_s, u"handler_name="_s + name}));
    };
    const QByteArray subBlock = char(name.size()) + name + '\0';

    struct Row {
        const char* part;
        QByteArray bytes;
        QString file;
        SanitizeRoute route;
    };
    const Row rows[] = {
        {"a free box", film + box("free", name), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"a skip box", film + box("skip", name), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"a top-level box of an unknown type", film + box("abcd", name), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"a free box in the movie box", inMoov(box("free", name)), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"the XMP uuid box", film + box("uuid", xmpUuid + packet), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"XMP_ in udta", inMoov(box("udta", box("XMP_", packet))), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"Xtra in udta", inMoov(box("udta", box("Xtra", name))), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"bytes after the last box", film + name + name, u"a.mp4"_s, SanitizeRoute::passthrough},
        {"an MP4 track's handler name", handled(u"handled.mp4"_s), u"a.mp4"_s, SanitizeRoute::inPlace},
        {"a QuickTime track's handler name", handled(u"handled.mov"_s), u"a.mov"_s, SanitizeRoute::inPlace},
        {"a GIF comment", beforeTrailer("\x21\xFE" + subBlock), u"a.gif"_s, SanitizeRoute::inPlace},
        {"a GIF application extension", beforeTrailer("\x21\xFF\x0BXMP DataXMP" + subBlock), u"a.gif"_s,
         SanitizeRoute::inPlace},
        {"a GIF plain-text extension",
         beforeTrailer(QByteArray("\x21\x01\x0C\0\0\0\0\x08\0\x08\0\x08\x08\x01\x00", 15) + subBlock), u"a.gif"_s,
         SanitizeRoute::inPlace},
        {"bytes after a GIF's trailer", gif + name, u"a.gif"_s, SanitizeRoute::inPlace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        test::writeFile(folder / "in", row.bytes);
        const fs::path out = test::freshFolder("out");
        const SanitizedFile made = MediaSanitizer::sanitize(ShareSource{folder / "in", row.file, ItemKind::file}, out);
        const QByteArray written = test::readFile(made.url);
        EXPECT_FALSE(written.contains(name));
        EXPECT_EQ(made.route, row.route);
        if (row.route == SanitizeRoute::inPlace && !row.file.endsWith(u".gif"_s))
            EXPECT_EQ(written.size(), row.bytes.size()) << "every offset stays";
    }
}

/// How many seconds of sound ffmpeg decodes from a file.
double playedFor(const fs::path& file)
{
    const QByteArray samples =
        test::tool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, text(file), u"-map"_s, u"0:a"_s, u"-ac"_s, u"1"_s,
                                 u"-ar"_s, u"8000"_s, u"-f"_s, u"s16le"_s, u"-"_s});
    return double(samples.size()) / (2 * 8000);
}

// Screen recorders, camcorders and editors write these; each is copied track for track into a file of its
// own kind, without what tells where, on what or by whom.
TEST(MediaSanitizer, FilmsAndSoundsOfEveryContainerTheLibrariesReadLeaveClean)
{
    const QStringList tags = {u"-metadata"_s, u"comment=Jan Kowalski"_s, u"-metadata"_s, u"make=Kanonix"_s,
                              u"-metadata"_s, u"location=+52.1+021.0/"_s};
    const QStringList picture = {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=10"_s};
    const QStringList tone = {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440"_s};
    const QStringList second = {u"-t"_s, u"1"_s};
    // A DVD camcorder keeps its maker, model and owner in packets of a stream of its own, which players skip:
    // here in a pack of their own before the film's first.
    const auto recorderPacket = [](const QByteArray& film) {
        const QByteArray said = "Kanonix KX-100, Jan Kowalski";
        const bool mpeg2 = (quint8(film[4]) & 0xC0) == 0x40;
        QByteArray packet("\0\0\x01\xBF", 4);
        Bytes::appendU16BE(quint16(said.size()), packet);
        return film.left(mpeg2 ? 14 + (film[13] & 7) : 12) + packet + said + film;
    };
    // A camera keeps its maker, model and serial number in a chunk of the AVI's stream header, here where
    // ffmpeg leaves room for an index.
    const auto makerChunk = [](const QByteArray& film) {
        const QByteArray said = "Kanonix KX-100 SN-4711";
        const auto format = film.indexOf("strf");
        const auto room = format + 8 + ((Bytes::readU32LE(view(film), format + 4) + 1) & ~1U);
        if (format < 0 || film.mid(room, 4) != "JUNK")
            return QByteArray();
        QByteArray chunk = "strd";
        Bytes::appendU32LE(quint32(said.size()), chunk);
        chunk += said + "JUNK";
        Bytes::appendU32LE(Bytes::readU32LE(view(film), room + 4) - quint32(chunk.size() - 4), chunk);
        return QByteArray(film).replace(room, chunk.size(), chunk);
    };
    // The WavPack tool keeps the header of the WAV it was made from, with that file's own chunks, in a
    // sub-block of the first block; the block's size grows with it.
    const auto wavHeader = [](const QByteArray& sound) {
        if (!sound.startsWith("wvpk"))
            return QByteArray();
        const QByteArray comment = "Jan Kowalski";
        QByteArray header = "RIFF";
        Bytes::appendU32LE(quint32(60 + comment.size()), header);
        header += "WAVEfmt ";
        Bytes::appendU32LE(16, header);
        header += QByteArray(16, '\x01') + "LIST";
        Bytes::appendU32LE(quint32(12 + comment.size()), header);
        header += "INFOICMT";
        Bytes::appendU32LE(quint32(comment.size()), header);
        header += comment;
        QByteArray subBlock = QByteArray(1, '\x21') + char(header.size() / 2) + header;
        QByteArray block = sound;
        block.insert(32, subBlock);
        QByteArray size;
        Bytes::appendU32LE(Bytes::readU32LE(view(sound), 4) + quint32(subBlock.size()), size);
        return block.replace(4, 4, size);
    };
    // A camcorder's day and hour of recording (23 July 2011, 12:11:10) in the first free packs of the video
    // auxiliary blocks of every DV frame, which ffmpeg's encoder leaves blank.
    const auto recordedOn = [](const QByteArray& film) {
        QByteArray out = film;
        for (auto frame = out.indexOf("\x1F\x07\x00"); frame >= 0; frame = out.indexOf("\x1F\x07\x00", frame + 1))
            for (qsizetype p = frame; p + 80 <= std::min(out.size(), frame + 144000); p += 80)
                for (qsizetype q = p + 3; (quint8(out[p]) >> 5) == 2 && q + 10 <= p + 78; q += 5)
                    if (quint8(out[q]) == 0xFF && quint8(out[q + 5]) == 0xFF) {
                        out.replace(q, 10, QByteArray("\x62\xFF\xE3\x07\x11\x63\xFF\x90\x91\xD2", 10));
                        break;
                    }
        return out.contains("\x62\xFF\xE3\x07\x11") ? out : QByteArray();
    };
    // Some writers put an ID3 tag in front of any sound.
    const auto tagInFront = [](const QByteArray& sound) { return id3("COMM", "Jan Kowalski, Kanonix") + sound; };
    struct Row {
        const char* what;
        QString name;
        QStringList arguments;
        QString type;
        ItemKind kind;
        std::function<QByteArray(const QByteArray&)> then = nullptr; // what the recorder adds to ffmpeg's file
        bool exiftoolReads = true; // else its tags are plain text, which the search of the bytes finds
        QString sent = {};         // the name it leaves under, when not its own
        SanitizeRoute route = SanitizeRoute::passthrough;
        const char* aspect = nullptr; // how the picture is drawn, when the film says
        bool holdsTags = true;        // a bare stream has no place for them
        bool bare = false;            // ffmpeg writes bare samples or frames, which `then` wraps
        QByteArray recorded = {};     // bytes of the recorder's own, not text, that must not leave
    };
    const Row rows[] = {
        {"a screen recording", u"screen.webm"_s,
         picture + second + QStringList{u"-c:v"_s, u"libvpx-vp9"_s, u"-deadline"_s, u"realtime"_s}, u"video/webm"_s,
         ItemKind::video},
        {"a Matroska film", u"film.mkv"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"libx264"_s, u"-c:a"_s, u"aac"_s}, u"video/x-matroska"_s,
         ItemKind::video},
        {"a camcorder's AVI", u"MVI_0001.AVI"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"mjpeg"_s, u"-c:a"_s, u"pcm_s16le"_s}, u"video/avi"_s,
         ItemKind::video, makerChunk},
        {"a camera's MPEG-4 AVI", u"MVI_0002.AVI"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"mpeg4"_s, u"-c:a"_s, u"pcm_s16le"_s}, u"video/avi"_s,
         ItemKind::video, makerChunk},
        {"a camera's MPEG-2 AVI", u"MVI_0003.AVI"_s, picture + second + QStringList{u"-c:v"_s, u"mpeg2video"_s},
         u"video/avi"_s, ItemKind::video, makerChunk},
        {"a camera's VP8 AVI", u"MVI_0004.AVI"_s,
         picture + second + QStringList{u"-c:v"_s, u"libvpx"_s, u"-deadline"_s, u"realtime"_s}, u"video/avi"_s,
         ItemKind::video, makerChunk},
        {"a camera's FFV1 AVI", u"MVI_0006.AVI"_s, picture + second + QStringList{u"-c:v"_s, u"ffv1"_s}, u"video/avi"_s,
         ItemKind::video, makerChunk},
        {"a camera's H.264 AVI", u"MVI_0007.AVI"_s, picture + second + QStringList{u"-c:v"_s, u"libx264"_s},
         u"video/avi"_s, ItemKind::video, makerChunk},
        // Nothing here writes HEVC into an AVI under its name: the copy goes into Matroska.
        {"a camera's HEVC AVI", u"MVI_0008.AVI"_s,
         picture + second + QStringList{u"-c:v"_s, u"libx265"_s, u"-x265-params"_s, u"log-level=error:bframes=0"_s},
         u"video/x-matroska"_s, ItemKind::video, namedHEVC, true, u"MVI_0008.mkv"_s, SanitizeRoute::passthrough,
         nullptr, true, true},
        {"a camcorder's transport stream", u"00001.MTS"_s,
         picture + tone + second
             + QStringList{u"-c:v"_s, u"libx264"_s, u"-c:a"_s, u"ac3"_s, u"-mpegts_m2ts_mode"_s, u"1"_s, u"-metadata"_s,
                           u"service_provider=Kanonix KX-100"_s, u"-f"_s, u"mpegts"_s},
         u"video/mp2t"_s, ItemKind::video},
        {"an Ogg Theora film", u"film.ogv"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"libtheora"_s, u"-c:a"_s, u"libvorbis"_s}, u"video/ogg"_s,
         ItemKind::video},
        {"a Flash video", u"clip.flv"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"flv"_s, u"-c:a"_s, u"libmp3lame"_s}, u"video/x-flv"_s,
         ItemKind::video},
        {"a Matroska sound", u"song.mka"_s, tone + second + QStringList{u"-c:a"_s, u"libopus"_s}, u"audio/x-matroska"_s,
         ItemKind::file},
        {"a Windows Media film", u"clip.wmv"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"wmv2"_s, u"-c:a"_s, u"wmav2"_s}, u"video/x-ms-wmv"_s,
         ItemKind::video},
        {"a Windows Media sound", u"song.wma"_s, tone + second + QStringList{u"-c:a"_s, u"wmav2"_s},
         u"audio/x-ms-wma"_s, ItemKind::file},
        {"a WavPack sound", u"song.wv"_s, tone + second + QStringList{u"-c:a"_s, u"wavpack"_s}, u"audio/x-wavpack"_s,
         ItemKind::file, wavHeader, false},
        {"a Matroska film drawn wider than its frames",
         u"wide.mkv"_s,
         picture + second + QStringList{u"-c:v"_s, u"libx264"_s, u"-aspect"_s, u"16:9"_s},
         u"video/x-matroska"_s,
         ItemKind::video,
         nullptr,
         true,
         {},
         SanitizeRoute::passthrough,
         "16:9"},
        {"a bare MPEG-2 video stream",
         u"film.mpg"_s,
         picture + second + QStringList{u"-c:v"_s, u"mpeg2video"_s, u"-f"_s, u"mpeg2video"_s},
         u"video/mpeg"_s,
         ItemKind::video,
         nullptr,
         false,
         {},
         SanitizeRoute::passthrough,
         nullptr,
         false},
        {"an MPEG-1 film", u"film.mpg"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"mpeg1video"_s, u"-r"_s, u"25"_s, u"-c:a"_s, u"mp2"_s},
         u"video/mpeg"_s, ItemKind::video, recorderPacket},
        {"a DVD camcorder's VOB", u"VTS_01_1.VOB"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"mpeg2video"_s, u"-c:a"_s, u"ac3"_s, u"-f"_s, u"vob"_s},
         u"video/mpeg"_s, ItemKind::video, recorderPacket},
        {"a RealAudio voice", u"voice.ra"_s,
         QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=8000"_s} + second
             + QStringList{u"-c:a"_s, u"real_144"_s, u"-ac"_s, u"1"_s, u"-f"_s, u"rm"_s},
         u"audio/vnd.rn-realaudio"_s, ItemKind::file},
        {"a True Audio song", u"song.tta"_s, tone + second + QStringList{u"-c:a"_s, u"tta"_s}, u"audio/x-tta"_s,
         ItemKind::file, nullptr, false},
        {"a True Audio song behind an ID3 tag", u"song.tta"_s, tone + second + QStringList{u"-c:a"_s, u"tta"_s},
         u"audio/x-tta"_s, ItemKind::file, tagInFront, false},
        {"a WavPack song behind an ID3 tag", u"song.wv"_s, tone + second + QStringList{u"-c:a"_s, u"wavpack"_s},
         u"audio/x-wavpack"_s, ItemKind::file, tagInFront, false},
        {"an AC-3 sound behind an ID3 tag", u"sound.ac3"_s, tone + second + QStringList{u"-c:a"_s, u"ac3"_s},
         u"audio/ac3"_s, ItemKind::file, tagInFront, false},
        {"an AC-3 sound behind an ID3 tag, without its name", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"ac3"_s, u"-f"_s, u"ac3"_s}, u"audio/ac3"_s, ItemKind::file,
         tagInFront, false, u"x.ac3"_s},
        {"a DTS sound behind an ID3 tag", u"sound.dts"_s,
         tone + second + QStringList{u"-c:a"_s, u"dca"_s, u"-strict"_s, u"-2"_s}, u"audio/vnd.dts"_s, ItemKind::file,
         tagInFront, false},
        {"a Sun sound", u"voice.snd"_s, tone + second + QStringList{u"-f"_s, u"au"_s}, u"audio/basic"_s, ItemKind::file,
         annotated, false},
        {"a camcorder's MXF", u"C0001.MXF"_s,
         picture + tone + second
             + QStringList{u"-c:v"_s, u"mpeg2video"_s, u"-r"_s, u"25"_s, u"-c:a"_s, u"pcm_s16le"_s, u"-ar"_s,
                           u"48000"_s},
         u"video/x-matroska"_s, ItemKind::video, identified, true, u"C0001.mkv"_s},
        // Sounds without their names, or under another's, are known by their bytes and go the way their own
        // kind goes.
        {"a True Audio song without its name", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"tta"_s, u"-f"_s, u"tta"_s}, u"audio/x-tta"_s, ItemKind::file, nullptr,
         false, u"x.tta"_s},
        {"a Sun sound without its name", u"x.bin"_s, tone + second + QStringList{u"-f"_s, u"au"_s}, u"audio/basic"_s,
         ItemKind::file, annotated, false, u"x.au"_s},
        {"an MXF without its name", u"x.bin"_s,
         picture + tone + second
             + QStringList{u"-c:v"_s, u"mpeg2video"_s, u"-r"_s, u"25"_s, u"-c:a"_s, u"pcm_s16le"_s, u"-ar"_s,
                           u"48000"_s, u"-f"_s, u"mxf"_s},
         u"video/x-matroska"_s, ItemKind::video, identified, true, u"x.mkv"_s},
        {"a WAV without its name", u"x.bin"_s, tone + second + QStringList{u"-f"_s, u"wav"_s}, u"audio/vnd.wave"_s,
         ItemKind::file, nullptr, true, u"x.wav"_s},
        {"a WAV named as an MP3", u"song.mp3"_s, tone + second + QStringList{u"-f"_s, u"wav"_s}, u"audio/vnd.wave"_s,
         ItemKind::file, nullptr, true, u"song.wav"_s},
        {"an AIFF-C without its name", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"pcm_alaw"_s, u"-f"_s, u"aiff"_s}, u"audio/aiff"_s, ItemKind::file,
         nullptr, true, u"x.aiff"_s},
        {"an AIFF-C under its own name", u"x.aifc"_s,
         tone + second + QStringList{u"-c:a"_s, u"pcm_alaw"_s, u"-f"_s, u"aiff"_s}, u"audio/aiff"_s, ItemKind::file,
         nullptr, true, u"x.aiff"_s},
        {"a CAF without its name", u"x.bin"_s, tone + second + QStringList{u"-f"_s, u"caf"_s}, u"audio/x-caf"_s,
         ItemKind::file, nullptr, false, u"x.caf"_s},
        {"an Ogg Vorbis song without its name", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"libvorbis"_s, u"-f"_s, u"ogg"_s}, u"audio/x-m4a"_s, ItemKind::file,
         nullptr, true, u"x.m4a"_s, SanitizeRoute::reencoded},
        {"an Opus song without any extension", u"song"_s,
         tone + second + QStringList{u"-c:a"_s, u"libopus"_s, u"-f"_s, u"opus"_s}, u"audio/x-m4a"_s, ItemKind::file,
         nullptr, true, u"song.m4a"_s, SanitizeRoute::reencoded},
        {"an Ogg FLAC song without its name", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"flac"_s, u"-f"_s, u"ogg"_s}, u"audio/x-m4a"_s, ItemKind::file,
         nullptr, true, u"x.m4a"_s, SanitizeRoute::reencoded},
        {"an MP3 with its tag at the end alone", u"x.bin"_s,
         tone + second + QStringList{u"-id3v2_version"_s, u"0"_s, u"-write_id3v1"_s, u"1"_s, u"-f"_s, u"mp3"_s},
         u"audio/mpeg"_s, ItemKind::file, nullptr, true, u"x.mp3"_s, SanitizeRoute::inPlace},
        {"an ADTS stream with an APE tag at its end", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"aac"_s, u"-write_apetag"_s, u"1"_s, u"-f"_s, u"adts"_s},
         u"audio/x-m4a"_s, ItemKind::file, nullptr, true, u"x.m4a"_s},
        {"an ADTS stream behind an ID3 tag", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"aac"_s, u"-write_id3v2"_s, u"1"_s, u"-f"_s, u"adts"_s},
         u"audio/x-m4a"_s, ItemKind::file, nullptr, true, u"x.m4a"_s},
        // Bare streams of frames, which taggers end with a tag of their own.
        {"an AC-3 stream with an ID3v1 tag at its end", u"x.bin"_s,
         tone + second + QStringList{u"-c:a"_s, u"ac3"_s, u"-f"_s, u"ac3"_s}, u"audio/ac3"_s, ItemKind::file, withID3v1,
         false, u"x.ac3"_s},
        {"an E-AC-3 stream with an APE tag at its end", u"song.eac3"_s,
         tone + second + QStringList{u"-c:a"_s, u"eac3"_s, u"-f"_s, u"eac3"_s}, u"audio/eac3"_s, ItemKind::file,
         withAPE, false},
        {"a DTS stream with an ID3v1 tag at its end", u"x.bin"_s,
         QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=48000"_s, u"-t"_s, u"0.2"_s,
                     u"-ac"_s, u"2"_s, u"-c:a"_s, u"dca"_s, u"-strict"_s, u"-2"_s, u"-f"_s, u"dts"_s},
         u"audio/vnd.dts"_s, ItemKind::file, withID3v1, false, u"x.dts"_s},
        {"a NUT film", u"film.nut"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"libx264"_s, u"-c:a"_s, u"aac"_s}, u"video/x-nut"_s,
         ItemKind::video, nullptr, false},
        {"a SoX sound without its name", u"x.bin"_s,
         tone + second + QStringList{u"-ar"_s, u"8000"_s, u"-f"_s, u"sox"_s}, u"audio/x-sox"_s, ItemKind::file, nullptr,
         false, u"x.sox"_s},
        // Its reader ends every film with an error on the bytes that close it.
        {"an SMJPEG film without its name", u"x.bin"_s,
         picture + second + QStringList{u"-c:v"_s, u"mjpeg"_s, u"-f"_s, u"smjpeg"_s}, u"video/x-smjpeg"_s,
         ItemKind::video, nullptr, false, u"x.smjpeg"_s},
        // A camcorder's frames, each with the day and hour of its recording (23 July 2011) in its packs.
        {"a DV film without its name", u"x.bin"_s,
         QStringList{u"-f"_s,        u"lavfi"_s,
                     u"-i"_s,        u"testsrc=size=720x576:rate=25"_s,
                     u"-f"_s,        u"lavfi"_s,
                     u"-i"_s,        u"sine=frequency=440:sample_rate=48000"_s,
                     u"-t"_s,        u"0.2"_s,
                     u"-pix_fmt"_s,  u"yuv420p"_s,
                     u"-c:v"_s,      u"dvvideo"_s,
                     u"-ac"_s,       u"2"_s,
                     u"-metadata"_s, u"creation_time=2011-07-23T12:11:10"_s,
                     u"-f"_s,        u"dv"_s},
         u"video/x-dv"_s, ItemKind::video, nullptr, false, u"x.dv"_s, SanitizeRoute::passthrough, nullptr, false, false,
         QByteArray("\x62\xFF\xE3\x07\x11", 5)},
        {"a DV film in an AVI",
         u"tape.avi"_s,
         QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=720x576:rate=25"_s, u"-t"_s, u"0.2"_s, u"-pix_fmt"_s,
                     u"yuv420p"_s, u"-c:v"_s, u"dvvideo"_s},
         u"video/avi"_s,
         ItemKind::video,
         recordedOn,
         true,
         {},
         SanitizeRoute::passthrough,
         nullptr,
         true,
         false,
         QByteArray("\x62\xFF\xE3\x07\x11", 5)},
        {"a Windows television recording", u"show.wtv"_s,
         picture + tone + second + QStringList{u"-c:v"_s, u"mpeg2video"_s, u"-c:a"_s, u"mp2"_s, u"-f"_s, u"wtv"_s},
         u"video/x-ms-wtv"_s, ItemKind::video, nullptr, false},
        {"a Creative sound with a text block, without its name", u"x.bin"_s,
         tone + second + QStringList{u"-ar"_s, u"8000"_s, u"-c:a"_s, u"pcm_u8"_s, u"-f"_s, u"voc"_s}, u"audio/x-voc"_s,
         ItemKind::file, voiceWithText, false, u"x.voc"_s},
        {"an astronomy camera's film, without its name", u"x.bin"_s,
         picture + second + QStringList{u"-pix_fmt"_s, u"gray"_s, u"-f"_s, u"rawvideo"_s}, u"video/x-matroska"_s,
         ItemKind::video, astronomyFilm, false, u"x.mkv"_s, SanitizeRoute::passthrough, nullptr, true, true},
        {"a Wave64 sound with a broadcast chunk, without its name", u"x.bin"_s,
         tone + second + QStringList{u"-f"_s, u"w64"_s}, u"audio/x-w64"_s, ItemKind::file, wave64WithBroadcast, false,
         u"x.w64"_s},
        {"an IRCAM sound with a comment, without its name", u"x.bin"_s,
         tone + second + QStringList{u"-f"_s, u"ircam"_s}, u"audio/x-ircam"_s, ItemKind::file, ircamWithComment, false,
         u"x.ircam"_s},
        {"an IRCAM sound under its short name", u"voice.sf"_s, tone + second + QStringList{u"-f"_s, u"ircam"_s},
         u"audio/x-ircam"_s, ItemKind::file, ircamWithComment, false},
        // Sounds that nothing here writes as they are coded, made anew.
        // Bare frames without a mark, known by name alone, and no place for a tag: a name left in them is
        // read as frames.
        {"a GSM voice", u"voice.gsm"_s,
         tone + second + QStringList{u"-ar"_s, u"8000"_s, u"-c:a"_s, u"libgsm"_s, u"-f"_s, u"gsm"_s}, u"audio/x-m4a"_s,
         ItemKind::file, nullptr, false, u"voice.m4a"_s, SanitizeRoute::reencoded, nullptr, false},
        {"a SMAF sound with its author, without its name", u"x.bin"_s,
         tone + second + QStringList{u"-ar"_s, u"8000"_s, u"-f"_s, u"mmf"_s}, u"audio/x-m4a"_s, ItemKind::file,
         smafWithAuthor, false, u"x.m4a"_s, SanitizeRoute::reencoded},
        {"an 8-bit IFF sound without its name", u"x.bin"_s, tone + second + QStringList{u"-f"_s, u"wav"_s},
         u"audio/x-m4a"_s, ItemKind::file, eightBitSound, true, u"x.m4a"_s, SanitizeRoute::reencoded},
        {"a tracker module without its name", u"x.bin"_s, tone + second + QStringList{u"-f"_s, u"wav"_s},
         u"audio/x-m4a"_s, ItemKind::file, trackerModule, true, u"x.m4a"_s, SanitizeRoute::reencoded},
        {"game music without its name", u"x.bin"_s, tone + second + QStringList{u"-f"_s, u"wav"_s}, u"audio/x-m4a"_s,
         ItemKind::file, gameMusic, false, u"x.m4a"_s, SanitizeRoute::reencoded},
        {"a speech recording without its name", u"x.bin"_s,
         tone + second + QStringList{u"-ar"_s, u"8000"_s, u"-f"_s, u"s16le"_s}, u"audio/x-m4a"_s, ItemKind::file,
         speechHeader, true, u"x.m4a"_s, SanitizeRoute::reencoded, nullptr, true, true},
    };
    // Windows Media writes its tags in UTF-16.
    const auto says = [](const QByteArray& bytes, const char* text) {
        const QString told = QString::fromLatin1(text);
        return bytes.contains(text)
               || bytes.contains(QByteArray(reinterpret_cast<const char*>(told.utf16()), told.size() * 2));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path folder = test::freshFolder("source");
        const fs::path source = ffmpeg(folder, row.name, row.arguments + tags);
        // A tag after a stream's last frame is read as a damaged frame: the frames are those ffmpeg wrote.
        QByteArray frames = row.bare ? QByteArray() : test::decodedFrames(source);
        if (row.then) {
            const QByteArray changed = row.then(test::readFile(source));
            ASSERT_FALSE(changed.isEmpty()) << "ffmpeg's file is not laid out as expected";
            test::writeFile(source, changed);
        }
        if (row.bare)
            frames = test::decodedFrames(source);
        const QByteArray carried = test::readFile(source);
        ASSERT_TRUE(!row.holdsTags || says(carried, "Kowalski") || says(carried, "Kanonix"))
            << "the fixture carries nothing";
        ASSERT_TRUE(carried.contains(row.recorded)) << "the fixture lacks the recorder's bytes";
        const fs::path out = test::freshFolder("out");

        const SanitizedFile made = MediaSanitizer::sanitize(ShareSource{source, row.name, ItemKind::file}, out);

        EXPECT_EQ(made.route, row.route);
        EXPECT_EQ(made.name, row.sent.isEmpty() ? row.name : row.sent);
        EXPECT_EQ(made.type, row.type);
        EXPECT_EQ(made.kind, row.kind);
        const QByteArray written = test::readFile(made.url);
        // What the encoders wrote into the coded frames ("Lavc" in MJPEG and AAC) travels with the frames.
        for (const char* told : {"Kowalski", "Kanonix", "52.1", "Lavf5", "FFmpeg"})
            EXPECT_FALSE(says(written, told)) << told;
        if (!row.recorded.isEmpty())
            EXPECT_FALSE(written.contains(row.recorded)) << "the recorder's bytes";
        if (row.exiftoolReads)
            EXPECT_EQ(leaks(made.url), QStringList{});
        if (row.route != SanitizeRoute::reencoded)
            EXPECT_EQ(test::decodedFrames(made.url), frames);
        else
            // As long as its reader plays it, to a frame of the coder.
            EXPECT_NEAR(playedFor(made.url), playedFor(source), 0.1);
        if (row.aspect)
            EXPECT_EQ(
                test::tool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v"_s, u"-show_entries"_s,
                                          u"stream=display_aspect_ratio"_s, u"-of"_s, u"csv=p=0"_s, text(made.url)})
                    .trimmed(),
                row.aspect);
    }
}

// Matroska and WebM keep a Vorbis or Theora setup as the file had it, tags and the writer's name with it;
// the copy holds an empty list there.
TEST(MediaSanitizer, TagsInAFilmsCodecSetupStayHere)
{
    const QStringList second = {u"-t"_s, u"1"_s};
    const std::pair<QString, QStringList> rows[] = {
        {u"song.webm"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440"_s, u"-c:a"_s, u"libvorbis"_s}},
        {u"film.mkv"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=10"_s, u"-c:v"_s, u"libtheora"_s}},
    };
    for (const auto& [name, arguments] : rows) {
        SCOPED_TRACE(name.toStdString());
        const fs::path folder = test::freshFolder("source");
        const fs::path made = ffmpeg(folder, u"made.mkv"_s, arguments + second);
        QByteArray bytes = test::readFile(made);
        ASSERT_TRUE(bytes.contains("Xiph.Org")) << "the encoder names itself in the setup";
        // A tag of the same length in place of the encoder's, as another writer would leave one.
        if (const auto at = bytes.indexOf("encoder="); at >= 4) {
            const auto length = qsizetype(quint8(bytes[at - 4]));
            ASSERT_GT(length, 9);
            bytes.replace(at, length, "location=" + QByteArray(length - 9, '5'));
        }
        const fs::path source = folder / name.toStdString();
        test::writeFile(source, bytes);
        const fs::path out = test::freshFolder("out");

        const SanitizedFile clean = MediaSanitizer::sanitize(ShareSource{source, name, ItemKind::file}, out);

        EXPECT_EQ(clean.route, SanitizeRoute::passthrough);
        const QByteArray written = test::readFile(clean.url);
        for (const char* told : {"Xiph.Org", "location=", "encoder="})
            EXPECT_FALSE(written.contains(told)) << told;
        EXPECT_EQ(test::decodedFrames(clean.url), test::decodedFrames(source));
    }
}
