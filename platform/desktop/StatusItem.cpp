#include "platform/desktop/StatusItem.h"
#include "platform/desktop/TrayWatch.h"

#include "base/Log.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace plivok {

namespace {

constexpr Log log{"zasobnik"};

} // namespace

StatusItem::StatusItem(QObject* parent)
    : QObject(parent), icon_(std::make_unique<QSystemTrayIcon>()), tray_(std::make_unique<TrayWatch>())
{
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { activated(int(reason)); });
    connect(tray_.get(), &TrayWatch::changed, this, &StatusItem::trayChanged);
    if (const auto present = tray_->present())
        trayChanged(*present);
}

StatusItem::~StatusItem() = default;

bool StatusItem::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusItem::trayChanged(bool present)
{
    // A tray found at the start is the usual case and goes unsaid; every later change is told once.
    const bool first = !std::exchange(trayKnown_, true);
    if (!present)
        log.warning(
            "brak zasobnika na panelu: ikony Plivoka nie widać; uruchom Plivok jeszcze raz, żeby otworzyć menu");
    else if (!first)
        log.notice("zasobnik wrócił: ikona Plivoka znów jest na panelu");
}

void StatusItem::setIcon(const QIcon& icon)
{
    icon_->setIcon(icon);
}

void StatusItem::setToolTip(const QString& text)
{
    icon_->setToolTip(text);
}

void StatusItem::setVisible(bool visible)
{
    icon_->setVisible(visible);
}

bool StatusItem::visible() const
{
    return icon_->isVisible();
}

std::optional<QRect> StatusItem::geometry() const
{
    const auto place = icon_->geometry();
    // Until a tray has embedded the icon its window still sits at the origin, which is no place on a
    // panel; the anchor then falls back to the click or the panel's corner.
    if (!icon_->isVisible() || place.isEmpty() || place.topLeft() == QPoint(0, 0))
        return std::nullopt;
    return place;
}

QRect StatusItem::anchor() const
{
    if (const auto place = geometry())
        return *place;
    if (lastClick_)
        return {*lastClick_, QSize{1, 1}};
    const auto* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return PopoverPlacement::fallbackAnchor(screen->geometry(), screen->availableGeometry()).toRect();
}

PlacementRequest StatusItem::placementFor(const QSizeF& size) const
{
    PlacementRequest request;
    request.window = size;
    request.anchor = anchor();
    const auto* screen = QGuiApplication::screenAt(request.anchor.toRect().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        request.screen = screen->geometry();
        request.available = screen->availableGeometry();
        request.scale = screen->devicePixelRatio();
    } else {
        request.screen = request.available = request.anchor;
    }
    return request;
}

void StatusItem::activated(int reason)
{
    const auto why = QSystemTrayIcon::ActivationReason(reason);
    if (why == QSystemTrayIcon::DoubleClick || why == QSystemTrayIcon::Unknown)
        return; // the first click of a double one has been handled already
    const auto keys = QGuiApplication::queryKeyboardModifiers();
    Click click;
    click.at = QCursor::pos();
    click.alternate = why == QSystemTrayIcon::MiddleClick || keys.testFlag(Qt::AltModifier);
    click.command = keys.testFlag(Qt::ControlModifier);
    lastClick_ = click.at;
    emit clicked(click);
}

} // namespace plivok
