/*
 * Hangs the first run's cards from the tray icon in a floating panel and takes them away again.
 * The panel and its QML are made at the first showing; after that the window places the panel and
 * tells the stage, which the QML reads, whether the card is out. The flow drives the window
 * through two callbacks and two signals, while keys come in through an event filter on the panel.
 * Hiding waits half a second, and the flow itself lives on when the card is merely put away.
 */
#include "app/welcome/WelcomeWindow.h"

#include "app/ui/Look.h"
#include "app/ui/QmlItem.h"
#include "app/welcome/WelcomePlacement.h"
#include "app/welcome/WelcomeShape.h"
#include "platform/desktop/FloatingPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// Has to be declared outside the namespace, or the call below would name a different function that
// nothing defines.
void qml_register_types_Plivok_Welcome();

namespace plivok {

namespace {

using namespace std::chrono_literals;

// X11 reports Caps Lock only in the native state of the event.
constexpr quint32 x11LockMask = 0x2;

// The free part of the screen whose frame this is: what panels and docks leave.
QRectF availableOf(const QRectF& frame)
{
    // Placement works on plain rectangles, so the screen is found again by its exact geometry. A
    // frame that matches no screen comes back whole.
    for (const auto* screen : QGuiApplication::screens())
        if (QRectF{screen->geometry()} == frame)
            return screen->availableGeometry();
    return frame;
}

std::optional<QRectF> primaryScreen()
{
    if (const auto* screen = QGuiApplication::primaryScreen())
        return QRectF{screen->geometry()};
    return std::nullopt;
}

} // namespace

// Members are initialised in the order the class declares them, so flow_ has to be declared before
// clock_, which is read from it.
WelcomeWindow::WelcomeWindow(std::unique_ptr<MacWelcomeFlow> flow, IconFrame iconFrame, Highlight highlight,
                             UiEnvironment::Services ui)
    : flow_(std::move(flow)),
      iconFrame_(std::move(iconFrame)),
      highlight_(std::move(highlight)),
      clock_(flow_->clock()),
      stage_(std::make_unique<WelcomeStage>()),
      engine_(std::make_unique<QQmlEngine>())
{
    registerQml();
    UiEnvironment::install(*engine_, std::move(ui));
    flow_->onFinish = [this](bool openMenu) { close(openMenu); };
    // Pairing can finish while the card is put away: this brings it out again, and does nothing
    // when it is already out.
    flow_->onPaired = [this] { show(); };
    connect(flow_.get(), &MacWelcomeFlow::deckChanged, this, &WelcomeWindow::reshape);
    connect(flow_.get(), &MacWelcomeFlow::stepChanged, this, &WelcomeWindow::reshape);
}

void WelcomeWindow::registerQml()
{
    // The module lives in a static library, so nothing else would pull its registrations in.
    static const bool registered = [] {
        qml_register_types_Plivok_Welcome();
        return true;
    }();
    (void)registered;
}

WelcomeWindow::~WelcomeWindow()
{
    // The callbacks capture this window, so they go first. The content sits in the panel's item
    // tree and floating_ was built on the panel, so both go before it. The panel goes here rather
    // than with the members, while the stage its visibility handler reads is still alive.
    flow_->onFinish = nullptr;
    flow_->onPaired = nullptr;
    content_.reset();
    floating_.reset();
    panel_.reset();
}

void WelcomeWindow::makePanel()
{
    panel_ = std::make_unique<QQuickWindow>();
    panel_->setTitle(QStringLiteral("Plivok"));
    panel_->resize(int(look::cardWidth), int(look::cardHeight));
    floating_ = std::make_unique<FloatingPanel>(*panel_, FloatingPanel::Keys::whenAsked);
    panel_->setColor(floating_->translucent() ? QColor(Qt::transparent) : look::paper.qColor());
    panel_->installEventFilter(this);
    // A panel taken off the screen by anyone else, such as the window manager closing it, has put its card
    // away too, so that the next click on the icon brings it out again.
    connect(panel_.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        // putAway() and close() clear `shown` before they hide the panel, so their own hiding does
        // not get in here.
        if (!visible && stage_->shown()) {
            stage_->setShown(false);
            if (highlight_)
                highlight_(false);
        }
    });

    QQmlComponent component{engine_.get(), QUrl{QStringLiteral("qrc:/qt/qml/Plivok/Welcome/WelcomeStage.qml")}};
    content_ = QmlItem::make(component, {{QStringLiteral("flow"), QVariant::fromValue(flow_.get())},
                                         {QStringLiteral("stage"), QVariant::fromValue(stage_.get())}});
    if (!content_) {
        qWarning("%s", qPrintable(component.errorString()));
        return;
    }
    content_->setParentItem(panel_->contentItem());
}

