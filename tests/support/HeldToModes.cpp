/*
 * Lets a test that depends on file modes run under root: it starts this program again through
 * setpriv for that one test and turns the child's exit code and output into results of the outer
 * test. An environment variable marks the child, so the same call made there returns false and the
 * test's body runs.
 */
#include "tests/support/HeldToModes.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace plivok::test {

bool rerunHeldToModes()
{
    const char* const mark = "PLIVOK_HELD_TO_MODES";
    if (::geteuid() != 0 || qEnvironmentVariableIsSet(mark))
        return false;
    // Null outside a running test, so the call belongs inside a test's body.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcess inner;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(mark), QStringLiteral("1"));
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // On exec root gains no capability outside the bounding set, so without these two the kernel
    // applies the mode bits to the child.
    inner.start(QStringLiteral("setpriv"),
                {"--bounding-set", "-dac_override,-dac_read_search", "--",
                 QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                 "--gtest_filter=" + name});
    if (!inner.waitForFinished(60000)) {
        ADD_FAILURE() << "the test without root's power over modes did not end";
        inner.kill();
        inner.waitForFinished();
        return true;
    }
    const auto output = inner.readAll();
    if (output.contains("setpriv:")) {
        // GTEST_SKIP returns without a value, which a bool function cannot do; the lambda takes
        // that return.
        [&] { GTEST_SKIP() << "root cannot give up its power over modes here: " << output.constData(); }();
        return true;
    }
    EXPECT_EQ(inner.exitCode(), 0) << output.constData();
    // A skipped test or a filter that matches nothing also exits with 0, so the output must name
    // one passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_FALSE(output.contains("SKIPPED")) << output.constData();
    return true;
}

} // namespace plivok::test
