/*
 * Exercises PrivateFile against real files: writes that replace a target, reads that tell a
 * missing file from a failing one, and publishing that refuses a taken name. The tests put files
 * in place, call PrivateFile, then compare contents, permission bits and folder listings, so that
 * a leftover temporary shows up as an extra name. Expected failures are compared by the reason
 * that the thrown PrivateFileError carries.
 */
#include "base/PrivateFile.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <fstream>
#include <sys/stat.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

// Sets the mode explicitly after writing, so the umask has no say in it. The stream is a temporary
// that closes at the end of its statement, so the bytes are in the file before the mode changes
// and before the caller goes on.
void put(const fs::path& path, const std::string& text, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

// A file that cannot be opened gives an empty string, since the iterator over a failed stream is
// at its end at once. A missing file therefore fails a comparison with any non-empty text.
std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned modeOf(const fs::path& path)
{
    struct stat about{};
    EXPECT_EQ(::stat(path.c_str(), &about), 0) << path;
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type: a regular file's 0100600 becomes 0600.
    return about.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order, so they are sorted to compare with a
    // fixed list.
    std::ranges::sort(names);
    return names;
}

// Exceptions of other types pass through and fail the test by themselves. When nothing is thrown,
// ADD_FAILURE has already failed the test, and the value after it only satisfies the return type.
PrivateFileError::Case failureOf(auto&& action)
{
    try {
        action();
    } catch (const PrivateFileError& error) {
        return error.reason();
    }
    ADD_FAILURE() << "no PrivateFileError";
    return PrivateFileError::Case::write;
}

} // namespace

TEST(PrivateFile, WritesExactlyTheBytesOwnerOnly)
{
    // Comes to 0677, so a write that kept the old file's mode would fail the 0600 check below.
    const auto wide = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_all | fs::perms::others_all;
    const struct {
        const char* name;
        std::optional<fs::perms> old; // mode of a file already at the target
        QByteArray bytes;
    } cases[] = {
        {"new folder", std::nullopt, QByteArray("{\"list\":[]}")},
        {"over a file open to everyone", wide, QByteArray("new")},
        {"over a longer file", fs::perms::owner_read | fs::perms::owner_write, QByteArray("x")},
        {"bytes with NUL in them", std::nullopt, QByteArray("\0a\0", 3)},
    };
    for (const auto& row : cases) {
        // For rows with no old file nothing here makes "deeper" and "still", so write has to
        // create both folders itself.
        const auto target = test::freshFolder() / "deeper" / "still" / "people.json";
        if (row.old)
            put(target, "old content that is longer", *row.old);
        PrivateFile::write(row.bytes, target);
        EXPECT_EQ(contentOf(target), row.bytes.toStdString()) << row.name;
        EXPECT_EQ(modeOf(target), 0600u) << row.name;
        // The target standing alone in its folder shows that the temporary is gone too.
        EXPECT_EQ(namesIn(target.parent_path()), std::vector<std::string>{"people.json"}) << row.name;
    }
}

TEST(PrivateFile, TemporaryNameIsHiddenNextToTheTarget)
{
    const fs::path target = "/some/folder/people.json";
    const auto temporary = PrivateFile::temporaryFor(target);
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    // A dot, the target's name, another dot, a 36-character UUID in upper-case hex, then ".part".
    const QRegularExpression form(
        R"(^\.people\.json\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.part$)");
    EXPECT_TRUE(form.match(QString::fromStdString(temporary.filename().string())).hasMatch()) << temporary;
    // Asking twice for one target gives two names, so two writes to it do not meet in one
    // temporary.
    EXPECT_NE(PrivateFile::temporaryFor(target), temporary);
}

TEST(PrivateFile, ALongNameStillWritesAndPublishes)
{
    const auto folder = test::freshFolder("long");
    // 250 letters fit the usual limit of 255 bytes for a name, but the full temporary form would
    // take 1 + 250 + 1 + 36 + 5 = 293, so temporaryFor has to give something shorter here.
    const auto target = folder / std::string(250, 'a');
    PrivateFile::write("bytes", target);
    EXPECT_LE(PrivateFile::temporaryFor(target).filename().string().size(), 255u);
    EXPECT_EQ(PrivateFile::read(target), QByteArray("bytes"));
}

