#pragma once

#include "agents/AgentPlaces.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/model/PlivSession.h"
#include "platform/Process.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// Codex runs started from the phone. A run is one non-interactive Codex process under the login shell,
/// writing JSON events into a log of its own; it comes up once it reports a thread id, and then works on
/// in a session of its own, beyond this program's end. The runs launched here are remembered, so that
/// the watch can tell whether they still work. Main thread.
class CodexRuns {
public:
    static constexpr char launchScript[] = R"(cd -- "$1" 2>/dev/null || exit 97; shift; exec "$PLIV_CODEX" "$@")";
    /// Every look at the log reads at most this much from its start.
    static constexpr qsizetype readLimit = 262'144;

    CodexRuns(const AgentPlaces& places, ProcessRunner& runner, Clock& clock);
    ~CodexRuns();

    /// Starts a run in a folder Codex trusts and waits until it has come up, or gives it up. Throws
    /// SessionError, or the file or launch error unchanged.
    Task<PlivSession> start(QString prompt, QString folder, std::vector<std::filesystem::path> attachments,
                            std::filesystem::path logFolder);

    /// True while the session's process runs. A run from before this program started counts while its
    /// process id still belongs to a Codex program.
    [[nodiscard]] bool isRunning(const PlivSession& session);

    /// The tool's arguments after the launch script's own.
    [[nodiscard]] static std::vector<QString> arguments(const QString& prompt,
                                                        const std::vector<std::filesystem::path>& attachments);

    /// The lines of the log's first `limit` bytes that are JSON objects, in order.
    [[nodiscard]] static std::vector<nlohmann::json> events(const std::filesystem::path& log, qsizetype limit);
    /// The first "thread.started" event's thread id.
    [[nodiscard]] static std::optional<QString> threadID(const std::vector<nlohmann::json>& events);
    /// The message of the last "error" event.
    [[nodiscard]] static std::optional<QString> lastError(const std::vector<nlohmann::json>& events);
    /// Nothing without a "turn.failed" event; else its message, the last error's, or empty text.
    [[nodiscard]] static std::optional<QString> turnFailure(const std::vector<nlohmann::json>& events);

private:
    [[nodiscard]] std::exception_ptr exitError(const RunningProcess& process, const std::filesystem::path& log);
    void end(const std::shared_ptr<RunningProcess>& process);

    const AgentPlaces& places_;
    ProcessRunner& runner_;
    Clock& clock_;
    std::map<pid_t, std::shared_ptr<RunningProcess>> processes_;
    /// The last word for runs given up that ignore being asked to end.
    std::vector<Timer> kills_;
};

} // namespace plivok
