/*
 * Paints the card and the countdown ring as two Qt Quick items. In both, a setter stores a value
 * that really differs and emits changed, which the constructor has tied to update(), so a repaint
 * follows. The sizes come from TagRules and the outer bounds from the item itself.
 */
#include "app/menu/TagPaper.h"

#include "app/menu/TagRules.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace plivok {

TagPaper::TagPaper(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &TagPaper::changed, this, [this] { update(); });
}

void TagPaper::setColor(const QColor& color)
{
    // Without this test, setting the same colour again would notify bindings and repaint for
    // nothing.
    if (color_ != color) {
        color_ = color;
        emit changed();
    }
}

void TagPaper::paint(QPainter* painter)
{
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, width(), height()), TagRules::cornerRadius, TagRules::cornerRadius);
    QPainterPath hole;
    const double radius = TagRules::holeDiameter / 2;
    hole.addEllipse(QPointF(TagRules::eyeletX, TagRules::eyeletY), radius, radius);
    painter->setRenderHint(QPainter::Antialiasing);
    // The hole is cut out of the path, not painted over, so those pixels stay transparent.
    painter->fillPath(card.subtracted(hole), color_);
}

TagRing::TagRing(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &TagRing::changed, this, [this] { update(); });
}

void TagRing::setFraction(double fraction)
{
    // Clamped before the comparison, so going from 1.2 to 1.5 counts as no change.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction_ != fraction) {
        fraction_ = fraction;
        emit changed();
    }
}

void TagRing::setTrackColor(const QColor& color)
{
    if (track_ != color) {
        track_ = color;
        emit changed();
    }
}

void TagRing::setColor(const QColor& color)
{
    if (color_ != color) {
        color_ = color;
        emit changed();
    }
}

void TagRing::paint(QPainter* painter)
{
    // The stroke is centred on the circle, which lies half its width inside the inset.
    const double inset = TagRules::ringInset;
    // In an item 20 wide, the inset of 1.25 leaves a circle 17.5 across; the 2.5 stroke then just
    // touches the item's edge.
    const QRectF circle(inset, inset, width() - 2 * inset, height() - 2 * inset);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track_, TagRules::ringWidth, Qt::SolidLine, Qt::FlatCap));
    painter->drawEllipse(circle);
    if (fraction_ <= 0)
        return;
    // Angles count counter-clockwise from three o'clock in sixteenths of a degree: the arc ends at
    // twelve and reaches back clockwise from there.
    painter->setPen(QPen(color_, TagRules::ringWidth, Qt::SolidLine, Qt::RoundCap));
    // With a quarter left the span is 0.25 * 5760 = 1440, so the arc covers nine o'clock to
    // twelve.
    const int span = int(std::lround(fraction_ * 360 * 16));
    painter->drawArc(circle, 90 * 16, span);
}

} // namespace plivok
