#include "tests/support/TempHome.h"

#include <QCoreApplication>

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
    return RUN_ALL_TESTS();
}
