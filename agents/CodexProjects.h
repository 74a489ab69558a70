#pragma once

#include "base/Clock.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// What Codex's own files say of the projects the owner trusted it with: its configuration and its
/// newest state database under ".codex" in the home folder. Both are only read; every problem gives an
/// empty answer.
namespace CodexProjects {

/// Paths of the `[projects."<path>"]` tables with a line `trust_level = "trusted"`, read line by line as
/// the tool writes them, in file order; empty for a text that is not UTF-8.
[[nodiscard]] std::vector<QString> trusted(const std::string& configuration);

/// When threads last ran in each working folder, from the newest "state_*.sqlite" of `codexFolder`.
[[nodiscard]] std::map<QString, WallTime> threadDates(const std::filesystem::path& codexFolder);

/// Trusted projects with the last time a thread ran in each.
[[nodiscard]] std::vector<std::pair<QString, std::optional<WallTime>>> projects(const std::filesystem::path& home);

/// True when the folder, exactly as written, is a trusted project.
[[nodiscard]] bool isTrusted(const QString& folder, const std::filesystem::path& home);

} // namespace CodexProjects

} // namespace plivok
