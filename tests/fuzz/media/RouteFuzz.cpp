// The helper's movie and sound routes, as far as its own code handles the bytes; PLIVOK_FUZZ_ROUTE names
// which. "movie": the movie cleaner's copy, written and walked again for the keys of its timed metadata
// and checked by the movie library, or where the cleaner refuses, the library's copy of the tracks as they
// are. "sound": the walks of a WAV, AIFF or CAF file's chunks that decide whether it may leave, and the
// FLAC and MP3 cleaners' copies with their check after writing. Sound coded anew is left out: a few
// kilobytes can declare hours of it, which only the helper's own limit on its time stops.
#include "kit/media/CleanAudio.h"
#include "kit/media/FileType.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/MediaSanitizer.h"

#include "tests/fuzz/media/Scratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace plivok;
    constexpr std::string_view route = PLIVOK_FUZZ_ROUTE;
    const auto in = fuzz::scratch() / "in";
    std::ofstream(in, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::error_code ignored;
    if constexpr (route == "movie") {
        // The container as the sanitizer sniffs it: QuickTime by its brand, any other an MP4.
        const bool quickTime = size >= 12 && std::memcmp(data + 4, "ftypqt  ", 8) == 0;
        const ShareSource file{in, QStringLiteral("in.mov"), ItemKind::video};
        try {
            if (const auto made = MediaSanitizer::cleanMovie(
                    file, quickTime ? QStringLiteral("mov") : QStringLiteral("mp4"), fuzz::scratch()))
                std::filesystem::remove(made->url, ignored);
        } catch (const MediaSanitizerError&) {
            // a refusal is a fine answer to a stranger's file
        }
    } else {
        const ByteView bytes{data, size};
        (void)CleanAudio::saysMoreThanSound(bytes);
        (void)CleanAudio::holdsNothingButSound(bytes);
        (void)CleanAudio::soundDeclaredEmpty(bytes);
        // A name says nothing, or that the file is an MP3: the cleaners take it by its bytes, or also by that.
        const ShareSource file{in, QStringLiteral("in"), ItemKind::file};
        for (const FileType* type : {static_cast<const FileType*>(nullptr), FileType::forId(types::mp3)})
            if (const auto made = MediaSanitizer::cleanAudioBytes(file, type, fuzz::scratch()))
                std::filesystem::remove(made->url, ignored);
    }
    return 0;
}
