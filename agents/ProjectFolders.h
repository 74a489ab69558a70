#pragma once

#include "base/Clock.h"
#include "kit/model/ProjectFolder.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// The folders the phone may start sessions in: those the owner already opened with a coding tool,
/// as the tools' own records say. Reads files only and runs no tool; slow enough to keep off the main
/// thread.
namespace ProjectFolders {

using Candidate = std::pair<QString, std::optional<WallTime>>;

/// Merged from both tools by exact path, newest date kept; sorted newest first, then undated ones by
/// name. Worktrees, the home folder itself and system folders are never offered.
[[nodiscard]] std::vector<ProjectFolder> list(const std::filesystem::path& home);

/// Claude Code's trusted projects with the time of their newest transcript.
[[nodiscard]] std::vector<Candidate> claudeProjects(const std::filesystem::path& home);

/// The name of a project's transcript folder: every scalar but an ASCII letter or digit becomes "-".
[[nodiscard]] QString transcriptFolderName(QStringView path);

/// The newest modification time of the "jsonl" transcripts in the folder.
[[nodiscard]] std::optional<WallTime> lastTranscriptDate(const std::filesystem::path& folder);

/// Turns candidates into offered folders; `home` decides what is left out and the "~" display.
[[nodiscard]] std::vector<ProjectFolder> merge(const std::vector<Candidate>& candidates,
                                               const std::filesystem::path& home);

} // namespace ProjectFolders

} // namespace plivok
