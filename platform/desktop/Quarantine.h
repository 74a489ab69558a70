#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace plivok {

/// Marks on files that came from outside. The marks are a courtesy to file managers and are kept only
/// where the file system takes extended attributes; a received file never keeps an execute bit, so
/// opening it can never run it.
class Quarantine {
public:
    /// Records that Plivok received `file` (and from where, when a link is known) and takes every
    /// execute bit off it. False only when the execute bits could not be removed.
    static bool mark(const std::filesystem::path& file, const std::optional<QString>& origin = std::nullopt);
    /// Removes those marks from `tree` and everything in it, without following links.
    static void lift(const std::filesystem::path& tree);
};

} // namespace plivok
