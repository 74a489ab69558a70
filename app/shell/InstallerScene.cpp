/*
 * Shows the installer's card, installs on request, starts the installed copy and flies the card to
 * the status item before this process quits. Control runs from `show` through `install` to `run`,
 * which awaits `fly` and ends either in `quit` or in `failAfterCopy`. The model's working mode is
 * the lock they share: while it lasts, further installs and attempts to close do nothing. A
 * failure leaves the card in failed mode, from which the owner can try again.
 */
#include "app/shell/InstallerScene.h"

#include "app/shell/InstallError.h"
#include "app/shell/Installer.h"
#include "app/shell/MarkIcon.h"
#include "app/shell/WelcomeFlight.h"
#include "app/ui/QmlItem.h"
#include "base/Await.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "platform/desktop/FloatingPanel.h"
#include "platform/desktop/StatusItem.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <unistd.h>

namespace plivok {

using namespace std::chrono_literals;

namespace {

constexpr Log log{"instalacja"};

constexpr QSizeF cardSize{370, 556};
// Stands in when Qt reports no primary screen, so the window still gets a position.
const QRectF assumedScreen{0, 0, 1512, 945};

// The caller owns the item. A component that cannot be built gives null and a log line, so each
// caller must check.
std::unique_ptr<QQuickItem> load(QQmlEngine& engine, const char* name, const QVariantMap& properties)
{
    QQmlComponent component{&engine, QUrl(QStringLiteral("qrc:/qt/qml/Plivok/Shell/%1.qml").arg(QLatin1String(name)))};
    auto item = QmlItem::make(component, properties);
    if (!item)
        log.error("ekranu instalatora nie da się zbudować: %1", component.errorString());
    return item;
}

} // namespace

// The initialiser of `model_` reads `services_`, so that member has to be initialised first. The
// installed version and the downgrade warning are read once here, as the model exposes them as
// constants.
InstallerScene::InstallerScene(Services services)
    : services_(std::move(services)),
      model_(new InstallerModel(
          [this] {
              const auto installed = services_.installer.installedVersion();
              return installed ? installed->version : QString();
          }(),
          services_.installer.isDowngrade(), this))
{
}

InstallerScene::~InstallerScene() = default;

// With the card's top at 150 and its height of 556, its middle lies at 150 + 278 = 428 in the
// window. Subtracting 428 therefore puts the card's own middle on the middle of the available
// area, with the window's middle slightly higher.
QPointF InstallerScene::windowOrigin(const QRectF& available)
{
    // Centred a little above the middle, as the card sits 150 from the top and 130 from the bottom.
    return {available.center().x() - windowSize.width() / 2, available.center().y() - 428};
}

// Where the card flies when the status item has no known geometry: near the top right corner. On a
// screen 1512 wide that starts at 0 it begins at x 1252, and its centre is at 1267, 18.
QRectF InstallerScene::fallbackTarget(const QRectF& screen)
{
    return {screen.right() - 260, screen.top() + 6, 30, 24};
}

void InstallerScene::show()
{
    // The window is kept once made, so a second call changes nothing; `bringForward` is the way to
    // raise it.
    if (window_)
        return;
    window_ = std::make_unique<QQuickWindow>();
    window_->setTitle(QStringLiteral("Plivok"));
    window_->resize(windowSize.toSize());
    window_->installEventFilter(this);
    panel_ = std::make_unique<FloatingPanel>(*window_, FloatingPanel::Keys::whenAsked);
    // Without a compositor nothing shows through, so the window is paper where the card is not.
    window_->setColor(panel_->translucent() ? QColor(Qt::transparent) : QColor(242, 241, 236));
    stage_ = load(services_.engine, "InstallerStage", {{QStringLiteral("model"), QVariant::fromValue(model_)}});
    if (!stage_)
        return;
    // This only places the stage in the window; the unique pointer still owns it.
    stage_->setParentItem(window_->contentItem());
    stage_->setSize(windowSize);
    // The signals are declared in QML and have no C++ member to point to, so they are connected by
    // name. Renaming either side breaks this at run time and not at build time.
    connect(stage_.get(), SIGNAL(install()), this, SLOT(install()));
    connect(stage_.get(), SIGNAL(close()), this, SLOT(close()));
    const auto* screen = QGuiApplication::primaryScreen();
    panel_->showAt(windowOrigin(screen ? QRectF(screen->availableGeometry()) : assumedScreen));
    panel_->takeKeys();
    stage_->forceActiveFocus();
}

void InstallerScene::install()
{
    if (model_->mode() == InstallerModel::Mode::working)
        return;
    // Set before the task starts, so a second click finds the working mode and cannot start a
    // second installation.
    model_->setWorking();
    scope_.spawn(run());
}

void InstallerScene::close()
{
    if (model_->mode() == InstallerModel::Mode::working)
        return;
    services_.quit();
}

void InstallerScene::bringForward()
{
    // The card is invisible while it flies and after it has landed; raising it then would bring it
    // back in the middle of the hand-over.
    if (model_->visible())
        bringBack();
}

bool InstallerScene::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.get() && event->type() == QEvent::Close) {
        // While installing the window stays, as the card's own close button does nothing then.
        if (model_->mode() == InstallerModel::Mode::working) {
            // `ignore` refuses the close, and returning true keeps the event from the window
            // itself.
            event->ignore();
            return true;
        }
        services_.quit();
    }
    return QObject::eventFilter(watched, event);
}

