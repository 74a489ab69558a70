#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace plivok {

/// Files a drag's source writes only when asked, into a folder of the receiver's choosing. The drop
/// destination makes one per promise of the drag; the intake asks each once.
class FilePromise {
public:
    /// One answer per file: where it was written, or the source's error code.
    using Answer = std::function<void(std::optional<std::filesystem::path> file, int error)>;

    virtual ~FilePromise() = default;
    /// How many files the source announced; 0 when it did not say.
    [[nodiscard]] virtual int fileCount() const = 0;
    /// Asks for the files in `folder`. Answers come later, on the main thread, and may never come.
    virtual void receive(std::filesystem::path folder, Answer answer) = 0;
};

} // namespace plivok
