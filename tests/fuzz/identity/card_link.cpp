/*
 * Hands each libFuzzer input to cardLink, where a failed check aborts the process.
 */
#include "tests/fuzz/identity/IdentityFuzzing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plivok::fuzz::cardLink(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
