/*
 * Probes whether unshare works, then starts this program again for one test, with a tmpfs mounted
 * over a fresh folder, and checks the child's exit code and output. The variable set for the child
 * tells the test there to do its work instead of calling this again.
 */
#include "tests/support/OnATmpfs.h"

#include "tests/support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

namespace plivok::test {

// GTEST_SKIP and the ASSERT macros leave only this function, so the caller has to return by itself
// afterwards.
void rerunOnATmpfs(const char* variable, const char* test, const char* size)
{
    if (QProcess::execute(QStringLiteral("unshare"), {"-rm", "true"}) != 0)
        GTEST_SKIP() << "this system allows no private user and mount namespace (unshare -rm), so no tmpfs "
                        "can be mounted";
    const auto folder = freshFolder("tmpfs");
    QProcess inner;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), QString::fromStdString(folder.string()));
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments after the script become $0 to $4: sh, folder, program, test, size. Passed this
    // way, a path with spaces needs no escaping. exec is reached only after a successful mount and
    // makes the test's exit code the one seen here.
    inner.start(QStringLiteral("unshare"),
                {"-rm", "sh", "-c", R"(mount -t tmpfs -o "size=$4" tmpfs "$1" && exec "$2" --gtest_filter="$3")", "sh",
                 QString::fromStdString(folder.string()),
                 QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                 QString::fromLatin1(test), QString::fromLatin1(size ? size : "50%")});
    ASSERT_TRUE(inner.waitForStarted());
    ASSERT_TRUE(inner.waitForFinished(60000));
    const auto output = inner.readAll();
    EXPECT_EQ(inner.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_FALSE(output.contains("SKIPPED")) << output.constData();
}

} // namespace plivok::test
