#include "kit/relay/ObjectWriter.h"

#include "tests/support/FailingCloses.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace plivok {
namespace {

constexpr std::size_t piece = std::size_t{512} * 1024;

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 4093);
    return bytes;
}

// Hands `bytes` over in pieces the size the client gives, without waiting for anything.
void give(ObjectWriter& writer, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        writer.add(std::span<const char>(bytes).subspan(at, std::min(piece, bytes.size() - at)));
}

// A pipe stands for a disk that takes nothing until the test reads from the other end.
TEST(ObjectWriter, AStalledDiskHoldsUpNeitherTheGiverNorTheOrder)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::vector<std::int64_t> told;
    ObjectWriter writer(ends[1], 100, [&](std::int64_t end) { told.push_back(end); });
    const std::string bytes = pattern(std::size_t(ObjectWriter::backlog) + 3 * piece);

    // The disk takes nothing, and every piece is still taken at once; past the backlog it asks to wait.
    give(writer, bytes);
    int resumed = 0;
    EXPECT_FALSE(writer.ready([&] { ++resumed; }));
    EXPECT_EQ(resumed, 0);

    std::string read;
    std::thread disk([&] {
        char buffer[65536];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            read.append(buffer, std::size_t(n));
    });
    EXPECT_TRUE(test::waitFor([&] { return resumed == 1; }));
    test::run(writer.finish());
    disk.join();
    ::close(ends[0]);

    EXPECT_EQ(read, bytes);
    EXPECT_EQ(writer.end(), 100 + std::int64_t(bytes.size()));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), writer.end());
    EXPECT_TRUE(std::ranges::is_sorted(told));
    EXPECT_TRUE(writer.ready([] {}));
}

TEST(ObjectWriter, AFullDiskFailsTheNextPieceAndLetsAWaitingGiverOn)
{
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ObjectWriter writer(fd, 0, {});
    give(writer, pattern(std::size_t(ObjectWriter::backlog) + piece));
    int resumed = 0;
    ASSERT_FALSE(writer.ready([&] { ++resumed; }));
    // The giver is let on so that it learns of the failure from its next piece.
    EXPECT_TRUE(test::waitFor([&] { return resumed == 1; }));
    EXPECT_TRUE(writer.ready([] {}));
    const std::string more = pattern(10);
    EXPECT_THROW(writer.add(more), std::filesystem::filesystem_error);
    try {
        test::run(writer.finish());
        ADD_FAILURE() << "a full disk passed as written";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    }
    EXPECT_EQ(writer.end(), 0);
}

TEST(ObjectWriter, AWriteLostAtTheCloseFailsTheFinish)
{
    const auto folder = test::freshFolder();
    const auto path = folder / "object";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const test::FailingCloses lost(folder, true);
    ObjectWriter writer(fd, 0, {});
    give(writer, pattern(3 * piece));
    try {
        test::run(writer.finish());
        ADD_FAILURE() << "an object cut at its close passed as written";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::io_error);
    }
    EXPECT_EQ(lost.failed(), 1);
}

TEST(ObjectWriter, AStoppedWriterWritesNoMoreOfWhatWaits)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    int told = 0;
    ObjectWriter writer(ends[1], 0, [&](std::int64_t) { ++told; });
    const std::string bytes = pattern(8 * piece);
    give(writer, bytes);
    writer.stop();

    std::string read;
    std::thread disk([&] {
        char buffer[65536];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            read.append(buffer, std::size_t(n));
    });
    test::run(writer.finish());
    disk.join();
    ::close(ends[0]);
    // The piece under way when it stopped may end; nothing after it is written, and nobody is told.
    EXPECT_LE(read.size(), piece);
    EXPECT_EQ(read, bytes.substr(0, read.size()));
    EXPECT_EQ(told, 0);
}

} // namespace
} // namespace plivok