Task<void> InstallerScene::run()
{
    std::optional<AppBundle> installed;
    try {
        // InstallError is caught first because it is a std::exception too and would otherwise lose
        // its own message. Either way nothing was handed over, and the card can be used again.
        installed = co_await services_.installer.install();
    } catch (const InstallError& error) {
        model_->setFailed(error.message());
        co_return;
    } catch (const std::exception& error) {
        log.error("instalacja: %1", QString::fromUtf8(error.what()));
        model_->setFailed(InstallError::unknownMessage());
        co_return;
    }

    // Made before the flight because `fly` aims at its geometry; the short pause gives the desktop
    // time to place it.
    item_ = std::make_unique<StatusItem>();
    item_->setIcon(MarkIcon::outlined(0));
    item_->setToolTip(tx("Plivok: instalacja"));
    item_->setVisible(true);
    co_await services_.clock.sleep(80ms);

    auto* installer = &services_.installer;
    InstallHandoff handoff{std::int32_t(::getpid()), std::nullopt};
    // The hand-over travels in the new copy's arguments, so the image must be known before
    // `relaunch`. The question goes to another thread because the disk service blocks.
    if (const auto image = co_await offThread([installer] { return installer->sourceDiskImage(); }))
        handoff.volumePath = QString::fromStdString(image->string());
    bool started = false;
    try {
        (void)installer->relaunch(*installed, handoff);
        started = true;
    } catch (const std::exception& error) {
        log.error("zainstalowany Plivok się nie uruchamia: %1", QString::fromUtf8(error.what()));
    }
    // The flight runs even when the start failed, and the new copy uses that time to start. The 8
    // seconds count only from the landing.
    co_await fly();
    if (started && co_await installer->waitUntilRunning(*installed, 8s)) {
        services_.quit();
        co_return;
    }
    // Reached when the start threw and also when the copy did not answer in time.
    failAfterCopy();
}

