/*
 * Hosts a QML drop field in a floating window and tracks whether it is shown, since when and
 * whether it is lit. Showing takes effect at once, while closing waits for the event loop. Until
 * that turn comes, shown() and frame() still report the panel as open.
 */
#include "app/statusbar/Pocket.h"

#include "app/menu/MenuTypes.h"
#include "app/menu/PlivArea.h"
#include "app/ui/Look.h"
#include "app/ui/QmlItem.h"
#include "base/Log.h"
#include "platform/desktop/FloatingPanel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace plivok {

namespace {

constexpr Log log{"wysyłanie"};

} // namespace

Pocket::Pocket(QQmlEngine& engine, DropDestination& destination) : window_(std::make_unique<QQuickWindow>())
{
    panel_ = new FloatingPanel(*window_, FloatingPanel::Keys::never);
    window_->setTitle(QStringLiteral("Plivok"));
    window_->setColor(panel_->translucent() ? QColor(Qt::transparent) : look::popover.qColor());
    window_->resize(size);
    registerMenuTypes();
    QQmlComponent component{&engine, QUrl{QStringLiteral("qrc:/qt/qml/Plivok/StatusBar/Pocket.qml")}};
    content_ = QmlItem::make(component, {{QStringLiteral("destination"), QVariant::fromValue(&destination)},
                                         {QStringLiteral("rounded"), panel_->translucent()}});
    if (!content_) {
        log.error("kieszeń się nie wczytała: %1", component.errorString());
        return;
    }
    content_->setParentItem(window_->contentItem());
}

Pocket::~Pocket()
{
    content_.reset();
}

void Pocket::show(QPoint origin, double now)
{
    wanted_ = true;
    // A show() after a pending close() ends here: wanted_ is true again, so the panel stays where
    // it was and shownAt_ keeps its old time.
    if (shown_)
        return;
    setLit(false);
    shown_ = true;
    shownAt_ = now;
    panel_->showAt(origin);
}

void Pocket::close()
{
    wanted_ = false;
    // The timer is bound to this object and does not fire once it is gone. After two close() calls
    // in a row, the second callback finds shown_ false.
    QTimer::singleShot(0, this, [this] {
        if (wanted_ || !shown_)
            return;
        shown_ = false;
        setLit(false);
        panel_->hide();
    });
}

std::optional<QRect> Pocket::frame() const
{
    if (!shown_)
        return std::nullopt;
    return window_->geometry();
}

void Pocket::setLit(bool lit)
{
    lit_ = lit;
    if (content_)
        content_->setProperty("lit", lit);
}

} // namespace plivok
