#pragma once

#include "kit/model/CodeAgent.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// Where the coding tools and their files are on this computer, and what their commands start with.
/// Everything is given, so that nothing here ever looks at another home or starts another tool.
struct AgentPlaces {
    std::filesystem::path home;
    /// The shell that starts the tools and reads the owner's login files: the owner's login shell where
    /// it is bash or zsh, else /bin/sh.
    std::filesystem::path shell;
    /// Tried in order; the first executable file wins. Nothing else is searched.
    std::vector<std::filesystem::path> claudeCandidates;
    std::vector<std::filesystem::path> codexCandidates;
    /// Private scratch space for the output of short commands.
    std::filesystem::path temporary;
    /// This program's data folder: Codex event logs and the agent inbox live there.
    std::filesystem::path support;
    std::filesystem::path downloads;
    /// What every tool command gets, before its own additions.
    std::map<QString, QString> environment;
    /// The web host of the coding service's session pages; without it no session link is looked for.
    std::optional<QString> webHost;

    /// The places of this user: the fixed candidates below `home` and in the usual system folders.
    [[nodiscard]] static AgentPlaces standard(std::filesystem::path home, std::filesystem::path temporary,
                                              std::filesystem::path support, std::filesystem::path downloads,
                                              const std::optional<std::filesystem::path>& loginShell,
                                              std::map<QString, QString> environment);
    [[nodiscard]] static std::vector<std::filesystem::path> claudeCandidatesIn(const std::filesystem::path& home);
    [[nodiscard]] static std::vector<std::filesystem::path> codexCandidatesIn(const std::filesystem::path& home);
    /// The owner's shell where it is bash or zsh, else /bin/sh.
    [[nodiscard]] static std::filesystem::path shellFor(const std::optional<std::filesystem::path>& loginShell);
    /// The login shell that the user database gives this user.
    [[nodiscard]] static std::optional<std::filesystem::path> loginShellOfUser();

    /// Looked up anew at every call.
    [[nodiscard]] std::optional<std::filesystem::path> claudeExecutable() const;
    [[nodiscard]] std::optional<std::filesystem::path> codexExecutable() const;
    [[nodiscard]] std::optional<std::filesystem::path> executable(CodeAgent agent) const;
    /// The tools found, Claude Code first.
    [[nodiscard]] std::vector<CodeAgent> installedAgents() const;
};

} // namespace plivok
