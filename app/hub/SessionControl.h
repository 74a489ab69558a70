#pragma once

#include "app/hub/SessionBook.h"
#include "app/hub/StationPorts.h"
#include "base/Task.h"

#include <QUrl>

#include <optional>

namespace plivok {

/// Opening coding sessions in their desktop applications, handing a running Claude Code session over to
/// the desktop app that resumes it, and the one watch over the live sessions. Without the agent
/// integration nothing is watched and no run is stopped. Main thread.
class SessionControl {
public:
    /// The scheme of the resume links; the application that opens them is the desktop coding app.
    static constexpr QStringView resumeScheme = u"claude";

    explicit SessionControl(SessionBook& book);

    /// A new integration, or none, ends the watch and every hand-over of the one before: neither resumes
    /// into an integration that may be gone.
    void setAgents(AgentSessions* agents);
    void setDesktop(DesktopHandlers* desktop) { desktop_ = desktop; }
    void setConfirmations(Confirmations* confirmations) { confirmations_ = confirmations; }

    /// Starts the watch unless one runs (`restart` ends the running one first) or no session is live.
    void startMonitor(bool restart);
    [[nodiscard]] bool monitorRunning() const { return monitor_.running(); }

    /// A Codex run opens through its thread link and leaves the list unless it works; any other session
    /// is handed over to the desktop coding app in the background.
    void open(const PlivSession& session);
    /// Stops the session's background run (after asking, while it works) and opens it in the desktop
    /// coding app, which comes to the front. Marked handed off only once both worked; a session that
    /// cannot be resumed there is left as it is.
    Task<void> handOver(PlivSession session);

    /// Asks the desktop coding app to show the session; `activate` false keeps it behind. Sessions whose
    /// id is no UUID have no resume link and open nothing.
    void openResume(const PlivSession& session, bool activate);
    /// Some application of this desktop opens resume links.
    [[nodiscard]] bool canResume() const;
    /// The window in front belongs to the application that opens resume links.
    [[nodiscard]] bool isResumeAppFrontmost() const;
    /// True only when the owner chose to hand the working session over.
    Task<bool> confirmHandOverWhileWorking(PlivSession session);

    [[nodiscard]] static std::optional<QUrl> resumeLink(const PlivSession& session);
    [[nodiscard]] static std::optional<QUrl> codexThreadLink(const PlivSession& session);
    /// The canonical 8-4-4-4-12 hexadecimal form, either case; no braces.
    [[nodiscard]] static bool isUUID(QStringView text);

private:
    void openLink(QUrl link, bool raise);

    SessionBook& book_;
    AgentSessions* agents_ = nullptr;
    DesktopHandlers* desktop_ = nullptr;
    Confirmations* confirmations_ = nullptr;
    TaskRef monitor_;
    Scope scope_;
    /// The watch and the hand-overs: whatever waits on the agent integration.
    Scope agentWork_;
};

} // namespace plivok
