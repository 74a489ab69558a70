#include "app/menu/MenuPopover.h"

#include "app/menu/MenuTypes.h"
#include "app/menu/SendPanel.h"
#include "app/ui/Look.h"
#include "app/ui/QmlItem.h"
#include "base/Log.h"
#include "platform/desktop/FloatingPanel.h"
#include "platform/desktop/PopoverPlacement.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <malloc.h>

#include <cmath>

namespace plivok {

namespace {

constexpr Log log{"menu"};
/// After opening, the popover takes its first size at once; changes after this animate.
constexpr Duration settleAfter = std::chrono::milliseconds{250};
/// A closed menu keeps its window and items this long, so that opening it again soon is instant; after
/// that an idle tray gives their memory back, which is most of what it holds, and the next opening
/// makes them anew from the compiled components.
constexpr Duration releaseAfter = std::chrono::seconds{10};

} // namespace

MenuPopover::MenuPopover(QQmlEngine& engine, MenuStation& station, MenuDesktop& desktop, Clock& clock, QObject* parent)
    : QObject(parent), engine_(engine), panel_(nullptr), model_(station, desktop, clock), clock_(clock)
{
    menuWindow_.setResize([this](double height) { resize(height); });
    model_.setShown(false);
    makeWindow();
}

void MenuPopover::makeWindow()
{
    window_ = std::make_unique<QQuickWindow>();
    panel_ = new FloatingPanel(*window_, FloatingPanel::Keys::whenAsked);
    window_->setTitle(QStringLiteral("Plivok"));
    window_->setColor(panel_->translucent() ? QColor(Qt::transparent) : look::popover.qColor());
    connect(window_.get(), &QWindow::activeChanged, this, [this] {
        if (window_->isActive()) {
            hadKeys_ = open_;
            return;
        }
        // A loss of focus told before this showing had the keyboard is the closing of an earlier one,
        // which a busy desktop tells late: it must not close the menu just opened again.
        if (open_ && hadKeys_)
            QTimer::singleShot(0, this, [this, showing = showing_] { lostFocus(showing); });
    });
}

QQuickWindow& MenuPopover::window()
{
    if (!window_)
        makeWindow();
    return *window_;
}

void MenuPopover::makeContent()
{
    // Made at the first opening, not at start: the listener should not wait for a menu nobody sees.
    if (content_ || contentFailed_)
        return;
    if (!window_)
        makeWindow();
    registerMenuTypes();
    QQmlComponent component{&engine_, QUrl{QStringLiteral("qrc:/qt/qml/Plivok/Menu/MenuView.qml")}};
    auto properties = screenModels();
    properties.insert(QStringLiteral("menu"), QVariant::fromValue(&model_));
    properties.insert(QStringLiteral("window"), QVariant::fromValue(&menuWindow_));
    properties.insert(QStringLiteral("rounded"), panel_->translucent());
    content_ = QmlItem::make(component, properties);
    if (!content_) {
        contentFailed_ = true;
        log.error("menu się nie wczytało: %1", component.errorString());
        return;
    }
    content_->setParentItem(window_->contentItem());
    window_->resize(int(look::popoverWidth), int(std::max(1.0, std::ceil(content_->implicitHeight()))));
    // The pager tells the window its height frame by frame; anything else that grows, such as an open
    // pull-down, is followed here.
    connect(content_.get(), &QQuickItem::implicitHeightChanged, this, [this] { resize(content_->implicitHeight()); });
    connect(content_.get(), SIGNAL(closeRequested()), this, SLOT(close()));
}

QVariantMap MenuPopover::screenModels() const
{
    return {{QStringLiteral("send"), QVariant::fromValue(send_.data())},
            {QStringLiteral("people"), QVariant::fromValue(people_.data())}};
}

void MenuPopover::setScreens(Screens screens)
{
    send_ = screens.send;
    people_ = screens.people;
    if (!content_)
        return;
    const auto models = screenModels();
    for (auto model = models.begin(); model != models.end(); ++model)
        content_->setProperty(model.key().toUtf8().constData(), model.value());
}

MenuPopover::~MenuPopover()
{
    content_.reset();
}

void MenuPopover::release()
{
    if (open_ || !content_)
        return;
    content_.reset();
    window_.reset();
    panel_ = nullptr;
    // Some of the items go only once the loop has handled their deferred deletions. After that, what their
    // scripts left and the compiled menu that nothing holds any more go now rather than whenever the
    // engine next looks, and the allocator hands the freed pages back.
    trimming_ = clock_.after(std::chrono::seconds{1}, [this] {
        engine_.collectGarbage();
        engine_.trimComponentCache();
        malloc_trim(0);
    });
}

void MenuPopover::open(const QRect& anchor)
{
    anchor_ = anchor;
    const bool was = open_;
    open_ = true;
    releasing_.cancel();
    trimming_.cancel();
    model_.setShown(true);
    if (!was) {
        ++showing_;
        hadKeys_ = false;
        model_.opened();
    }
    makeContent();
    place();
    panel_->takeKeys();
    if (content_)
        content_->forceActiveFocus();
    settling_ = clock_.after(settleAfter, [this] {
        if (open_)
            menuWindow_.setSettled(true);
    });
    if (!was)
        emit openChanged(true);
}

void MenuPopover::close()
{
    if (!open_)
        return;
    open_ = false;
    model_.setShown(false);
    settling_.cancel();
    menuWindow_.setSettled(false);
    panel_->hide();
    releasing_ = clock_.after(releaseAfter, [this] { release(); });
    emit openChanged(false);
}

void MenuPopover::showScreen(const QString& screen)
{
    model_.open(screen);
}

void MenuPopover::lostFocus(int showing)
{
    // Another program took the keyboard; a window of our own, such as a question before unpairing,
    // keeps the menu open behind it.
    if (open_ && showing == showing_ && !QGuiApplication::focusWindow())
        close();
}

void MenuPopover::resize(double height)
{
    if (height <= 0)
        return;
    const double wanted = content_ ? std::max(height, content_->implicitHeight()) : height;
    const int rounded = int(std::ceil(wanted));
    if (window_->height() == rounded && window_->width() == int(look::popoverWidth))
        return;
    window_->resize(int(look::popoverWidth), rounded);
    if (content_)
        content_->setSize(window_->size());
    if (open_)
        place();
}

void MenuPopover::place()
{
    auto* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (content_)
        content_->setSize(window_->size());
    PlacementRequest request;
    request.window = QSizeF(window_->size());
    request.anchor = QRectF(anchor_);
    request.screen = QRectF(screen->geometry());
    request.available = QRectF(screen->availableGeometry());
    request.scale = screen->devicePixelRatio();
    panel_->showAt(PopoverPlacement::place(request).origin);
}

} // namespace plivok
