#include "tests/support/TempHome.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStringList>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

QStringList warnings;
QtMessageHandler standard = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.push_back(message);
    if (standard)
        standard(type, context, message);
}

/// Every warning that Qt reports while a test runs fails that test.
class Warnings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { warnings.clear(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const auto& warning : warnings)
            ADD_FAILURE() << "Qt warned: " << warning.toStdString();
        warnings.clear();
    }
};

} // namespace

int main(int argc, char** argv)
{
    plivok::test::home(); // before anything can look at HOME
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_MESSAGES", "pl_PL.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    // The popover is a real window on the display that the script started, with its focus and placement.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    standard = qInstallMessageHandler(keepWarnings);
    QGuiApplication application(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Warnings);
    return RUN_ALL_TESTS();
}
