/*
 * Hands the fuzzer's bytes over uncopied; the view holds only during this call.
 */
#include "tests/fuzz/parcels/ParcelFuzzing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plivok::fuzz::parcelTicket(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
