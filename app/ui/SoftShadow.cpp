/*
 * Paints a blurred rounded rectangle as a shadow, working in device pixels. paint() draws the
 * shape into an alpha image, copies its coverage into floats, blurs them with boxBlur() and
 * colours the result into an image it draws at the item's origin. Nothing is kept here between
 * paints but the three properties, whose setters emit one shared signal that schedules the next
 * paint.
 */
#include "app/ui/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>
#include <vector>

namespace plivok {

namespace {

// The place of a pixel in a row-major plane, counted without overflow.
std::size_t cell(int x, int y, int width)
{
    return std::size_t(y) * std::size_t(width) + std::size_t(x);
}

// Three box blurs in a row come close to a Gaussian of the same spread.
void boxBlur(std::vector<float>& alpha, int width, int height, int radius)
{
    // A radius under one pixel leaves the coverage as it is, so a very small blur gives a hard
    // shape.
    if (radius < 1)
        return;
    // Results wait here until the whole line is done, because the running sum still reads
    // unblurred pixels behind the current one.
    std::vector<float> line(std::size_t(std::max(width, height)));
    const auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += at(i, std::clamp(k, 0, length - 1));
            for (int j = 0; j < length; ++j) {
                line[std::size_t(j)] = sum / float(2 * radius + 1);
                // Slides the window by one pixel, so the cost per pixel does not grow with the
                // radius. Past either end the outermost pixel counts again: with radius 1, the
                // step from 0 to 1 adds pixel 2 and drops pixel 0, which stood in for -1.
                sum += at(i, std::min(j + radius + 1, length - 1)) - at(i, std::max(j - radius, 0));
            }
            for (int j = 0; j < length; ++j)
                at(i, j) = line[std::size_t(j)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int y, int x) -> float& { return alpha[cell(x, y, width)]; });
        pass(width, height, [&](int x, int y) -> float& { return alpha[cell(x, y, width)]; });
    }
}

} // namespace

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    connect(this, &SoftShadow::changed, this, [this] { update(); });
}

void SoftShadow::setBlur(double blur)
{
    if (blur_ != blur) {
        blur_ = blur;
        emit changed();
    }
}

void SoftShadow::setCornerRadius(double radius)
{
    if (cornerRadius_ != radius) {
        cornerRadius_ = radius;
        emit changed();
    }
}

void SoftShadow::setColor(const QColor& color)
{
    if (color_ != color) {
        color_ = color;
        emit changed();
    }
}

void SoftShadow::paint(QPainter* painter)
{
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int width = int(std::ceil(this->width() * scale));
    const int height = int(std::ceil(this->height() * scale));
    if (width <= 0 || height <= 0)
        return;
    QImage shape{width, height, QImage::Format_Alpha8};
    shape.fill(0);
    {
        QPainter draw{&shape};
        draw.setRenderHint(QPainter::Antialiasing);
        draw.scale(scale, scale);
        QPainterPath path;
        const QRectF inner = QRectF(0, 0, this->width(), this->height()).adjusted(blur_, blur_, -blur_, -blur_);
        path.addRoundedRect(inner, cornerRadius_, cornerRadius_);
        draw.fillPath(path, Qt::black);
    }
    std::vector<float> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[cell(x, y, width)] = float(shape.constScanLine(y)[x]) / 255.0f;
    // A blur of 12 at scale 2 gives a radius of 12 pixels.
    boxBlur(alpha, width, height, int(std::round(blur_ * scale / 2)));
    QImage shadow{width, height, QImage::Format_ARGB32_Premultiplied};
    const float a = color_.alphaF();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The colour's own alpha scales the coverage: at the default 0.16, full coverage gives
            // 41 of 255.
            const int level = int(std::round(alpha[cell(x, y, width)] * a * 255));
            row[x] = qPremultiply(qRgba(color_.red(), color_.green(), color_.blue(), level));
        }
    }
    // Lets the image, made in device pixels, be drawn at its size in points.
    shadow.setDevicePixelRatio(scale);
    painter->drawImage(QPointF(0, 0), shadow);
}

} // namespace plivok
