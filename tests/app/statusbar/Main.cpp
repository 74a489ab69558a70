#include "tests/app/ui/QmlWarnings.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QFont>
#include <QQuickWindow>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

QtMessageHandler next = nullptr;

// The offscreen platform cannot raise or shape windows, nor host a tray icon, and says so; on a
// display all of it works.
void withoutPlatformLimits(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("This plugin does not support"))
        || message.contains(QStringLiteral("systemTrayWindowChanged")))
        return;
    next(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    plivok::test::home(); // before anything can look at HOME
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_MESSAGES", "pl_PL.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    plivok::test::QmlWarnings::watch();
    next = qInstallMessageHandler(withoutPlatformLimits);
    QApplication application(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Inter")));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new plivok::test::QmlWarnings::Listener);
    return RUN_ALL_TESTS();
}