QRectF WelcomeWindow::iconRect() const
{
    // A missing callback and one that finds no frame both end at the fallback position.
    if (iconFrame_)
        if (const auto frame = iconFrame_())
            return *frame;
    return WelcomePlacement::fallbackIcon(primaryScreen());
}

void WelcomeWindow::show()
{
    // An empty step means the flow is over, and a card already out is not placed a second time.
    if (!flow_->step() || stage_->shown())
        return;
    if (!panel_)
        makePanel();
    const auto icon = iconRect();
    std::vector<QRectF> screens;
    for (const auto* screen : QGuiApplication::screens())
        screens.emplace_back(screen->geometry());
    const auto screen = WelcomePlacement::screenFor(icon, screens, primaryScreen());
    const auto placement = WelcomePlacement::place(icon, screen, availableOf(screen));
    const auto size = placement.panel.size().toSize();
    panel_->resize(size);
    if (content_)
        content_->setSize(size);
    // The stage has to know the new top before reshape(), which cuts the outline from it.
    stage_->place(placement.top, placement.anchor, placement.rise, placement.above);
    reshape();
    floating_->showAt(placement.panel.topLeft());
    floating_->takeKeys();
    if (highlight_)
        highlight_(true);
    // `fromIcon` is set before `shown`, so whatever reacts to `shown` already sees it. The reset
    // is queued to run after this turn, so that the following cards rise from the deck.
    stage_->setFromIcon(true);
    stage_->setShown(true);
    QMetaObject::invokeMethod(this, [this] { stage_->setFromIcon(false); }, Qt::QueuedConnection);
}

void WelcomeWindow::reshape()
{
    // Without a compositor nothing shows through: the panel keeps to the card and its deck.
    if (!panel_ || floating_->translucent())
        return;
    // Once the flow is over the outline keeps the card alone, with no layers under it.
    const int under = flow_->step() ? flow_->stepsLeft() : 0;
    floating_->setShape(WelcomeShape::of(stage_->top(), under, panel_->devicePixelRatio()));
}

void WelcomeWindow::putAway()
{
    if (!stage_->shown())
        return;
    stage_->setShown(false);
    if (highlight_)
        highlight_(false);
    orderOutLater();
}

void WelcomeWindow::orderOutLater()
{
    later(500ms, [this] {
        // The card may be out again by now: put away at 0 ms and shown at 300 ms, it is found
        // shown at 500 ms and the panel stays.
        if (!stage_->shown() && floating_)
            floating_->hide();
    });
}

void WelcomeWindow::close(bool openMenu)
{
    if (highlight_)
        highlight_(false);
    // Unlike in putAway(), a card that is out stays marked as shown until the wait ends; then it
    // is cleared and the panel hidden in the same turn.
    later(500ms, [this, openMenu] {
        stage_->setShown(false);
        if (floating_)
            floating_->hide();
        // A turn of its own, since the owner may release this window from it.
        QMetaObject::invokeMethod(
            this,
            [this, openMenu] {
                if (onFinish)
                    onFinish(openMenu);
            },
            Qt::QueuedConnection);
    });
}

bool WelcomeWindow::handlePaste()
{
    // At other steps the false result lets the key travel on to the cards.
    if (flow_->step() != MacWelcomeStep::paste)
        return false;
    flow_->finish(true);
    return true;
}

bool WelcomeWindow::isPasteShortcut(const QKeyEvent& event)
{
    // The modifiers must match exactly, so Ctrl+Shift+V is no paste. On a Mac Qt reports Command
    // as ControlModifier by default, which makes this ⌘V there.
    if (event.key() != Qt::Key_V || event.modifiers() != Qt::ControlModifier)
        return false;
    const bool x11 = QGuiApplication::platformName() == u"xcb";
    // Control alone is 0x4 in the native state and passes; with Caps Lock it is 0x6, and 0x6 & 0x2
    // is not zero, so the key is refused.
    return !(x11 && (event.nativeModifiers() & x11LockMask));
}

bool WelcomeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel_.get() && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Escape only puts the card away. The flow keeps its step, so a later show() goes on from
        // the same card.
        if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) {
            putAway();
            return true;
        }
        // The key is swallowed only when the paste step used it; otherwise it goes on to the panel
        // as usual.
        if (isPasteShortcut(key) && handlePaste())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void WelcomeWindow::later(Duration delay, std::function<void()> work)
{
    // The Timer goes with this window, so the work never runs into a window that is gone.
    pending_.push_back(clock_.after(delay, std::move(work)));
}

} // namespace plivok
