#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// The soft shadow of a rounded rectangle, blurred on the processor because the software renderer has
/// no shaders. The item is the shape grown by `blur` on every side; lay it behind the shape with
/// `anchors.margins: -blur` and move it by the shadow's offset. It is blurred again only when it is painted
/// again, which is when its size or look changes: the painted item keeps the picture it was painted into,
/// and a second copy of it would only double what each shadow holds.
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    [[nodiscard]] double blur() const { return blur_; }
    void setBlur(double blur);
    [[nodiscard]] double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double blur_ = 12;
    double cornerRadius_ = 0;
    QColor color_ = QColor::fromRgbF(0, 0, 0, 0.16f);
};

} // namespace plivok
