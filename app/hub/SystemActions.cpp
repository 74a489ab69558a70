/*
 * Puts the desktop and login ports behind plain calls, each checked for null before use. Work on
 * the desktop is spawned on the object's own scope, so callers return before the desktop has
 * answered and learn nothing of the outcome. The spawned lambdas capture nothing: what they need
 * goes in as parameters, which live in the coroutine frame, while captures would die with the
 * temporary lambda.
 */
#include "app/hub/SystemActions.h"

#include "base/Log.h"

namespace plivok {

namespace {

constexpr Log log{"system"};

} // namespace

SystemActions::SystemActions(std::filesystem::path downloads) : downloads_(std::move(downloads)) {}

void SystemActions::openPrivacySettings(bool filesAndFolders)
{
    if (!desktop_)
        return;
    // Each way falls back on the other: a refused reveal opens the parent folder, a refused
    // opening shows the folder in its parent.
    spawn([](DesktopHandlers& desktop, std::filesystem::path downloads, bool permissions) -> Task<void> {
        if (permissions) {
            if (!co_await desktop.reveal(downloads))
                (void)co_await desktop.openFolder(downloads.parent_path());
        } else if (!co_await desktop.openFolder(downloads)) {
            (void)co_await desktop.reveal(downloads);
        }
    }(*desktop_, downloads_, filesAndFolders));
}

bool SystemActions::launchesAtLogin() const
{
    return login_ && login_->enabled();
}

bool SystemActions::enableLaunchAtLogin()
{
    if (!login_)
        return false;
    try {
        login_->enable();
    } catch (const std::exception& error) {
        log.warning("start przy logowaniu: wpisu nie da się zapisać (%1)", QString::fromUtf8(error.what()));
    }
    // The answer comes from the entry's real state, not from whether enable() threw.
    const bool on = login_->enabled();
    if (!on && desktop_)
        spawn([](DesktopHandlers& desktop, std::filesystem::path folder) -> Task<void> {
            (void)co_await desktop.openFolder(std::move(folder));
        }(*desktop_, login_->folder()));
    return on;
}

void SystemActions::setLaunchAtLogin(bool on)
{
    if (on) {
        (void)enableLaunchAtLogin();
        return;
    }
    if (!login_)
        return;
    try {
        login_->disable();
    } catch (const std::exception& error) {
        log.warning("start przy logowaniu: wpisu nie da się usunąć (%1)", QString::fromUtf8(error.what()));
        if (confirmations_)
            confirmations_->beep();
    }
}

void SystemActions::openSessionLink(const PlivSession& session)
{
    if (!session.link || !desktop_)
        return;
    // StrictMode makes a malformed address invalid instead of repairing it, so the test below
    // drops it.
    const QUrl link(*session.link, QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || (scheme != u"https" && scheme != u"http") || link.host().isEmpty())
        return;
    spawn([](DesktopHandlers& desktop, QUrl link) -> Task<void> {
        (void)co_await desktop.openLink(std::move(link), true);
    }(*desktop_, link));
}

} // namespace plivok
