#pragma once

#include "base/ReadableFile.h"

#include <filesystem>

namespace plivok {

/// The owner's file that a command of the helper reads, opened once before anything reads it. Only a
/// regular file opens, and the open never waits: a pipe with no writer or a device is refused at once.
/// Every reader then goes to this same open file, so that nothing put at its path afterwards is read.
class InputFile {
public:
    /// Throws NotAFileError for anything but a regular file, and std::filesystem::filesystem_error when
    /// the file cannot be opened.
    [[nodiscard]] static InputFile open(const std::filesystem::path& path);

    /// The path it was opened by: its name and extension tell what the file claims to be.
    [[nodiscard]] const std::filesystem::path& named() const { return named_; }
    /// A path that opens this same file again, for the libraries that take a path; it names no file after
    /// this object is gone.
    [[nodiscard]] const std::filesystem::path& contents() const { return contents_; }
    [[nodiscard]] int descriptor() const { return file_.descriptor(); }

private:
    InputFile(ReadableFile file, std::filesystem::path named);

    ReadableFile file_;
    std::filesystem::path named_;
    std::filesystem::path contents_;
};

} // namespace plivok
