/*
 * Encodes the text once, when it changes, and paints from the kept modules, so a repaint or a
 * resize costs no new encoding.
 */
#include "app/ui/QrCodeImage.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace plivok {

QrCodeImage::QrCodeImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QrCodeImage::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    code_ = text.isEmpty() ? std::nullopt : QrCode::encode(text.toUtf8());
    update();
    emit textChanged();
}

void QrCodeImage::paint(QPainter* painter)
{
    if (!code_)
        return;
    const int n = code_->size();
    // The shorter edge sets the module; the code starts at the top left corner and leaves the rest
    // empty.
    const double module = std::min(width(), height()) / n;
    // Edges rounded to whole device pixels, so neighbouring modules meet without a seam or a blur.
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
    // In a 100-point item at scale 1 with 21 modules, a module is 4.76 points, and edges 1 and 2
    // land on 5 and 10.
    const auto edge = [&](int i) { return std::round(i * module * scale) / scale; };
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code_->dark(x, y))
                painter->fillRect(QRectF{QPointF{edge(x), edge(y)}, QPointF{edge(x + 1), edge(y + 1)}}, Qt::black);
}

} // namespace plivok
