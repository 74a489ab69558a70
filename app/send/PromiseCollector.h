#pragma once

#include "app/send/FilePromise.h"
#include "base/Clock.h"
#include "base/Task.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace plivok {

/// Gathers the files of a drag's promises: each promise writes into its own numbered subfolder of the
/// staging folder. The wait ends when every announced file has answered or when the time is up,
/// whichever comes first, and never twice; later answers are ignored. Main thread.
class PromiseCollector {
public:
    static constexpr Duration limit = std::chrono::seconds{180};

    /// The files that came in time, in the order they came. A promise that announced no count counts
    /// as one file. Never fails.
    [[nodiscard]] static Task<std::vector<std::filesystem::path>>
    receive(std::vector<std::shared_ptr<FilePromise>> promises, std::filesystem::path into, Clock& clock,
            Duration within = limit);
};

} // namespace plivok
