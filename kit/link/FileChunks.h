#pragma once

#include "base/Task.h"

#include <QByteArray>

#include <filesystem>
#include <memory>

namespace plivok {

/// One file read front to back, each read done off the calling thread so that a slow disk never holds
/// up its event loop. The file stays open until the last read that was started has finished.
class FileChunks {
public:
    /// Throws std::system_error when the file cannot be opened.
    static Task<FileChunks> open(std::filesystem::path path);
    /// Up to `maximum` bytes; empty at the end of the file. Throws std::system_error.
    Task<QByteArray> read(qsizetype maximum);

private:
    struct Descriptor;
    explicit FileChunks(std::shared_ptr<Descriptor> file) : file_(std::move(file)) {}
    std::shared_ptr<Descriptor> file_;
};

} // namespace plivok
