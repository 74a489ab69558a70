#include "app/shell/MarkIcon.h"

#include "app/ui/SymbolImage.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace plivok {

namespace {

constexpr int side = 36; // 18 points at twice the density, which trays scale down as they need

QIcon draw(double fill, bool solid)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer mark(SymbolImage::drawing(QStringLiteral("mark"), 400, Qt::black));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (solid) {
        mark.render(&painter, QRectF(0, 0, side, side));
    } else {
        painter.setOpacity(0.35);
        mark.render(&painter, QRectF(0, 0, side, side));
        const double part = std::clamp(fill, 0.0, 1.0);
        if (part > 0) {
            painter.setOpacity(1);
            painter.setClipRect(QRectF(0, side * (1 - part), side, side * part));
            mark.render(&painter, QRectF(0, 0, side, side));
        }
    }
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QIcon MarkIcon::outlined(double fill)
{
    return draw(fill, false);
}

QIcon MarkIcon::solid()
{
    return draw(0, true);
}

} // namespace plivok
