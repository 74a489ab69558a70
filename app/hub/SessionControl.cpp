/*
 * Opens sessions in their desktop apps and moves a running one from the background into the app
 * that resumes it. handOver() is the main path: look the session up, ask if it is busy, stop the
 * run, open the link, then mark it in the book. Work that depends on the agent integration runs in
 * `agentWork_` and ends when that integration is replaced; plain link opening runs in `scope_` and
 * goes on.
 */
#include "app/hub/SessionControl.h"

#include "base/Strings.h"

#include <QUrlQuery>

namespace plivok {

SessionControl::SessionControl(SessionBook& book) : book_(book) {}

void SessionControl::setAgents(AgentSessions* agents)
{
    if (agents == agents_)
        return;
    // Cancelled before the pointer changes, since the watch and the hand-overs were started on the
    // old integration.
    agentWork_.cancel();
    agents_ = agents;
}

void SessionControl::startMonitor(bool restart)
{
    // Must come before the running() test, or a restart would end there with the old watch still
    // in place.
    if (restart)
        monitor_.cancel();
    if (monitor_.running() || !agents_ || !book_.anyLive())
        return;
    monitor_ = agentWork_.spawn(agents_->watch());
}

void SessionControl::open(const PlivSession& session)
{
    if (session.isCodex()) {
        if (const auto link = codexThreadLink(session))
            openLink(*link, true);
        // Only a state of working keeps the session in the list; an unknown state does not.
        if (book_.state(session.backgroundID) != SessionState::working)
            book_.markHandedOff(session.backgroundID);
        return;
    }
    agentWork_.spawn(handOver(session));
}

Task<void> SessionControl::handOver(PlivSession session)
{
    // The argument serves only to find the session. The book's own entry is what counts, and the
    // pointer to it is looked up again after waits, because the list may have changed meanwhile.
    const PlivSession* kept = book_.find(session.backgroundID);
    if (!kept || kept->failed == true)
        co_return;
    if (kept->handedOff) {
        openResume(*kept, true);
        co_return;
    }
    // Without a way to resume it in the app, the run is left alone: stopped, the session would be nowhere.
    if (!agents_ || !resumeLink(*kept) || !canResume())
        co_return;
    const QString backgroundID = kept->backgroundID;
    AgentSessions* const agents = agents_;
    const auto run = co_await agents->claudeRun(backgroundID);
    // Only a run with a process and a status other than idle needs the question; an idle or
    // missing one goes straight on.
    if (run && run->pid && run->status != u"idle") {
        kept = book_.find(backgroundID);
        if (!kept || !co_await confirmHandOverWhileWorking(*kept))
            co_return;
    }
    kept = book_.find(backgroundID);
    if (!kept || agents_ != agents)
        co_return;
    // Marked only once the run has gone and the app took the session; else it stays watched.
    if (!co_await agents->stopRun(*kept))
        co_return;
    book_.setState(backgroundID, SessionState::stopped);
    // setState() can call the observers, so the entry and the desktop are checked once more. From
    // here a failure leaves the session stopped but not handed off.
    kept = book_.find(backgroundID);
    if (!kept || !desktop_)
        co_return;
    const auto link = resumeLink(*kept);
    if (!link || !co_await desktop_->openLink(*link, true))
        co_return;
    // Both flags go in through one update, giving one save and at most one notification.
    book_.update(backgroundID, [](PlivSession& changed) {
        changed.handedOff = true;
        changed.addedToClaude = true;
    });
}

bool SessionControl::canResume() const
{
    return desktop_ && desktop_->handlerOf(resumeScheme.toString()).has_value();
}

void SessionControl::openResume(const PlivSession& session, bool activate)
{
    if (const auto link = resumeLink(session))
        openLink(*link, activate);
}

bool SessionControl::isResumeAppFrontmost() const
{
    if (!desktop_)
        return false;
    const auto front = desktop_->frontmostApp();
    const auto handler = desktop_->handlerOf(resumeScheme.toString());
    // Both names must be known and the front one not empty, so two missing answers do not pass for
    // a match.
    return front && handler && !front->isEmpty() && *front == *handler;
}

Task<bool> SessionControl::confirmHandOverWhileWorking(PlivSession session)
{
    // Unasked, a working run is never interrupted.
    if (!confirmations_)
        co_return false;
    co_return co_await confirmations_->ask(
        {tx("Claude jeszcze pracuje"),
         tx("Przeniesienie sesji „%@” do aplikacji Claude przerwie to, co właśnie robi. Potem możesz kazać mu "
            "kontynuować.",
            session.name),
         tx("Przenieś"), tx("Anuluj")});
}

std::optional<QUrl> SessionControl::resumeLink(const PlivSession& session)
{
    // The id becomes part of a link, so anything but a UUID is turned away before one is built.
    if (!isUUID(session.id))
        return std::nullopt;
    QUrl link;
    link.setScheme(resumeScheme.toString());
    link.setHost(QStringLiteral("resume"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("session"), session.id);
    link.setQuery(query);
    if (!link.isValid())
        return std::nullopt;
    return link;
}

std::optional<QUrl> SessionControl::codexThreadLink(const PlivSession& session)
{
    if (!isUUID(session.id))
        return std::nullopt;
    return QUrl(QStringLiteral("codex://threads/") + session.id, QUrl::StrictMode);
}

bool SessionControl::isUUID(QStringView text)
{
    // 32 hexadecimal digits and 4 hyphens make 36. Groups of 8, 4, 4, 4 and 12 put the hyphens at
    // 8, 13, 18 and 23.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

void SessionControl::openLink(QUrl link, bool raise)
{
    if (!desktop_)
        return;
    // Everything is passed as a parameter, not captured: parameters live in the coroutine's frame,
    // whereas captures would vanish with the temporary lambda. The desktop goes by reference and
    // must outlive the task.
    scope_.spawn([](DesktopHandlers& desktop, QUrl link, bool raise) -> Task<void> {
        (void)co_await desktop.openLink(std::move(link), raise);
    }(*desktop_, std::move(link), raise));
}

} // namespace plivok
