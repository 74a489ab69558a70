#include "app/shell/AppDelegate.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace plivok {

using namespace std::chrono_literals;

AppDelegate::AppDelegate(Parts parts) : parts_(std::move(parts)) {}

AppDelegate::~AppDelegate()
{
    // The quit. The event loop has ended, so no task resumes, and this one's are cancelled. The views go
    // first: what they send to the pool owns all it uses. Work on the program's pool may still use
    // anything the hub or main made; it ends before any of that goes, and its results are dropped. Work
    // that may never end runs on a pool of its own that nobody waits for, and owns all it uses; long work
    // that may stop early, a folder being packed, is told to before the wait.
    scope_.cancel();
    welcome_.reset();
    firstRun_.reset();
    statusBar_.reset();
    if (hub_)
        hub_->endWork();
    QThreadPool::globalInstance()->waitForDone();
    // The console's tasks and its model ask the hub's key store on the hub's keyring thread.
    if (parts_.console)
        parts_.console->stop();
    // Its keyring's thread ends once its queued jobs have run, before the stores they use.
    hub_.reset();
}

void AppDelegate::start()
{
    if (parts_.needsInstall && parts_.needsInstall()) {
        installer_ = parts_.makeInstaller();
        if (installer_)
            installer_->show();
        return; // links stay held: an installing start never acts on them
    }

    hub_ = parts_.makeHub();
    const auto handoff = InstallHandoff::parse(parts_.arguments);
    if (parts_.makeStatusBar)
        statusBar_ = parts_.makeStatusBar(*hub_, handoff.has_value());
    if (parts_.makeFirstRun)
        firstRun_ = parts_.makeFirstRun(*hub_);

    if (!firstRun_) {
        hub_->startStation(false);
    } else if (const auto decision = firstRun_->decide(handoff.has_value()); !decision.hasStep) {
        if (!decision.done)
            firstRun_->markDone();
        hub_->startStation(false);
    } else {
        QPointer<AppDelegate> self{this};
        welcome_ = firstRun_->makeWindow(
            [self]() -> std::optional<QRect> {
                return self && self->statusBar_ ? self->statusBar_->iconFrame() : std::nullopt;
            },
            [self](bool on) {
                if (self && self->statusBar_)
                    self->statusBar_->highlight(on);
            });
        if (welcome_) {
            welcome_->onFinish = [self](bool openMenu) {
                if (self)
                    self->welcomeFinished(openMenu);
            };
            if (statusBar_)
                statusBar_->setWelcome(welcome_.get());
        }
        if (decision.permissionsAsked)
            hub_->startStation(false);
    }

    hub_->startPostbox();
    const auto held = pendingLinks_.value_or(QStringList{});
    pendingLinks_.reset();
    handleLinks(held);
    scope_.spawn(finishStartup(handoff));
}

void AppDelegate::open(const QStringList& links)
{
    if (pendingLinks_)
        *pendingLinks_ += links;
    else
        handleLinks(links);
}

void AppDelegate::startedAgain(const QStringList& links, bool trayAvailable)
{
    if (installer_)
        installer_->bringForward();
    else if (links.isEmpty() && !trayAvailable && statusBar_)
        statusBar_->openPopover();
    open(links);
}

bool AppDelegate::isConsoleLink(const QString& link)
{
    const auto colon = link.indexOf(u':');
    if (colon <= 0 || QStringView(link).left(colon) != u"vesmarick")
        return false;
    const auto rest = QStringView(link).mid(colon + 1);
    if (!rest.startsWith(u"//"))
        return false;
    auto authority = rest.mid(2);
    for (qsizetype i = 0; i < authority.size(); ++i)
        if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#') {
            authority = authority.left(i);
            break;
        }
    if (const auto at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (const auto port = authority.indexOf(u':'); port >= 0)
        authority = authority.left(port);
    return authority == u"reruvu";
}

void AppDelegate::handleLinks(const QStringList& links)
{
    if (!hub_)
        return;
    for (const auto& link : links) {
        if (isConsoleLink(link)) {
            if (parts_.console)
                (void)parts_.console->handleLink(link);
            continue;
        }
        QMetaObject::invokeMethod(
            this,
            [this, link] {
                if (hub_)
                    hub_->open(link);
            },
            Qt::QueuedConnection);
    }
}

Task<void> AppDelegate::finishStartup(std::optional<InstallHandoff> handoff)
{
    if (!handoff) {
        co_await parts_.clock.sleep(500ms);
    } else {
        if (handoff->predecessor && parts_.waitForPredecessor)
            co_await parts_.waitForPredecessor(pid_t(*handoff->predecessor), 6s);
        if (statusBar_)
            statusBar_->setItemVisible(true);
        if (handoff->volumePath && parts_.detachDiskImage)
            scope_.spawn(parts_.detachDiskImage(handoff->volumePath->toStdString()));
        co_await parts_.clock.sleep(150ms);
    }
    if (welcome_) {
        welcome_->show();
    } else if (handoff && statusBar_) {
        if (parts_.activate)
            parts_.activate();
        statusBar_->openPopover();
    }
}

void AppDelegate::welcomeFinished(bool openMenu)
{
    if (statusBar_)
        statusBar_->setWelcome(nullptr);
    // The window may be finishing from inside one of its own calls: let it go once that has returned.
    if (auto* window = welcome_.release())
        QMetaObject::invokeMethod(this, [window] { delete window; }, Qt::QueuedConnection);
    if (openMenu && statusBar_) {
        if (parts_.activate)
            parts_.activate();
        statusBar_->openPopover();
    }
}

} // namespace plivok
