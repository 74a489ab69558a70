/*
 * Tries ReadableFile::open on a file, a pipe, a device, a folder, a socket and a missing name, and
 * checks whether it opens, throws NotAFileError or throws a filesystem error. The test never opens
 * the pipe for writing, so an open that waited for a writer would hang here instead of failing.
 */
#include "base/ReadableFile.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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
    // A listening socket at a path makes open(2) fail with its own error rather than open.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket").string();
    // sun_path is a short fixed array, so a deep temporary folder might not fit. The strict
    // comparison leaves room for the terminating NUL that the copy below includes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The two settings differ in one case only, /dev/null, which is a character device. Pipes,
    // folders and sockets are refused under both, and the file opens under both.
    const std::tuple<fs::path, Admits, Then> rows[] = {
        {folder / "file", Admits::regularFiles, Then::opens},
        {folder / "file", Admits::allButStreams, Then::opens},
        {folder / "pipe", Admits::regularFiles, Then::notAFile},
        {folder / "pipe", Admits::allButStreams, Then::notAFile},
        {"/dev/null", Admits::regularFiles, Then::notAFile},
        {"/dev/null", Admits::allButStreams, Then::opens},
        {folder, Admits::regularFiles, Then::notAFile},
        {folder, Admits::allButStreams, Then::notAFile},
        {folder / "socket", Admits::regularFiles, Then::notAFile},
        {folder / "socket", Admits::allButStreams, Then::notAFile},
        {folder / "missing", Admits::allButStreams, Then::cannotOpen},
    };
    for (const auto& [path, admits, then] : rows) {
        SCOPED_TRACE(path.string() + (admits == Admits::regularFiles ? " (files)" : " (all but streams)"));
        try {
            const ReadableFile file = ReadableFile::open(path, admits);
            // Reached only when open did not throw, so a row that expects a refusal fails here.
            EXPECT_EQ(then, Then::opens);
            // Reads block again: a file's reads return without it, and nothing else was let in.
            EXPECT_EQ(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0);
            // The status describes the opened object: "four" has 4 bytes, while a device reports
            // size 0.
            EXPECT_EQ(file.status().st_size, path == "/dev/null" ? 0 : 4);
        } catch (const NotAFileError& error) {
            EXPECT_EQ(then, Then::notAFile) << error.what();
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(then, Then::cannotOpen) << error.what();
            // The reason matters too: a missing path must be reported as missing, not as some
            // other failure to open.
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        }
    }
    ::close(listener);
}

} // namespace
} // namespace plivok
