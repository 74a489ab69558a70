#pragma once

#include "base/Task.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace plivok {

class ReadableFile;

/// One file read front to back, each read done off the calling thread so that a slow disk never holds
/// up its event loop. The file stays open until the last read that was started has finished.
class FileChunks {
public:
    /// `size` is what the file measured when its item was made. Throws PlivError::sourceChanged when the
    /// file is shorter now, NotAFileError when a pipe, a socket or anything else but a regular file lies
    /// there now (it is refused, never waited on), and std::system_error when it cannot be opened.
    static Task<FileChunks> open(std::filesystem::path path, std::uint64_t size);
    /// Up to `maximum` bytes; empty at the end of the file. Throws std::system_error.
    Task<QByteArray> read(qsizetype maximum);

private:
    explicit FileChunks(std::shared_ptr<ReadableFile> file) : file_(std::move(file)) {}
    std::shared_ptr<ReadableFile> file_;
};

} // namespace plivok
