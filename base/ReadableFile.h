#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace plivok {

/// What lay at a path was not a kind of file its reader takes: a pipe, a socket, a folder.
class NotAFileError : public std::filesystem::filesystem_error {
public:
    using filesystem_error::filesystem_error;

    /// Says what a file of this mode is instead.
    [[nodiscard]] static NotAFileError of(mode_t mode, const std::filesystem::path& path);
};

/// A file open for reading whose reads never wait for a writer. The open itself does not wait, so that a
/// pipe put where a file was is found rather than waited on; what it found is judged by its status, and
/// only then do reads block, as a file's reads always return. The descriptor closes with the object.
class ReadableFile {
public:
    enum class Admits {
        regularFiles, ///< nothing else
        allButStreams ///< anything but a pipe, a socket or a folder: a device reads as it comes, /dev/null as empty
    };

    /// Throws NotAFileError for what `admits` leaves out, and std::filesystem::filesystem_error with the
    /// system's own error when the file cannot be opened or asked what it is.
    [[nodiscard]] static ReadableFile open(const std::filesystem::path& path, Admits admits = Admits::regularFiles);

    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    [[nodiscard]] int descriptor() const { return fd_; }
    /// As the open found it.
    [[nodiscard]] const struct stat& status() const { return status_; }
    /// Hands the descriptor over: from now on the caller closes it.
    [[nodiscard]] int release();

private:
    ReadableFile(int fd, const struct stat& status) : fd_(fd), status_(status) {}

    int fd_ = -1;
    struct stat status_{};
};

} // namespace plivok
