#include "kit/media/CleanAudio.h"
#include "kit/media/CleanMovie.h"
#include "kit/media/MappedFile.h"
#include "kit/media/MediaNames.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/MediaSanitizer.h"
#include "kit/media/helper/MovieFile.h"
#include "kit/media/helper/SoundSignatures.h"
#include "kit/media/helper/TimedMetadataKeys.h"

#include <fstream>

namespace plivok {

namespace {

using Track = MovieFile::Track;

constexpr const char* sensitiveFragments[] = {"location", "loci",   "make",   "model",  "software",
                                              "%a9xyz",   "%a9mak", "%a9mod", "%a9swr", "%a9too"};

// What a shared recording keeps of its tags: what it is and when, never where, on what or by whom.
constexpr const char* shareableKeys[] = {"title", "album", "artist", "album_artist", "composer",      "genre",
                                         "track", "disc",  "date",   "copyright",    "creation_time", "language"};

bool verifyMovie(const std::filesystem::path& written, const MovieFile& source, int64_t removed, int64_t kept)
{
    const auto copy = MovieFile::open(written, "mov");
    if (!copy)
        return false;
    if (int64_t(copy->tracks().size()) != int64_t(source.tracks().size()) - removed)
        return false;
    if (source.count(Track::timedMetadata) != removed + kept || copy->count(Track::timedMetadata) != kept)
        return false;
    if (copy->duration() != source.duration())
        return false;
    // Each timed-metadata track left must say what it holds, and hold only what may travel.
    const MappedFile mapped(written);
    const auto declared = TimedMetadataKeys::read(mapped.bytes());
    if (!declared)
        return false;
    for (const std::vector<QString>& keys : *declared) {
        if (keys.empty())
            return false;
        for (const QString& key : keys)
            if (std::ranges::none_of(CleanMovie::keptTimedMetadataKeys, [&](std::string_view allowed) {
                    return key == QLatin1StringView(allowed.data(), qsizetype(allowed.size()));
                }))
                return false;
    }
    for (const auto& [key, value] : copy->tags())
        if (MediaSanitizer::isSensitive(key))
            return false;
    // FFmpeg's name for the writing program of the whole file.
    for (const auto& [key, value] : copy->fileTags())
        if (key.compare(u"encoder", Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

/// An MPEG audio frame header: the sync bits and a layer. ADTS shares the sync but has no layer.
bool frameSync(ByteView bytes, size_t at)
{
    return bytes.size() >= at + 2 && bytes[at] == 0xFF && bytes[at + 1] >= 0xE0 && (bytes[at + 1] & 0x06) != 0;
}

bool soundDeclaredEmpty(const std::filesystem::path& path)
{
    try {
        const MappedFile mapped(path);
        return CleanAudio::soundDeclaredEmpty(mapped.bytes());
    } catch (const std::exception&) {
        return false; // the demuxer finds no more of it
    }
}

} // namespace

bool MediaSanitizer::isSensitive(const QString& key)
{
    const QString lower = key.toLower();
    return std::ranges::any_of(sensitiveFragments,
                               [&](const char* fragment) { return lower.contains(QLatin1String(fragment)); });
}

std::vector<std::pair<QString, QString>> MediaSanitizer::shareableTags(const MovieFile& file)
{
    std::vector<std::pair<QString, QString>> kept;
    for (const auto& [key, value] : file.fileTags()) {
        const QString lower = key.toLower();
        if (isSensitive(lower)
            || std::ranges::none_of(shareableKeys, [&](const char* tag) { return lower == QLatin1String(tag); }))
            continue;
        if (std::ranges::any_of(kept, [&](const auto& tag) { return tag.first.toLower() == lower; }))
            continue; // the first of a name wins
        kept.emplace_back(key, value);
    }
    return kept;
}

void onTheDisk(const std::filesystem::path& out)
{
    if (!syncFile(out)) {
        discard(out);
        throw MediaSanitizerError(MediaSanitizerError::Reason::fileSystem, QStringLiteral("sync"));
    }
}

std::optional<SanitizedFile> MediaSanitizer::cleanMovie(const ShareSource& source, const QString& container,
                                                        const std::filesystem::path& folder)
{
    const bool mov = container == u"mov";
    const QString extension = mov ? QStringLiteral("mov") : QStringLiteral("mp4");
    // The container is read as the one sniffed, whatever the file is called.
    const auto movie = MovieFile::open(source.url, "mov");
    if (!movie || movie->count(Track::video) == 0)
        return std::nullopt;
    const QString own = MediaNames::extension(source.name).toLower();
    const bool keep = mov ? (own == u"mov" || own == u"qt") : (own == u"mp4" || own == u"m4v");
    const QString name = keep ? source.name : MediaNames::replacingExtension(source.name, extension);
    const QString mime = mov ? QStringLiteral("video/quicktime") : QStringLiteral("video/mp4");
    const auto out = MediaNames::outputPath(name, folder);
    try {
        const MappedFile mapped(source.url);
        const auto cleaned = CleanMovie::clean(mapped.bytes());
        cleaned.output.write(source.url, out);
        if (verifyMovie(out, *movie, cleaned.removedTracks, cleaned.keptTracks))
            return SanitizedFile{out, name, mime, ItemKind::video, SanitizeRoute::inPlace};
    } catch (const std::exception&) {
        // Falls to the copy of the tracks below.
    }
    discard(out);
    const bool copied =
        movie
            ->remux(
                out, mov ? "mov" : "mp4", [](Track track) { return track == Track::video || track == Track::audio; },
                shareableTags(*movie))
            .has_value();
    if (!copied) {
        discard(out);
        throw MediaSanitizerError(MediaSanitizerError::Reason::exportFailed);
    }
    onTheDisk(out);
    return SanitizedFile{out, name, mime, ItemKind::video, SanitizeRoute::passthrough};
}

bool MediaSanitizer::audioIsClean(ByteView bytes, bool flac)
{
    if (flac) {
        try {
            const CleanOutput again = CleanAudio::cleanFLAC(bytes);
            const auto* assembled = again.assembled();
            if (!assembled)
                return false;
            int64_t total = 0;
            for (const auto& piece : assembled->pieces)
                total += std::visit(
                    [](const auto& part) -> int64_t {
                        if constexpr (std::is_same_v<std::decay_t<decltype(part)>, CleanOutput::Range>)
                            return part.upper - part.lower;
                        else
                            return part.size();
                    },
                    piece);
            return total == int64_t(bytes.size());
        } catch (const std::exception&) {
            return false;
        }
    }
    auto at = [&](size_t offset, std::string_view text) {
        return bytes.size() >= offset + text.size()
               && std::equal(text.begin(), text.end(), bytes.begin() + ptrdiff_t(offset));
    };
    if (at(0, "ID3"))
        return false;
    if (bytes.size() >= 128 && at(bytes.size() - 128, "TAG"))
        return false;
    if (bytes.size() >= 32 && at(bytes.size() - 32, "APETAGEX"))
        return false;
    // Tags appended after the audio (ID3v2 with a footer, Lyrics3).
    if (bytes.size() >= 10 && at(bytes.size() - 10, "3DI"))
        return false;
    if (bytes.size() >= 9 && (at(bytes.size() - 9, "LYRICS200") || at(bytes.size() - 9, "LYRICSEND")))
        return false;
    return true;
}

std::optional<SanitizedFile> MediaSanitizer::cleanAudioBytes(const ShareSource& source, const FileType* type,
                                                             const std::filesystem::path& folder)
{
    std::optional<MappedFile> mapped;
    try {
        mapped.emplace(source.url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const ByteView bytes = mapped->bytes();
    std::optional<CleanOutput> output;
    bool flac = false;
    try {
        if (CleanAudio::isFLAC(bytes)) {
            output = CleanAudio::cleanFLAC(bytes);
            flac = true;
        }
    } catch (const std::exception&) {
    }
    if (!output) {
        // A tag in front says nothing of what follows: only MPEG audio after it makes an MP3, so that a
        // FLAC or ADTS stream behind such a tag goes on to the export with its comments filtered.
        const bool byType = type && type->conformsTo(types::mp3);
        const size_t tags = SoundSignatures::id3Length(bytes);
        const bool mp3 = tags > 0 ? frameSync(bytes, tags) : (byType && frameSync(bytes, 0));
        if (!mp3)
            return std::nullopt;
        try {
            output = CleanAudio::cleanMP3(bytes);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    const QString extension = flac ? QStringLiteral("flac") : QStringLiteral("mp3");
    const QString name = MediaNames::extension(source.name).toLower() == extension
                             ? source.name
                             : MediaNames::replacingExtension(source.name, extension);
    const auto out = MediaNames::outputPath(name, folder);
    try {
        output->write(source.url, out);
        const MappedFile written(out);
        if (audioIsClean(written.bytes(), flac))
            return SanitizedFile{out, name, flac ? QStringLiteral("audio/flac") : QStringLiteral("audio/mpeg"),
                                 source.kind, SanitizeRoute::inPlace};
    } catch (const std::exception&) {
    }
    discard(out);
    return std::nullopt;
}

std::optional<SanitizedFile> MediaSanitizer::exportAudio(const ShareSource& source, const FileType* type,
                                                         const QString& container, const std::filesystem::path& folder,
                                                         bool* emptyTrack)
{
    const QString readAs = type && !type->extension.empty() ? type->extensionText()
                           : container == u"mov"            ? QStringLiteral("mov")
                                                            : QStringLiteral("m4a");
    // A sound chunk declared empty holds no sound, though the demuxer would take the chunks after it for
    // sound, and with them their tags.
    if (soundDeclaredEmpty(source.url)) {
        if (emptyTrack)
            *emptyTrack = true;
        return std::nullopt;
    }
    const auto file = MovieFile::open(source.url, MovieFile::demuxerFor(readAs));
    if (!file || file->count(Track::audio) == 0)
        return std::nullopt;
    return exportSound(source, *file, type ? readAs.toLower() : QStringLiteral("m4a"), folder, emptyTrack);
}

std::optional<SanitizedFile> MediaSanitizer::exportSound(const ShareSource& source, const MovieFile& sound,
                                                         const QString& wanted, const std::filesystem::path& folder,
                                                         bool* emptyTrack)
{
    struct Passthrough {
        const char16_t* extension;
        const char* muxer;
    };
    constexpr Passthrough table[] = {
        {u"m4a", "ipod"}, {u"wav", "wav"}, {u"aiff", "aiff"}, {u"aif", "aiff"}, {u"caf", "caf"}};
    const auto audioOnly = [](Track track) { return track == Track::audio; };
    const char* muxer = nullptr;
    QString extension = QStringLiteral("m4a");
    for (const auto& row : table)
        if (wanted == QStringView(row.extension) && sound.canCopy(row.muxer, audioOnly)) {
            muxer = row.muxer;
            extension = wanted;
        }
    // Sound that an M4A holds as it is coded (AAC from a stream of ADTS frames, say) is moved into one
    // packet for packet: coding it anew would only lose more of it.
    if (!muxer && sound.canCopy("ipod", audioOnly))
        muxer = "ipod";
    const bool passthrough = muxer != nullptr;
    const QString name = MediaNames::replacingExtension(source.name, extension);
    const auto out = MediaNames::outputPath(name, folder);
    const auto tags = shareableTags(sound);
    std::optional<int64_t> packets;
    if (passthrough)
        packets = sound.remux(out, muxer, audioOnly, tags);
    else if (const auto coded = sound.reencodeAudio(out, tags); coded == MovieFile::Coded::written)
        packets = 1; // it fails where it decoded no sound at all
    else if (coded == MovieFile::Coded::tooLarge) {
        discard(out);
        throw MediaSanitizerError(MediaSanitizerError::Reason::tooLarge);
    }
    if (!packets) {
        discard(out);
        throw MediaSanitizerError(MediaSanitizerError::Reason::exportFailed);
    }
    // A track whose samples are not in the file (an audiobook of chapters alone, a sound file whose data
    // is empty) leaves a container that may still declare it: that is no sound, and no copy of one.
    const auto made = *packets > 0 ? MovieFile::open(out, MovieFile::demuxerFor(extension)) : std::nullopt;
    if (!made || made->count(Track::audio) == 0) {
        discard(out);
        if (emptyTrack)
            *emptyTrack = true;
        return std::nullopt;
    }
    onTheDisk(out);
    const FileType* written = FileType::forExtension(extension);
    return SanitizedFile{out, name,
                         written && !written->mime.empty() ? written->mimeText() : QStringLiteral("audio/mp4"),
                         source.kind, passthrough ? SanitizeRoute::passthrough : SanitizeRoute::reencoded};
}

} // namespace plivok
