#include "platform/desktop/SingleInstance.h"

#include "base/Clock.h"
#include "platform/Process.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

using namespace plivok;

namespace {

std::filesystem::path probe()
{
    return std::filesystem::path(::getenv("PLIVOK_BIN")) / "desktop_instance_probe";
}

std::string text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ProcessRun probeRun(const std::filesystem::path& folder, const QStringList& rest)
{
    ProcessRun run;
    run.program = probe();
    run.arguments = {QString::fromStdString(folder.string())};
    for (auto& word : rest)
        run.arguments.push_back(word);
    run.environment = ProcessRunner::currentEnvironment();
    return run;
}

/// A first copy that holds the lock, listens and keeps what later starts hand it, and a runner for them.
struct FirstCopy {
    std::filesystem::path folder = test::freshFolder("runtime");
    SingleInstance first{folder};
    std::vector<QStringList> handed;
    SystemClock clock;
    ProcessRunner runner{clock};

    FirstCopy()
    {
        EXPECT_TRUE(first.claim());
        first.listen();
        QObject::connect(&first, &SingleInstance::started,
                         [this](const QStringList& links) { handed.push_back(links); });
    }
};

} // namespace

TEST(SingleInstance, ASecondStartHandsItsLinksToTheFirst)
{
    FirstCopy copy;
    const auto result = test::run(
        copy.runner.run(probeRun(copy.folder, {"give", "vesmarick://osoba/abc", "vesmarick:para?kod=1 2", "zażółć"})));
    EXPECT_EQ(result.status.code, 0) << result.errors.constData();
    ASSERT_EQ(copy.handed.size(), 1u);
    EXPECT_EQ(copy.handed[0], (QStringList{"vesmarick://osoba/abc", "vesmarick:para?kod=1 2", "zażółć"}));

    // A start without links still counts: it is how the menu opens where there is no tray.
    const auto bare = test::run(copy.runner.run(probeRun(copy.folder, {"give"})));
    EXPECT_EQ(bare.status.code, 0);
    ASSERT_EQ(copy.handed.size(), 2u);
    EXPECT_TRUE(copy.handed[1].isEmpty());
}

TEST(SingleInstance, TheLockGoesWithItsProcess)
{
    const auto folder = test::freshFolder("runtime");
    SystemClock clock;
    ProcessRunner runner{clock};
    const auto output = folder / "probe.out";
    auto holder = runner.start(probeRun(folder, {"hold"}), output, output);
    ASSERT_TRUE(test::waitFor([&] { return text(output).starts_with("claimed"); }));

    SingleInstance second{folder};
    EXPECT_FALSE(second.claim());
    EXPECT_EQ(second.handOver({"vesmarick://a"}), SingleInstance::HandOver::delivered);
    ASSERT_TRUE(test::waitFor([&] { return text(output).find("links:vesmarick://a\n") != std::string::npos; }));

    // Killed outright, it leaves its socket behind; the next holder clears it and listens afresh.
    ::kill(holder.pid(), SIGKILL);
    ASSERT_TRUE(test::waitFor([&] { return !holder.running(); }));
    EXPECT_EQ(second.handOver({}), SingleInstance::HandOver::noneRunning);
    ASSERT_TRUE(second.claim());
    second.listen();
    QStringList handed;
    QObject::connect(&second, &SingleInstance::started, [&](const QStringList& links) { handed = links; });
    const auto result = test::run(runner.run(probeRun(folder, {"give", "vesmarick://b"})));
    EXPECT_EQ(result.status.code, 0);
    EXPECT_EQ(handed, QStringList{"vesmarick://b"});
}

// The lock comes first and listening once the copy has started, so that an installer waiting for it can
// tell the two apart; a start in between waits for it.
TEST(SingleInstance, ACopyAnswersOnlyOnceItListens)
{
    const auto folder = test::freshFolder("runtime");
    SingleInstance first{folder};
    ASSERT_TRUE(first.claim());
    const SingleInstance other{folder};
    EXPECT_FALSE(other.answering());

    QStringList handed;
    QObject::connect(&first, &SingleInstance::started, [&](const QStringList& links) { handed = links; });
    QTimer::singleShot(700, [&] { first.listen(); });
    SystemClock clock;
    ProcessRunner runner{clock};
    const auto result = test::run(runner.run(probeRun(folder, {"give", "vesmarick://c"})));
    EXPECT_EQ(result.status.code, 0) << result.errors.constData();
    EXPECT_EQ(handed, QStringList{"vesmarick://c"});
    EXPECT_TRUE(other.answering());
}

TEST(SingleInstance, AReleasedLockCanBeTakenByANewCopy)
{
    const auto folder = test::freshFolder("runtime");
    SingleInstance old{folder};
    ASSERT_TRUE(old.claim());
    SystemClock clock;
    ProcessRunner runner{clock};
    const auto output = folder / "probe.out";
    old.release();
    auto successor = runner.start(probeRun(folder, {"hold"}), output, output);
    ASSERT_TRUE(test::waitFor([&] { return !text(output).empty(); }));
    EXPECT_EQ(text(output), "claimed\n");
    successor.terminate();
}

// Links past what one hand-over may carry are refused as such, at once: the second start can say why
// instead of waiting and taking the copy for one that does not answer.
TEST(SingleInstance, TooManyOrTooLargeLinksAreRefusedAndSaidSo)
{
    FirstCopy copy;
    struct Case {
        const char* count;
        const char* bytes;
        int exit;
    };
    const Case cases[] = {
        {"257", "10", 5},
        {"11", "100000", 5},
        {"256", "10", 0},
    };
    for (const auto& [count, bytes, exit] : cases) {
        const auto result = test::run(copy.runner.run(probeRun(copy.folder, {"many", count, bytes})));
        EXPECT_EQ(result.status.code, exit) << count << " of " << bytes << ": " << result.errors.constData();
    }
    ASSERT_EQ(copy.handed.size(), 1u);
    EXPECT_EQ(copy.handed[0].size(), 256);
}

// Installers take turns under a lock of their own, apart from the running copy's.
TEST(SingleInstance, ALockOfAnotherNameIsHeldApart)
{
    const auto folder = test::freshFolder("runtime");
    SingleInstance copy{folder};
    SingleInstance installer{folder, nullptr, SingleInstance::installers};
    SingleInstance another{folder, nullptr, SingleInstance::installers};
    ASSERT_TRUE(copy.claim());
    EXPECT_TRUE(installer.claim());
    EXPECT_FALSE(another.claim());
    installer.release();
    EXPECT_TRUE(another.claim());
}
