#include "app/shell/MarkIcon.h"

#include "app/statusbar/StatusIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

// The same drawing as the application's own icon, so that the one the installed copy shows takes the
// temporary one's place without a jump.
QIcon draw(std::optional<double> fill)
{
    const auto ink = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (const double scale : {1.0, 2.0}) {
        const int pixels = int(std::lround(StatusIcon::side * scale));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        StatusIcon::draw(painter, QRectF(0, 0, StatusIcon::side, StatusIcon::side), ink, true, false, fill);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

QIcon MarkIcon::outlined(double fill)
{
    return draw(std::clamp(std::isfinite(fill) ? fill : 0.0, 0.0, 1.0));
}

QIcon MarkIcon::solid()
{
    return draw(std::nullopt);
}

} // namespace plivok
