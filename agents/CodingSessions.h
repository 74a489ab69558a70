#pragma once

#include "agents/AgentDrop.h"
#include "agents/AgentPlaces.h"
#include "agents/ClaudeCode.h"
#include "agents/CodexRuns.h"
#include "agents/SessionHost.h"
#include "agents/SessionWatch.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/model/ProjectFolder.h"
#include "platform/Process.h"

#include <QString>
#include <QThreadPool>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// The coding sessions started from the phone, from the folder check to the watch, and the things
/// handed over to an agent. The host keeps and shows the sessions. Main thread.
class CodingSessions {
public:
    struct Parts {
        AgentPlaces places;
        ProcessRunner& runner;
        Clock& clock;
        SessionHost& host;
        /// The agent inbox; without it nothing can be handed over. Shared with the work that files there.
        std::shared_ptr<const AgentDrop> drop;
        /// Where the tools' own files are read; none gives foreignFiles(), which the quit does not wait
        /// for.
        QThreadPool* files = nullptr;
    };

    explicit CodingSessions(Parts parts);

    [[nodiscard]] const AgentPlaces& places() const { return places_; }
    /// Both read files only, off the main thread, on copies of what they need: this object may go
    /// before they end.
    [[nodiscard]] Task<std::vector<ProjectFolder>> projectFolders() const;
    [[nodiscard]] Task<std::vector<CodeAgent>> installedAgents() const;

    /// Why a session may not start in this folder; nothing when the folder is one of those offered.
    [[nodiscard]] static std::optional<QString> refusal(const QString& folder, CodeAgent agent,
                                                        const std::vector<ProjectFolder>& offered);
    /// Launches the tool in an offered folder and gives the started session. Throws SessionError, or
    /// another error when the tool could not be started at all.
    Task<PlivSession> launch(QString prompt, QString folder, CodeAgent agent,
                             std::vector<std::filesystem::path> attachments);

    /// Files what the phone threw for an agent; the refusal or failure text, nothing on success. On a
    /// failure the attachments are removed. `sender` is asked for the sender's name when it is needed.
    Task<std::optional<QString>> handOver(std::optional<QString> text, std::optional<QString> folder,
                                          std::optional<QString> agentWord, std::function<QString()> sender,
                                          std::vector<std::filesystem::path> attachments);

    [[nodiscard]] ClaudeCode& claude() { return claude_; }
    [[nodiscard]] CodexRuns& codex() { return codex_; }
    [[nodiscard]] SessionWatch& watch() { return watch_; }

private:
    AgentPlaces places_;
    Clock& clock_;
    std::shared_ptr<const AgentDrop> drop_;
    QThreadPool* files_;
    ClaudeCode claude_;
    CodexRuns codex_;
    SessionWatch watch_;
};

} // namespace plivok
