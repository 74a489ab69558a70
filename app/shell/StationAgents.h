#pragma once

#include "agents/CodingSessions.h"
#include "agents/SessionHost.h"
#include "app/hub/Station.h"
#include "app/hub/StationPorts.h"
#include "platform/IdleTime.h"

namespace plivok {

/// The coding sessions as the Station reaches them: the sessions service, with the Station's session
/// list as the place it keeps and shows them. Main thread.
class StationAgents final : public AgentSessions, private SessionHost {
public:
    struct Parts {
        Station& station;
        AgentPlaces places;
        ProcessRunner& runner;
        Clock& clock;
        DesktopHandlers* desktop = nullptr;
        std::shared_ptr<const AgentDrop> drop;
        /// Says how long the owner has been away from keyboard and pointer; without it nobody knows.
        IdleTime* idle = nullptr;
    };

    explicit StationAgents(Parts parts);

    [[nodiscard]] Task<std::vector<ProjectFolder>> projectFolders() override;
    [[nodiscard]] Task<std::vector<CodeAgent>> installedAgents() override;
    Task<PlivResponse> startSession(PlivRequest request, std::vector<std::filesystem::path> attachments, QString prompt,
                                    QString folder, CodeAgent agent, std::vector<ProjectFolder> offered) override;
    Task<PlivResponse> handOver(PlivRequest request, std::vector<std::filesystem::path> attachments) override;
    Task<std::optional<Run>> claudeRun(QString backgroundID) override;
    Task<bool> stopRun(PlivSession session) override;
    Task<void> watch() override;

private:
    [[nodiscard]] std::vector<PlivSession> sessions() const override;
    [[nodiscard]] std::map<QString, SessionState> states() const override;
    void setState(const QString& backgroundID, SessionState state) override;
    void update(const QString& backgroundID, std::function<void(PlivSession&)> change) override;
    [[nodiscard]] bool isMenuOpen() const override;
    [[nodiscard]] bool isResumeAppFrontmost() const override;
    [[nodiscard]] bool canResume() const override;
    Task<bool> openResume(PlivSession session, bool raise) override;
    Task<std::optional<Duration>> sinceLastInput() override;

    Station& station_;
    DesktopHandlers* desktop_;
    IdleTime* idle_;
    CodingSessions sessions_;
};

} // namespace plivok