Task<void> InstallerScene::fly()
{
    if (!window_)
        co_return;
    auto* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        co_return;
    // In desktop coordinates, as the target is; both are made relative to the screen's corner
    // before the flight uses them.
    const QRectF card{QPointF(window_->position()) + cardOffset, cardSize};
    const auto target = item_ && item_->geometry() ? QRectF(*item_->geometry()) : fallbackTarget(screen->geometry());

    // A retry flies anew.
    flightPanel_.reset();
    // The window goes last, since the panel was built on a reference to it and the stage lies in
    // its content item.
    flightStage_.reset();
    flightWindow_.reset();
    // A full-screen layer over everything needs a compositor to be see-through; without one, when
    // motion is reduced, and when the card's picture cannot be made, the card just goes.
    if (!services_.reduceMotion && FloatingPanel::compositing())
        flightStage_ = load(
            services_.engine, "InstallFlight",
            {{QStringLiteral("replaces"), model_->replaces()}, {QStringLiteral("downgrade"), model_->downgrade()}});
    if (!flightStage_) {
        model_->setVisible(false);
        // The card is told to go first and its window is hidden 250 ms later, so the card has that
        // long to leave.
        co_await services_.clock.sleep(250ms);
        panel_->hide();
        if (item_) {
            item_->setIcon(MarkIcon::solid());
            item_->setToolTip(QStringLiteral("Plivok"));
        }
        co_return;
    }

    const QRectF area = screen->geometry();
    flightWindow_ = std::make_unique<QQuickWindow>();
    // The layer covers the whole screen, so clicks have to pass through it to what lies below.
    flightWindow_->setFlag(Qt::WindowTransparentForInput);
    flightWindow_->setColor(Qt::transparent);
    flightWindow_->resize(area.size().toSize());
    flightPanel_ = std::make_unique<FloatingPanel>(*flightWindow_, FloatingPanel::Keys::never);
    flightStage_->setParentItem(flightWindow_->contentItem());
    flightStage_->setSize(area.size());
    // On a second screen that starts at x 1920, a card centre at 2676 becomes 756 in the flight
    // window.
    const auto from = card.center() - area.topLeft();
    const auto to = target.center() - area.topLeft();
    // Hands the stage all three layers' poses at once. A layer's opacity is its pose's own
    // multiplied by a fade that depends on its scale.
    const auto place = [this, from, to](double progress) {
        QVariantList poses;
        for (int layer = 0; layer < 3; ++layer) {
            const auto pose = WelcomeFlight::pose(layer, from, to, progress);
            poses << QVariantMap{{QStringLiteral("x"), pose.center.x()},
                                 {QStringLiteral("y"), pose.center.y()},
                                 {QStringLiteral("scale"), pose.scale},
                                 {QStringLiteral("rotation"), pose.rotation},
                                 {QStringLiteral("opacity"), WelcomeFlight::fade(pose.scale) * pose.opacity}};
        }
        flightStage_->setProperty("poses", poses);
    };
    // The first pose is set before the layer shows, and the card hides only after that, so the
    // picture takes over from the card without a gap.
    place(0);
    flightPanel_->showAt(area.topLeft());
    model_->setVisible(false);

    const auto start = services_.clock.uptime();
    while (flightWindow_) {
        // Progress follows the clock and not the number of steps, so a slow step skips ahead and
        // does not lengthen the flight.
        const double elapsed = std::chrono::duration<double>(services_.clock.uptime() - start).count();
        const double progress = WelcomeFlight::progressAt(elapsed);
        place(progress);
        if (item_) {
            // Squared, so the icon fills late: halfway it is a quarter full. The cap keeps the
            // value at 1 or below.
            const double fill = std::min(progress, 1.0);
            item_->setIcon(MarkIcon::outlined(fill * fill));
        }
        // Tested after the pose is placed, so the final one is set before the loop ends.
        if (elapsed >= WelcomeFlight::seconds)
            break;
        co_await services_.clock.sleep(8ms);
    }
    flightPanel_->hide();
    panel_->hide();
    if (item_) {
        item_->setIcon(MarkIcon::solid());
        item_->setToolTip(QStringLiteral("Plivok"));
    }
}

// The copy is installed but does not run. The status item goes, as this process will not serve it,
// and the failed mode lets the card's buttons work again.
void InstallerScene::failAfterCopy()
{
    item_.reset();
    if (flightPanel_)
        flightPanel_->hide();
    model_->setFailed(tx("Plivok jest już w\u00a0Aplikacjach, ale nie chce się uruchomić. Otwórz go stamtąd."));
    bringBack();
}

// Undoes what `fly` hid: the card becomes visible in the model, and its panel is shown again,
// centred on the screen it was on, and takes the keys.
void InstallerScene::bringBack()
{
    model_->setVisible(true);
    if (!window_ || !panel_)
        return;
    const auto* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    panel_->showAt(windowOrigin(screen ? QRectF(screen->availableGeometry()) : assumedScreen));
    panel_->takeKeys();
}

} // namespace plivok
