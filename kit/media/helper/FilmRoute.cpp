#include "kit/media/MappedFile.h"
#include "kit/media/MediaNames.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/FilmContainers.h"
#include "kit/media/helper/MediaSanitizer.h"
#include "kit/media/helper/MovieFile.h"
#include "kit/media/helper/SoundSignatures.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

namespace plivok {

namespace {

using Track = MovieFile::Track;
using Error = MediaSanitizerError;

/// The first bytes after the ID3v2 tags that some writers put in front of any sound, enough for the
/// longest two sound frames the sniff looks for: the container shows itself there.
std::array<std::uint8_t, FilmContainers::headLength> head(const std::filesystem::path& path, std::size_t& length)
{
    std::array<std::uint8_t, FilmContainers::headLength> bytes{};
    std::ifstream in(path, std::ios::binary);
    std::streamoff start = 0;
    for (;;) {
        in.clear();
        in.seekg(start);
        in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
        length = std::size_t(std::max<std::streamsize>(in.gcount(), 0));
        // Tags longer than what was read are read past.
        const std::size_t tags = SoundSignatures::id3Length(ByteView(bytes.data(), length));
        if (tags == 0)
            return bytes;
        start += std::streamoff(tags);
    }
}

bool listed(std::string_view list, const QString& word)
{
    return QString::fromLatin1(list.data(), qsizetype(list.size())).split(u' ').contains(word);
}

/// Containers count a sound's priming and its last frame each their own way, so a whole copy may be told a
/// frame longer or shorter than its source; anything more is a part missing.
bool sameLength(std::optional<int64_t> copy, std::optional<int64_t> source)
{
    constexpr int64_t longestFrame = 100'000; // microseconds
    if (!copy || !source)
        return copy.has_value() == source.has_value();
    return std::abs(*copy - *source) <= longestFrame;
}

/// The copy holds the tracks it was meant to, as long as the source's, under the container it was written
/// as, and nothing that tells where, on what or by whom, nor the writing program's name.
bool verifyFilm(const std::filesystem::path& written, const char* demuxer, const MovieFile& source, int video,
                int sound)
{
    const auto copy = MovieFile::open(written, demuxer);
    if (!copy || copy->count(Track::video) != video || copy->count(Track::audio) != sound
        || int(copy->tracks().size()) != video + sound || !sameLength(copy->duration(), source.duration()))
        return false;
    // Matroska names its writer in every file; the library's bare name, with no version, is all it may say.
    for (const auto& [key, value] : copy->tags())
        if (MediaSanitizer::isSensitive(key) || (key.compare(u"encoder", Qt::CaseInsensitive) == 0 && value != u"Lavf"))
            return false;
    return true;
}

/// A bare stream of sound frames is copied with whatever follows its last frame, as a tag left at its end
/// is; the copy ends where its last whole frame does.
bool endAtLastFrame(const std::filesystem::path& written)
{
    std::size_t frames = 0, size = 0;
    try {
        const MappedFile mapped(written);
        frames = FilmContainers::wholeFrames(mapped.bytes());
        size = mapped.bytes().size();
    } catch (const std::exception&) {
        return false;
    }
    std::error_code error;
    if (frames < size)
        std::filesystem::resize_file(written, frames, error);
    return frames > 0 && !error;
}

/// A copy takes pictures and sound, and leaves subtitles, data and attachments.
bool take(Track track)
{
    return track == Track::video || track == Track::audio;
}

/// The tracks of `film` copied into a new file of `container` and read back; nothing, and no file, when the copy
/// cannot be written or fails its check.
std::optional<SanitizedFile> copyFilm(const ShareSource& source, const MovieFile& film, const FilmContainer& container,
                                      int video, int sound, const std::filesystem::path& folder)
{
    const QString own = MediaNames::extension(source.name).toLower();
    const auto extensions = video > 0 ? container.extensions : container.soundExtension;
    const QString first =
        QString::fromLatin1(extensions.data(), qsizetype(std::min(extensions.find(' '), extensions.size())));
    const QString name = listed(extensions, own) ? source.name : MediaNames::replacingExtension(source.name, first);
    // A name kept as it came may be one that no type claims alone; the container's own name then says what it is.
    const FileType* written = FileType::forExtension(MediaNames::extension(name));
    if (!written || written->mime.empty())
        written = FileType::forExtension(first);
    const auto out = MediaNames::outputPath(name, folder);
    auto tags = MediaSanitizer::shareableTags(film);
    if (std::string_view(container.muxer) == "mpegts")
        tags.emplace_back(QStringLiteral("service_provider"), QString()); // in place of the writing library's name
    const auto packets = film.remux(out, container.muxer, take, tags);
    if (!packets || *packets == 0 || (container.bareFrames && !endAtLastFrame(out))
        || !verifyFilm(out, container.demuxer, film, video, sound)) {
        discard(out);
        return std::nullopt;
    }
    onTheDisk(out);
    return SanitizedFile{
        out, name, written && !written->mime.empty() ? written->mimeText() : QStringLiteral("application/octet-stream"),
        video > 0 ? ItemKind::video : source.kind, SanitizeRoute::passthrough};
}

} // namespace

std::optional<SanitizedFile> MediaSanitizer::cleanFilm(const ShareSource& source, const FileType* type,
                                                       const std::filesystem::path& folder)
{
    std::size_t length = 0;
    const auto bytes = head(source.url, length);
    const FilmContainer* container = FilmContainers::sniff(ByteView(bytes.data(), length));
    const bool shown = container != nullptr;
    if (!container)
        container = FilmContainers::forType(type);
    if (!container)
        return std::nullopt;
    const auto film = MovieFile::open(source.url, container->demuxer);
    const int video = film ? film->count(Track::video) : 0;
    const int sound = film ? film->count(Track::audio) : 0;
    if (video == 0 && !container->takesSoundAlone)
        return std::nullopt;
    // Bytes of the container that no reader opens are refused here; a name alone leaves the file to the
    // other routes, as a song misnamed a film may still be one.
    if (video + sound == 0) {
        if (shown)
            throw Error(Error::Reason::unreadableMovie);
        return std::nullopt;
    }
    if (container->scored && film->duration().value_or(FilmContainers::longestScore + 1) > FilmContainers::longestScore)
        throw Error(Error::Reason::tooLarge);

    const auto holds = [&](const FilmContainer* kind) { return kind->muxer && film->canCopy(kind->muxer, take); };
    if (!holds(container) && container->instead && holds(container->instead))
        container = container->instead;
    if (!holds(container) && video == 0)
        // A sound is coded anew where nothing here writes it as it is coded.
        if (auto sound = exportSound(source, *film, QStringLiteral("m4a"), folder, nullptr))
            return sound;
    // A copy that its own container cannot hold, or that fails to write or to read back as it should, goes
    // into Matroska once, which holds whatever the readers give, before the film is refused.
    if (holds(container))
        if (auto copy = copyFilm(source, *film, *container, video, sound, folder))
            return copy;
    const FilmContainer& matroska = FilmContainers::fallback();
    if (container != &matroska && holds(&matroska))
        if (auto copy = copyFilm(source, *film, matroska, video, sound, folder))
            return copy;
    throw Error(Error::Reason::exportFailed);
}

} // namespace plivok
