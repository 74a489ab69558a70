#include "app/statusbar/StatusIcon.h"

#include "base/Strings.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

// The cards are drawn in a 1024-unit square with y downwards, grown by 1.3 about its centre and
// tilted by 8 degrees about a point just above it.
constexpr double design = 1024;
constexpr double grow = 1.3;
const QRectF frontCard{302, 149, 440, 578};
const QRectF backCard{302, 299, 440, 578};
constexpr double cardRadius = 99;

QTransform designToTarget(const QRectF& target, bool mirrored)
{
    const double s = target.height() / design;
    QTransform out;
    // Read from the last line up: tilt, mirror, grow, then land in the target.
    out.translate(target.center().x() - 512 * s, target.top());
    out.scale(s, s);
    out.translate(512, 512);
    out.scale(grow, grow);
    out.translate(-512, -512);
    if (mirrored) {
        out.translate(0, design);
        out.scale(1, -1);
    }
    out.translate(522, 438);
    out.rotate(8);
    out.translate(-522, -438);
    return out;
}

QPainterPath card(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

IconState IconState::receiving(double fraction)
{
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return {Look::receiving, int(f * 200)};
}

bool StatusIcon::mirrored(const IconState& state)
{
    return state.look == IconState::Look::active || state.look == IconState::Look::receiving;
}

bool StatusIcon::outlined(const IconState& state)
{
    return state.look == IconState::Look::offer;
}

std::optional<double> StatusIcon::progress(const IconState& state)
{
    if (state.look != IconState::Look::receiving)
        return std::nullopt;
    return state.steps / 200.0;
}

QString StatusIcon::description(const IconState& state)
{
    switch (state.look) {
    case IconState::Look::receiving:
        return tx("Plivok odbiera, %lld procent", qint64(state.steps / 2));
    case IconState::Look::offer:
        return tx("Plivok: upuść tutaj, żeby wysłać");
    case IconState::Look::over:
        return tx("Plivok: puść, żeby wysłać");
    default:
        return QStringLiteral("Plivok");
    }
}

void StatusIcon::draw(QPainter& painter, const QRectF& target, const QColor& colour, bool mirrored, bool outlined,
                      std::optional<double> progress)
{
    const auto toTarget = designToTarget(target, mirrored);
    const auto front = toTarget.map(card(frontCard, cardRadius));
    const auto back = toTarget.map(card(backCard, cardRadius));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor faint = colour;
    faint.setAlphaF(colour.alphaF() * 0.45f);
    // The back card shows only where the front one does not cover it.
    painter.setBrush(faint);
    painter.drawPath(back.subtracted(front));

    if (!outlined && !progress) {
        painter.setBrush(colour);
        painter.drawPath(front);
        painter.restore();
        return;
    }
    const double s = target.height() / design;
    const double w = 1.4 / (grow * s); // a line of 1.4 points, in design units
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.4));
    painter.drawPath(toTarget.map(card(frontCard.adjusted(w / 2, w / 2, -w / 2, -w / 2), cardRadius - w / 2)));
    if (progress && *progress > 0) {
        // The fill rises from the card's bottom as it is seen, also when the icon is upside down.
        const double h = w + (frontCard.height() - 2 * w) * std::min(*progress, 1.0);
        const double top = mirrored ? frontCard.top() : frontCard.bottom() - h;
        QPainterPath level;
        level.addRect(QRectF{frontCard.left(), top, frontCard.width(), h});
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(toTarget.map(level).intersected(front));
    }
    painter.restore();
}

QImage StatusIcon::image(const IconState& state, const QColor& colour, double scale)
{
    const int pixels = int(std::lround(side * scale));
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(scale);
    QPainter painter(&out);
    draw(painter, QRectF{0, 0, double(side), double(side)}, colour, mirrored(state), outlined(state), progress(state));
    return out;
}

} // namespace plivok
