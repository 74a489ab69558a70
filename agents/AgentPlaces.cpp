/*
 * Works out which shell and which coding tools this computer offers. standard fills an AgentPlaces
 * from the given folders, with fixed candidate paths and a shell chosen by shellFor. The lookups
 * then test those candidates on disk at the time of the call, so a tool installed later is found
 * without building the places anew.
 */
#include "agents/AgentPlaces.h"

#include "platform/UserRecord.h"

#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> firstExecutable(const std::vector<fs::path>& candidates)
{
    for (const auto& candidate : candidates) {
        std::error_code error;
        // access alone would accept a folder, whose execute bit means that it may be entered. With
        // the error_code, a path that cannot be examined counts as absent instead of throwing.
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

AgentPlaces AgentPlaces::standard(fs::path home, fs::path temporary, fs::path support, fs::path downloads,
                                  const std::optional<fs::path>& loginShell, std::map<QString, QString> environment)
{
    // webHost is not set here and stays empty until the caller fills it.
    AgentPlaces places;
    // Both lists are built from home before it is moved away below.
    places.claudeCandidates = claudeCandidatesIn(home);
    places.codexCandidates = codexCandidatesIn(home);
    places.home = std::move(home);
    places.shell = shellFor(loginShell);
    places.temporary = std::move(temporary);
    places.support = std::move(support);
    places.downloads = std::move(downloads);
    places.environment = std::move(environment);
    return places;
}

std::vector<fs::path> AgentPlaces::claudeCandidatesIn(const fs::path& home)
{
    // The order is the precedence: a copy under the user's home at the front wins over one in
    // /usr/bin at the end.
    return {home / ".local/bin/claude", home / ".claude/local/claude",   "/opt/homebrew/bin/claude",
            "/usr/local/bin/claude",    home / ".npm-global/bin/claude", "/usr/bin/claude"};
}

std::vector<fs::path> AgentPlaces::codexCandidatesIn(const fs::path& home)
{
    return {"/Applications/ChatGPT.app/Contents/Resources/codex-cli/bin/codex",
            home / "Applications/ChatGPT.app/Contents/Resources/codex-cli/bin/codex",
            "/Applications/Codex.app/Contents/Resources/codex",
            home / ".local/bin/codex",
            "/opt/homebrew/bin/codex",
            "/usr/local/bin/codex",
            home / ".npm-global/bin/codex",
            "/usr/bin/codex"};
}

fs::path AgentPlaces::shellFor(const std::optional<fs::path>& loginShell)
{
    // A relative path would depend on the current folder, so it falls through to /bin/sh, as a
    // missing shell does.
    if (loginShell && loginShell->is_absolute()) {
        const auto name = loginShell->filename();
        std::error_code error;
        // The file name must match exactly: /usr/bin/fish gives /bin/sh, and so does a bash that
        // is not executable.
        if ((name == "bash" || name == "zsh") && fs::is_regular_file(*loginShell, error)
            && ::access(loginShell->c_str(), X_OK) == 0)
            return *loginShell;
    }
    return "/bin/sh";
}

std::optional<fs::path> AgentPlaces::loginShellOfUser()
{
    return UserRecord::current().loginShell;
}

std::optional<fs::path> AgentPlaces::claudeExecutable() const
{
    return firstExecutable(claudeCandidates);
}

std::optional<fs::path> AgentPlaces::codexExecutable() const
{
    return firstExecutable(codexCandidates);
}

std::optional<fs::path> AgentPlaces::executable(CodeAgent agent) const
{
    // Any value other than codex is looked up as Claude, so a new CodeAgent needs its own case
    // here and a place in installedAgents.
    return agent == CodeAgent::codex ? codexExecutable() : claudeExecutable();
}

std::vector<CodeAgent> AgentPlaces::installedAgents() const
{
    std::vector<CodeAgent> found;
    // The order of this list is the order of the result, whatever order the tools were installed
    // in.
    for (const auto agent : {CodeAgent::claude, CodeAgent::codex})
        if (executable(agent))
            found.push_back(agent);
    return found;
}

} // namespace plivok
