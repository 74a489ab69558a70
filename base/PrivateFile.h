#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace plivok {

/// Why a private file could not be written or published.
class PrivateFileError : public std::runtime_error {
public:
    enum class Case {
        folder,  ///< the folder could not be made
        write,   ///< the temporary file could not be created, written or flushed
        publish, ///< the finished file could not be put in place
        exists,  ///< something already has the name, and it must not be replaced
    };

    PrivateFileError(Case reason, const std::filesystem::path& path, int code);

    [[nodiscard]] Case reason() const { return reason_; }
    /// The operating system's error number, or 0.
    [[nodiscard]] int code() const { return code_; }

private:
    Case reason_;
    int code_;
};

/// Files that only their owner may read, replaced as a whole: a reader sees the old content or the new,
/// never a part. The calls block on the disk; the main thread runs them through offThread.
class PrivateFile {
public:
    /// Afterwards `target` holds exactly `bytes` with mode 0600, whatever mode an older file had. On a
    /// PrivateFileError the target is as it was and no temporary file is left. Missing folders are made.
    static void write(const QByteArray& bytes, const std::filesystem::path& target);

    /// The whole content, or nothing when the path is missing, unreadable or not a plain file.
    [[nodiscard]] static std::optional<QByteArray> read(const std::filesystem::path& path);
    /// As read(), and when there is nothing says why, so that a file missing is told from one that cannot
    /// be read now: no_such_file_or_directory when nothing has the name, is_a_directory or invalid_argument
    /// when what has it is no plain file, else the system's error (no right to read it, an I/O error).
    [[nodiscard]] static std::optional<QByteArray> read(const std::filesystem::path& path, std::error_code& why);
    /// Whether the reason that read() gave leaves a file that is there but cannot be read now (no right to
    /// read it, an I/O error), rather than none or something other than a plain file in its place. Such a
    /// file is neither taken as empty nor acted on.
    [[nodiscard]] static bool unreadableNow(const std::error_code& why);

    /// Moves `from` to `to` only when nothing has the name `to`, also across file systems (then by a
    /// copy that becomes visible in one step). Throws PrivateFileError with `exists` when the name is
    /// taken; `from` is then untouched.
    static void publishNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

    /// The hidden name under which a file is prepared next to `target` before it is put in place.
    [[nodiscard]] static std::filesystem::path temporaryFor(const std::filesystem::path& target);
    /// Whether `name` is one that temporaryFor() gives, and nothing else's.
    [[nodiscard]] static bool isTemporaryName(std::string_view name);
    /// Removes the plain files directly in `folder` that carry such a name: what a write or a copy cut
    /// short by a kill left behind. Only while nothing of this program writes there. Blocks on the disk.
    static void sweepTemporaries(const std::filesystem::path& folder);
};

} // namespace plivok
