#pragma once

// What a quit test needs to see an object go: only the address sanitizer marks freed memory, so the
// tests that wait for it run under it alone.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIVOK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLIVOK_TEST_ASAN 1
#endif

#ifdef PLIVOK_TEST_ASAN
#include <sanitizer/asan_interface.h>

#include <thread>

namespace plivok::test {

/// Returns once the object at `address` has been freed; for a thread that stands in for something
/// slow and comes back only when the quit has gone past that object.
inline void waitUntilFreed(const void* address)
{
    while (__asan_address_is_poisoned(address) == 0)
        std::this_thread::yield();
}

} // namespace plivok::test
#endif
