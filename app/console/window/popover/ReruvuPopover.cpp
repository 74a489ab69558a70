/*
 * Shows a QML card in a floating panel next to an anchor rectangle and closes it when the
 * application loses focus. The card is created at the first opening and kept for later ones.
 * open_, hadKeys_ and showing_ together decide whether a loss of focus belongs to the present
 * showing.
 */
#include "app/console/window/popover/ReruvuPopover.h"

#include "app/console/look/ReruvuBarwy.h"
#include "app/console/window/ConsoleQml.h"
#include "app/ui/QmlItem.h"
#include "base/Log.h"
#include "platform/desktop/FloatingPanel.h"
#include "platform/desktop/PopoverPlacement.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace plivok {

namespace {

constexpr Log log{"reruvu"};

} // namespace

ReruvuPopover::ReruvuPopover(QQmlEngine& engine, Reruvu& reruvu, RwPaleta& paleta, std::function<void()> showWindow,
                             QObject* parent)
    : QObject(parent),
      engine_(engine),
      reruvu_(reruvu),
      paleta_(paleta),
      showWindow_(std::move(showWindow)),
      window_(std::make_unique<QQuickWindow>()),
      panel_(new FloatingPanel(*window_, FloatingPanel::Keys::whenAsked))
{
    window_->setTitle(QStringLiteral("Reruvu"));
    connect(window_.get(), &QWindow::activeChanged, this, [this] {
        if (window_->isActive()) {
            hadKeys_ = open_;
            return;
        }
        // As with the menu: a loss of focus from before this showing had the keyboard closes nothing.
        if (open_ && hadKeys_)
            QTimer::singleShot(0, this, [this, showing = showing_] {
                // The check waits for the event loop because focus moving between the
                // application's own windows can leave none focused for a moment. The number guards
                // against a late timer: if showing 4 lost focus and the card is now in showing 5,
                // nothing closes.
                if (open_ && showing == showing_ && !QGuiApplication::focusWindow())
                    close();
            });
    });
}

ReruvuPopover::~ReruvuPopover()
{
    // The card goes first, while the window whose content item is its parent still exists.
    content_.reset();
}

void ReruvuPopover::makeContent()
{
    // A failed load leaves content_ null, so the next opening tries again.
    if (content_)
        return;
    ConsoleQml::install(engine_);
    QQmlComponent component{&engine_,
                            QUrl{QStringLiteral("qrc:/qt/qml/Plivok/Console/Window/popover/ReruvuOkienko.qml")}};
    content_ = QmlItem::make(component, {{QStringLiteral("reruvu"), QVariant::fromValue(&reruvu_)},
                                         {QStringLiteral("rw"), QVariant::fromValue(&paleta_)}});
    if (!content_) {
        log.error("karta konsoli się nie wczytała: %1", component.errorString());
        return;
    }
    content_->setParentItem(window_->contentItem());
    connect(content_.get(), &QQuickItem::implicitHeightChanged, this, [this] {
        if (open_)
            place();
    });
    // The signal is declared in QML and unknown to the C++ compiler, hence the connection by name.
    connect(content_.get(), SIGNAL(otworzOkno()), this, SLOT(openWindow()));
}

void ReruvuPopover::openWindow()
{
    close();
    if (showWindow_)
        showWindow_();
}

void ReruvuPopover::open(const QRect& anchor)
{
    if (open_)
        return;
    anchor_ = anchor;
    makeContent();
    if (!content_)
        return;
    open_ = true;
    ++showing_;
    // Cleared before takeKeys(), so that the activation it brings can set the flag for this
    // showing.
    hadKeys_ = false;
    place();
    panel_->takeKeys();
    content_->forceActiveFocus();
    QMetaObject::invokeMethod(content_.get(), "pokazano");
    emit openChanged(true);
}

void ReruvuPopover::close()
{
    if (!open_)
        return;
    // Lowered before hiding, so the loss of focus that hiding causes is not taken as a reason to
    // close again.
    open_ = false;
    panel_->hide();
    emit openChanged(false);
}

void ReruvuPopover::place()
{
    // screenAt() returns null when the anchor's centre lies on no screen.
    auto* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !content_)
        return;
    // Rounded up so that no edge is cut: 319.2 by 180.5 becomes 320 by 181.
    const QSize size{int(std::ceil(content_->implicitWidth())), int(std::ceil(content_->implicitHeight()))};
    window_->resize(size);
    content_->setSize(QSizeF(size));
    PlacementRequest request;
    request.window = QSizeF(size);
    request.anchor = QRectF(anchor_);
    request.screen = QRectF(screen->geometry());
    request.available = QRectF(screen->availableGeometry());
    request.scale = screen->devicePixelRatio();
    panel_->showAt(PopoverPlacement::place(request).origin);
}

} // namespace plivok
