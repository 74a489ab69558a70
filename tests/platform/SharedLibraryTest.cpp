/*
 * Checks that bind() fills a typed function pointer from the C library, and that a missing
 * function and a missing library are told apart by the kind of LibraryError.
 */
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plivok;

TEST(SharedLibrary, GivesTheFunctionsItHasAndSaysWhatIsMissing)
{
    const SharedLibrary c{"libc.so.6"};
    std::size_t (*length)(const char*) = nullptr;
    c.bind(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("Plivok"), 6U);

    void (*absent)() = nullptr;
    try {
        c.bind(absent, "plivok_no_such_function");
        FAIL() << "bound a function the library does not have";
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.kind(), LibraryError::Kind::incomplete);
        // The kind does not say which function is absent, so the message has to name it.
        EXPECT_NE(std::strstr(error.what(), "plivok_no_such_function"), nullptr) << error.what();
    }

    try {
        const SharedLibrary missing{"libplivok-not-installed.so.0"};
        FAIL() << "opened a library that is not there";
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.kind(), LibraryError::Kind::missing);
    }
}
