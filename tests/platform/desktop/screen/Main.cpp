#include "tests/support/TempHome.h"

#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

// The screen tests need a real application with a display; session.sh gives them one, with a bus of
// their own whose address comes in PLIVOK_TEST_BUS.
int main(int argc, char** argv)
{
    plivok::test::home();
    if (const char* bus = std::getenv("PLIVOK_TEST_BUS"))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
