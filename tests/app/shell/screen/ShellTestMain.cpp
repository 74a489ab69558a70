/*
 * Runs the screen tests in Polish on an X11 display, with a listener for QML warnings added to
 * GoogleTest. The environment is set before QApplication is built, because Qt reads the platform
 * and locale from it.
 */
#include "tests/app/ui/QmlWarnings.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QFont>
#include <QQuickWindow>
#include <QThreadPool>

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    plivok::test::home(); // before anything can look at HOME
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_MESSAGES", "pl_PL.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    // session.sh gives a display and a bus of our own, whose address comes in PLIVOK_TEST_BUS.
    if (const char* bus = std::getenv("PLIVOK_TEST_BUS"))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Must be chosen before the first Quick window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    plivok::test::QmlWarnings::watch();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new plivok::test::QmlWarnings::Listener);
    const int result = RUN_ALL_TESTS();
    // Pool tasks may still be running after the last test; they finish before the application is
    // destroyed.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
