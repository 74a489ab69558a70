// Feeds arbitrary bytes to the PNG reader that prepares pictures for lossless packing: whatever a
// stranger's file holds, it must give parts, none or a PngError, and never read outside the bytes.

#include "kit/media/helper/PngReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes{data, size};
    try {
        (void)plivok::PngReader::chunks(bytes);
    } catch (const plivok::PngError&) {
    }
    try {
        if (const auto parts = plivok::PngReader::read(bytes, 1 << 20)) {
            const auto& samples = parts->samples;
            const int64_t expected = samples.width * samples.height * samples.channels * (samples.depth / 8);
            if (samples.bytes.size() != expected)
                __builtin_trap(); // the samples must fill the picture exactly
        }
    } catch (const plivok::PngError&) {
    }
    return 0;
}
