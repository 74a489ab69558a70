#include "base/ReadableFile.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using Admits = ReadableFile::Admits;

enum class Then { opens, notAFile, cannotOpen };

TEST(ReadableFile, OnlyWhatItsReaderTakesOpensAndNothingWaitsForAWriter)
{
    const fs::path folder = test::freshFolder();
    std::ofstream(folder / "file") << "four";
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const std::tuple<fs::path, Admits, Then> rows[] = {
        {folder / "file", Admits::regularFiles, Then::opens},
        {folder / "file", Admits::allButStreams, Then::opens},
        {folder / "pipe", Admits::regularFiles, Then::notAFile},
        {folder / "pipe", Admits::allButStreams, Then::notAFile},
        {"/dev/null", Admits::regularFiles, Then::notAFile},
        {"/dev/null", Admits::allButStreams, Then::opens},
        {folder, Admits::regularFiles, Then::notAFile},
        {folder / "missing", Admits::allButStreams, Then::cannotOpen},
    };
    for (const auto& [path, admits, then] : rows) {
        SCOPED_TRACE(path.string() + (admits == Admits::regularFiles ? " (files)" : " (all but streams)"));
        try {
            const ReadableFile file = ReadableFile::open(path, admits);
            EXPECT_EQ(then, Then::opens);
            // Reads block again: a file's reads return without it, and nothing else was let in.
            EXPECT_EQ(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0);
            EXPECT_EQ(file.status().st_size, path == "/dev/null" ? 0 : 4);
        } catch (const NotAFileError& error) {
            EXPECT_EQ(then, Then::notAFile) << error.what();
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(then, Then::cannotOpen) << error.what();
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        }
    }
}

} // namespace
} // namespace plivok
