#pragma once

#include <malloc.h>

namespace plivok {

/// Keeps the allocator to two arenas for the whole process. Left alone it gives every thread that
/// allocates an arena of its own, up to eight a core, and the memory freed in one is seldom handed back:
/// a window's worth of drawing and decoding threads would each hold tens of megabytes. Called first thing
/// in main, before any thread starts.
inline void limitAllocatorArenas()
{
    mallopt(M_ARENA_MAX, 2);
}

} // namespace plivok
