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

/// Hands the pages that the arenas hold free back to the system. The allocator keeps what it once held for
/// the next allocation, so a burst of work (a window's screen made anew, a refresh decoded and drawn)
/// leaves its high-water mark resident long after. It walks every arena and holds each while it does, a
/// millisecond or two for a few tens of megabytes: call it when the work is done, not while it runs.
inline void handBackFreedMemory()
{
    malloc_trim(0);
}

} // namespace plivok
