/*
 * Starts the sending tests with a home folder, bus, platform and locale that are all set before
 * QApplication reads them.
 */
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QQuickWindow>

#include <cstdlib>

#include <gtest/gtest.h>

// On a display of its own (session.sh), with Polish texts.
int main(int argc, char** argv)
{
    plivok::test::home();
    if (const char* bus = std::getenv("PLIVOK_TEST_BUS"))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_MESSAGES", "pl_PL.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    // Tests close their windows one after another, which must not ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
