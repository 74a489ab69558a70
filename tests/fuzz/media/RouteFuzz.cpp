// The helper's movie and sound routes, as far as its own code handles the bytes; PLIVOK_FUZZ_ROUTE names
// which. "movie": the movie cleaner's copy, written as the route writes it and walked again, as the check
// after writing walks it, for the keys of its timed metadata. "sound": the walks of a WAV, AIFF or CAF
// file's chunks that decide whether it may leave, and the FLAC and MP3 cleaners' copies with their check
// after writing. The movie library is left out, behind the helper's own limits: reading a sample table of
// a few kilobytes, it asks for close to a gigabyte at once; and coding a sound anew takes seconds for an
// hour of it, which a few kilobytes can declare.
#include "kit/media/CleanAudio.h"
#include "kit/media/CleanError.h"
#include "kit/media/CleanMovie.h"
#include "kit/media/FileType.h"
#include "kit/media/MappedFile.h"
#include "kit/media/helper/MediaSanitizer.h"
#include "kit/media/helper/TimedMetadataKeys.h"

#include "tests/fuzz/media/Scratch.h"

#include <cstddef>
#include <cstdint>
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
        const auto out = fuzz::scratch() / "out";
        std::filesystem::remove(out, ignored);
        try {
            CleanMovie::clean({data, size}).output.write(in, out);
            const MappedFile written(out);
            (void)TimedMetadataKeys::read(written.bytes());
        } catch (const CleanError&) {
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
