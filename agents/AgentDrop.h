#pragma once

#include "base/Clock.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// The agent inbox as the hand-over files into it: things for the next Claude Code session of a project,
/// delivered by the tool's hook. Called off the main thread, so it keeps no state of its own.
class AgentDrop {
public:
    virtual ~AgentDrop() = default;
    /// Files the item and gives its place; throws when nothing was filed. A text that is not blank is
    /// saved into `textFolder` first and listed with the files.
    virtual std::filesystem::path put(std::vector<std::filesystem::path> files, std::optional<QString> text,
                                      std::filesystem::path textFolder, std::optional<QString> folder, QString from,
                                      WallTime at) const = 0;
    /// Registers the hook in the tool's settings file; false when nothing needed changing. Throws when
    /// the settings cannot be read or written.
    virtual bool installHook(std::filesystem::path settings) const = 0;
};

} // namespace plivok
