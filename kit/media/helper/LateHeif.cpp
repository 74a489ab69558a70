/*
 * Keeps the one shared set of HEIF libraries, built at the first call and never replaced.
 */
#include "kit/media/helper/LateHeif.h"

#include <libheif/heif.h>

namespace plivok {

static_assert(LIBHEIF_NUMERIC_VERSION >> 24 == 1, "the library's file name below carries its major version");

const LateLibraries& heifLibraries()
{
    static const LateLibraries heif{"libheif.so.1"};
    return heif;
}

} // namespace plivok
