// One libFuzzer target per cleaner; PLIVOK_FUZZ_CLEANER names which.
#include "tests/fuzz/media/MediaSeeds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Looked up once, on the first input; the list it searches is static too, so the pointer stays
    // valid. An unmatched name reaches the trap.
    static const auto* cleaner = [] {
        for (const auto& each : plivok::fuzz::cleaners())
            if (each.name == PLIVOK_FUZZ_CLEANER)
                return &each;
        __builtin_trap();
    }();
    cleaner->run(plivok::ByteView{data, size});
    return 0;
}
