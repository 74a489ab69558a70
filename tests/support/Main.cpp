#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    plivok::test::home(); // before anything can look at HOME
    // Texts are written in Polish; tests see them so unless they bind another language themselves.
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_MESSAGES", "pl_PL.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Pool threads keep their libraries' thread-local state until they end; end them before the leak check.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
