#include "tests/support/TempHome.h"

#include <QCoreApplication>

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    plivok::test::home(); // before anything can look at HOME
    // session.sh gives a display and a bus of our own, whose address comes in PLIVOK_TEST_BUS.
    if (const char* bus = std::getenv("PLIVOK_TEST_BUS"))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
