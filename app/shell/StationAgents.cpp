#include "app/shell/StationAgents.h"

#include "agents/SessionError.h"
#include "app/hub/SessionControl.h"

#include <algorithm>

namespace plivok {

StationAgents::StationAgents(Parts parts)
    : station_(parts.station),
      desktop_(parts.desktop),
      idle_(parts.idle),
      sessions_({.places = std::move(parts.places),
                 .runner = parts.runner,
                 .clock = parts.clock,
                 .host = *this,
                 .drop = std::move(parts.drop)})
{
}

Task<std::vector<ProjectFolder>> StationAgents::projectFolders()
{
    return sessions_.projectFolders();
}

Task<std::vector<CodeAgent>> StationAgents::installedAgents()
{
    return sessions_.installedAgents();
}

Task<PlivResponse> StationAgents::startSession(PlivRequest, std::vector<std::filesystem::path> attachments,
                                               QString prompt, QString folder, CodeAgent agent,
                                               std::vector<ProjectFolder> offered)
{
    if (auto refused = CodingSessions::refusal(folder, agent, offered))
        co_return PlivResponse::failure(std::move(*refused));
    PlivSession session;
    try {
        session = co_await sessions_.launch(std::move(prompt), std::move(folder), agent, std::move(attachments));
    } catch (...) {
        const QString reason = SessionError::messageOf(std::current_exception());
        if (station_.onSessionFailed)
            station_.onSessionFailed(reason);
        co_return PlivResponse::failure(reason);
    }
    station_.sessionBook().add(session);
    station_.markReceived();
    station_.setTab(Station::Tab::sessions);
    if (station_.onSession)
        station_.onSession(session);
    station_.startSessionMonitor(true);
    PlivResponse reply;
    reply.session = StartedSession{session.id, session.name, session.folder, session.link, agent};
    co_return reply;
}

Task<PlivResponse> StationAgents::handOver(PlivRequest request, std::vector<std::filesystem::path> attachments)
{
    const QString device = request.device.value_or(PairedDevice::legacyID.toString());
    const auto sender = [this, device] {
        for (const auto& paired : station_.devices())
            if (paired.id == device)
                return paired.name;
        return QStringLiteral("iPhone");
    };
    const auto failure =
        co_await sessions_.handOver(request.prompt, request.folder, request.agent, sender, std::move(attachments));
    if (failure)
        co_return PlivResponse::failure(*failure);
    station_.markReceived();
    co_return PlivResponse{};
}

Task<std::optional<AgentSessions::Run>> StationAgents::claudeRun(QString backgroundID)
{
    const auto run = co_await sessions_.claude().agent(std::move(backgroundID));
    if (!run)
        co_return std::nullopt;
    co_return Run{run->pid, run->status};
}

Task<bool> StationAgents::stopRun(PlivSession session)
{
    co_return co_await sessions_.claude().stop(std::move(session));
}

Task<void> StationAgents::watch()
{
    co_await sessions_.watch().run();
}

std::vector<PlivSession> StationAgents::sessions() const
{
    return station_.sessions();
}

std::map<QString, SessionState> StationAgents::states() const
{
    return station_.sessionStates();
}

void StationAgents::setState(const QString& backgroundID, SessionState state)
{
    station_.sessionBook().setState(backgroundID, state);
}

void StationAgents::update(const QString& backgroundID, std::function<void(PlivSession&)> change)
{
    station_.sessionBook().update(backgroundID, change);
}

bool StationAgents::isMenuOpen() const
{
    return station_.isMenuOpen();
}

bool StationAgents::isResumeAppFrontmost() const
{
    return station_.sessionControl().isResumeAppFrontmost();
}

bool StationAgents::canResume() const
{
    return station_.sessionControl().canResume();
}

Task<bool> StationAgents::openResume(PlivSession session, bool raise)
{
    const auto link = SessionControl::resumeLink(session);
    if (!link || !desktop_ || !canResume())
        co_return false;
    co_return co_await desktop_->openLink(*link, raise);
}

Task<std::optional<Duration>> StationAgents::sinceLastInput()
{
    if (!idle_)
        co_return std::nullopt;
    const auto seconds = co_await idle_->seconds();
    if (!seconds || !(*seconds >= 0))
        co_return std::nullopt;
    // Capped well inside what a Duration holds; beyond a day it makes no difference here.
    co_return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(std::min(*seconds, 86'400.0)));
}

} // namespace plivok
