#include "kit/media/helper/MediaSanitizer.h"

#include "base/FileMode.h"

#include "kit/media/CleanAudio.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/MappedFile.h"
#include "kit/media/MediaNames.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/FilmContainers.h"
#include "kit/media/helper/InputFile.h"
#include "kit/media/helper/PictureSignatures.h"
#include "kit/media/helper/SoundSignatures.h"

#include <array>
#include <cstring>
#include <fstream>
#include <string_view>

using namespace Qt::StringLiterals;

namespace plivok {

namespace {

using Error = MediaSanitizerError;

std::array<uint8_t, 12> head(const std::filesystem::path& path, size_t& length)
{
    std::array<uint8_t, 12> bytes{};
    length = 0;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
        length = size_t(std::max<std::streamsize>(in.gcount(), 0));
    }
    return bytes;
}

bool startsWith(const std::array<uint8_t, 12>& bytes, size_t length, std::string_view prefix, size_t at = 0)
{
    return length >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

/// A still picture in an ISO box file (a HEIF or AVIF photo): it starts with its file type, holds its items
/// in a top-level meta box, and has no movie box of an image sequence or a clip.
bool stillInBoxes(const std::filesystem::path& path)
{
    try {
        const MappedFile mapped(path);
        const ByteView bytes = mapped.bytes();
        return CleanHEIF::looksLikeHEIF(bytes)
               && !CleanHEIF::first(CleanHEIF::boxes(bytes, 0, std::int64_t(bytes.size())), u"moov");
    } catch (const std::exception&) {
        return false;
    }
}

/// Whether a file from which no sound came out must stay here, lest it leave with its tags. One taken for
/// sound, by its name or by the sound track found in it, stays unless it shows that it holds nothing but
/// its sound, as a WAV, AIFF or CAF can; any other stays when it is such a file holding more than its sound.
/// Also one that cannot be read to tell.
bool keptForItsTags(const std::filesystem::path& path, bool takenForSound)
{
    try {
        const MappedFile mapped(path);
        return takenForSound ? !CleanAudio::holdsNothingButSound(mapped.bytes())
                             : CleanAudio::saysMoreThanSound(mapped.bytes());
    } catch (const std::exception&) {
        return true;
    }
}

QString sniffContainer(const std::array<uint8_t, 12>& bytes, size_t length)
{
    if (length < 12)
        return {};
    if (startsWith(bytes, length, "ftyp", 4))
        return startsWith(bytes, length, "qt  ", 8) ? QStringLiteral("mov") : QStringLiteral("mp4");
    for (const char* box : {"moov", "mdat", "wide", "free", "skip"})
        if (startsWith(bytes, length, box, 4))
            return QStringLiteral("mov");
    return {};
}

SanitizedFile copied(const ShareSource& source, const std::filesystem::path& folder, QString type)
{
    const auto out = MediaNames::outputPath(source.name, folder);
    std::error_code error;
    if (!std::filesystem::copy_file(source.url, out, error)) {
        discard(out);
        throw Error(Error::Reason::fileSystem, QString::fromStdString(error.message()));
    }
    if (!syncFile(out)) {
        discard(out);
        throw Error(Error::Reason::fileSystem, u"sync"_s);
    }
    return {out, source.name, std::move(type), source.kind, SanitizeRoute::untouched};
}

QString mimeOr(const FileType* type, const char* fallback)
{
    if (type && !type->mime.empty())
        return type->mimeText();
    return QString::fromLatin1(fallback);
}

} // namespace

void discard(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

SanitizedFile MediaSanitizer::sanitize(const ShareSource& source, const std::filesystem::path& folder)
{
    const InputFile input = [&] {
        try {
            return InputFile::open(source.url);
        } catch (const NotAFileError& error) {
            throw Error(Error::Reason::notAFile, QString::fromUtf8(error.what()));
        } catch (const std::filesystem::filesystem_error& error) {
            throw Error(Error::Reason::fileSystem, QString::fromStdString(error.code().message()));
        }
    }();
    return sanitize(source, input, folder);
}

SanitizedFile MediaSanitizer::sanitize(const ShareSource& source, const InputFile& input,
                                       const std::filesystem::path& folder)
{
    // Each route writes its file its own way; all leave with the one mode a file the owner saved has.
    SanitizedFile made = throughItsRoute(source, input.contents(), folder);
    if (!FileMode::makeUsual(made.url)) {
        discard(made.url);
        throw Error(Error::Reason::fileSystem, u"mode"_s);
    }
    return made;
}

SanitizedFile MediaSanitizer::throughItsRoute(const ShareSource& original, const std::filesystem::path& contents,
                                              const std::filesystem::path& folder)
{
    // The type is guessed from the names the file came with; every byte is read from the file opened.
    const FileType* const named = contentType(original);
    const ShareSource source{contents, original.name, original.kind};
    if (source.kind == ItemKind::text || source.kind == ItemKind::ask)
        return copied(source, folder,
                      mimeOr(named, source.kind == ItemKind::text ? "text/plain" : "application/octet-stream"));

    bool tooLarge = false;
    if (const auto image = ImageSource::open(source.url, &tooLarge);
        image && !image->images.empty() && image->type && image->type->conformsTo(types::image)) {
        if (auto clean = cleanImage(source, *image, folder))
            return *clean;
        // What no route may hold is refused for its size, as one the codecs would not open.
        if (!ImageCodecs::fitsInMemory(*image))
            throw Error(Error::Reason::tooLarge);
        SanitizedFile made = *image->type == *FileType::forId(types::gif) ? reencodeGIF(source, folder)
                                                                          : reencodeStill(source, *image, folder);
        made.route = SanitizeRoute::reencoded;
        return made;
    }

    if (tooLarge)
        throw Error(Error::Reason::tooLarge);

    size_t length = 0;
    const auto bytes = head(source.url, length);
    // A photo that no decoder here opens is refused as one, not handed to the movie and sound routes.
    if (PictureSignatures::isPicture(source.url) || stillInBoxes(source.url))
        throw Error(Error::Reason::unreadableImage);
    // A sound is what its bytes show, as pictures and films are, whatever its name says.
    const FileType* const shown = SoundSignatures::typeOf(source.url);
    const FileType* const type = shown ? shown : named;

    const QString container = sniffContainer(bytes, length);
    // Films and sounds in the other containers the movie libraries read go their own way; a name claims one
    // only where the bytes show no MP4 or QuickTime box.
    if (auto film = cleanFilm(source, container.isEmpty() ? type : nullptr, folder))
        return *film;
    const bool movie = type && type->conformsTo(types::movie);
    const bool audio = type && type->conformsTo(types::audio);
    if (!container.isEmpty() || movie)
        if (auto clean = cleanMovie(source, container.isEmpty() ? QStringLiteral("mov") : container, folder))
            return *clean;
    if (auto clean = cleanAudioBytes(source, type, folder))
        return *clean;
    if (!container.isEmpty() || movie || audio) {
        bool emptyTrack = false;
        if (auto exported = exportAudio(source, audio ? type : nullptr, container, folder, &emptyTrack))
            return *exported;
        if (FilmContainers::forType(type))
            throw Error(Error::Reason::unreadableMovie); // named as one of them, and no reader opens it
        if (movie || (!container.isEmpty() && bytes[0] == 0x00))
            throw Error(Error::Reason::noVideoTrack);
        // No sound came out to carry away from the file's tags, and the file may not leave with them.
        if (keptForItsTags(source.url, audio || emptyTrack))
            throw Error(Error::Reason::exportFailed);
    }

    // A drawing's text travels as it is; any other picture that no route read stays here.
    if (type && type->conformsTo(types::image) && !type->conformsTo(types::svg))
        throw Error(Error::Reason::unreadableImage);
    return copied(source, folder, mimeOr(type, "application/octet-stream"));
}

} // namespace plivok
