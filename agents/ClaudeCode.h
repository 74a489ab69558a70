#pragma once

#include "agents/AgentInfo.h"
#include "agents/AgentPlaces.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/model/PlivSession.h"
#include "platform/Process.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// Claude Code as this computer drives it: one runner for every command, the listing of its background
/// runs, the launch of a session from a prompt, and stopping a run. Main thread; the tool itself runs
/// as a child process while the caller waits.
class ClaudeCode {
public:
    struct Result {
        ExitStatus status;
        /// Standard output and error as written, without terminal escape codes.
        QString output;
    };

    /// Changes into the folder given as its first parameter and becomes the tool; 97 when the folder
    /// cannot be entered.
    static constexpr char launchScript[] = R"(cd -- "$1" 2>/dev/null || exit 97; shift; exec "$PLIV_CLAUDE" "$@")";

    ClaudeCode(const AgentPlaces& places, ProcessRunner& runner, Clock& clock);

    /// Runs the tool with these arguments in `folder`, directly or under the login shell, and ends it at
    /// the time limit. Throws SessionError (notInstalled, missingFolder, unfitPrompt) or ProcessError.
    /// The output passes through a private file that is gone afterwards, whatever happened.
    Task<Result> run(std::vector<QString> arguments, QString folder, Duration timeLimit, bool loginShell);

    /// The tool's runs; nothing when the listing could not be had or read.
    Task<std::optional<std::vector<AgentInfo>>> listAgents();
    /// The background run with exactly this id.
    Task<std::optional<AgentInfo>> agent(QString backgroundID);

    /// Starts a background session for the prompt in the folder and finds its ids and web page. Throws
    /// SessionError, or the runner's own errors unchanged.
    Task<PlivSession> start(QString prompt, QString folder, std::vector<std::filesystem::path> attachments);
    /// The arguments of the launch, in the order the tool takes them.
    [[nodiscard]] static std::vector<QString> launchArguments(const QString& name, const QString& folder,
                                                              const std::vector<std::filesystem::path>& attachments,
                                                              const QString& prompt);

    /// Asks the tool to stop the session's background run and waits a little for it to go. True only
    /// when a listing showed it gone.
    Task<bool> stop(PlivSession session);

    /// Turns the session's transcript has finished; nothing when the transcript cannot be read.
    [[nodiscard]] std::optional<std::int64_t> turnCount(const PlivSession& session) const;

private:
    const AgentPlaces& places_;
    ProcessRunner& runner_;
    Clock& clock_;
};

} // namespace plivok