TEST(PrivateFile, FailedWriteLeavesTargetAndNoTemporary)
{
    // A folder with something in it cannot be replaced by a file, even by root.
    const auto folder = test::freshFolder();
    const auto target = folder / "people.json";
    put(target / "inside", "kept");
    EXPECT_EQ(failureOf([&] { PrivateFile::write("new", target); }), PrivateFileError::Case::publish);
    // The temporary belongs in this same folder, so one left behind by the failed write would be a
    // second name.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"people.json"});
    EXPECT_EQ(contentOf(target / "inside"), "kept");

    // A file where the folder should be.
    put(folder / "plain", "a file");
    // The parent "plain" is a file, so the write already fails at the folder step, which has its
    // own reason, apart from publish.
    EXPECT_EQ(failureOf([&] { PrivateFile::write("new", folder / "plain" / "people.json"); }),
              PrivateFileError::Case::folder);
    EXPECT_EQ(contentOf(folder / "plain"), "a file");
}

TEST(PrivateFile, ReadGivesTheContentOrNothing)
{
    const auto folder = test::freshFolder();
    put(folder / "full", std::string("a\0b", 3));
    put(folder / "empty", "");
    fs::create_directories(folder / "folder");
    // A process's memory file is a plain file whose first read fails, even for root.
    fs::create_symlink("/proc/self/mem", folder / "failing");
    // Comparing optionals keeps an empty file, which has a value of no bytes, apart from a missing
    // or unreadable one, which has no value.
    const std::tuple<const char*, std::optional<QByteArray>, std::error_code> cases[] = {
        {"full", QByteArray("a\0b", 3), {}},
        {"empty", QByteArray(), {}},
        {"missing", std::nullopt, std::make_error_code(std::errc::no_such_file_or_directory)},
        {"folder", std::nullopt, std::make_error_code(std::errc::is_a_directory)},
        {"failing", std::nullopt, std::make_error_code(std::errc::io_error)},
    };
    for (const auto& [name, expected, why] : cases) {
        EXPECT_EQ(PrivateFile::read(folder / name), expected) << name;
        // Starts from an unrelated error to show that a successful read clears it: "full" and
        // "empty" expect a zero code afterwards.
        std::error_code told = std::make_error_code(std::errc::interrupted);
        EXPECT_EQ(PrivateFile::read(folder / name, told), expected) << name;
        EXPECT_EQ(told, why) << name;
    }
}

TEST(PrivateFile, PublishNeverReplaces)
{
    const auto folder = test::freshFolder();
    put(folder / "a.part", "first");
    PrivateFile::publishNoReplace(folder / "a.part", folder / "a.jpg");
    // Publishing moves the file, so the ".part" name is gone once it succeeds.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(contentOf(folder / "a.jpg"), "first");

    put(folder / "b.part", "second");
    EXPECT_EQ(failureOf([&] { PrivateFile::publishNoReplace(folder / "b.part", folder / "a.jpg"); }),
              PrivateFileError::Case::exists);
    EXPECT_EQ(contentOf(folder / "a.jpg"), "first");
    // A refused publish keeps its source, so the caller still has the bytes and can try another
    // name.
    EXPECT_EQ(contentOf(folder / "b.part"), "second");
}

TEST(PrivateFile, PublishCopiesAcrossFileSystems)
{
    // Memory-backed /dev/shm is another file system than the test home on most machines.
    struct stat home{}, shm{};
    // Equal device numbers mean one file system, where nothing would need copying, so the test is
    // skipped rather than passed without testing the copy.
    if (::stat(test::home().c_str(), &home) != 0 || ::stat("/dev/shm", &shm) != 0 || home.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system";
    char pattern[] = "/dev/shm/plivok-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // mkdtemp replaces the X letters inside the array, so the path may be made from it only after
    // that call.
    const fs::path other = pattern;
    const auto source = other / "video.part";
    put(source, "frames", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto folder = test::freshFolder();
    put(folder / "taken.mp4", "older");

    // The refused publish comes first: it has to leave the source whole for the successful one
    // that follows.
    EXPECT_EQ(failureOf([&] { PrivateFile::publishNoReplace(source, folder / "taken.mp4"); }),
              PrivateFileError::Case::exists);
    PrivateFile::publishNoReplace(source, folder / "video.mp4");
    EXPECT_EQ(contentOf(folder / "video.mp4"), "frames");
    // The source's 0640 is carried over to the copy, unlike PrivateFile::write, whose files end up
    // as 0600.
    EXPECT_EQ(modeOf(folder / "video.mp4"), 0640u);
    EXPECT_EQ(contentOf(folder / "taken.mp4"), "older");
    EXPECT_FALSE(fs::exists(source));
    // Two names and no more: neither the refused nor the finished copy leaves a temporary in the
    // destination folder.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"taken.mp4", "video.mp4"}));
    fs::remove_all(other);
}
