/*
 * Encodes the text once when it changes and only scales the stored image when painting, so
 * repaints never encode again.
 */
#include "app/welcome/QrCodeItem.h"

#include "app/welcome/QrImage.h"

#include <QPainter>

namespace plivok {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QrCodeItem::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    image_ = qrImage(text);
    update();
    emit textChanged();
}

void QrCodeItem::paint(QPainter* painter)
{
    if (!image_)
        return;
    // Each module has to end on a hard edge; smoothing would grey it.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRectF{0, 0, width(), height()}, *image_);
}

} // namespace plivok
