#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// The hanging tag's card: paper with rounded corners and the eyelet punched through it, so what lies
/// behind (the string) shows in the hole.
class TagPaper : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit TagPaper(QQuickItem* parent = nullptr);

    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QColor color_;
};

/// The ring around the eyelet: its track, and over it the time left as an arc that ends at the top and
/// shortens clockwise from its start.
class TagRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit TagRing(QQuickItem* parent = nullptr);

    [[nodiscard]] double fraction() const { return fraction_; }
    void setFraction(double fraction);
    [[nodiscard]] QColor trackColor() const { return track_; }
    void setTrackColor(const QColor& color);
    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double fraction_ = 0;
    QColor track_;
    QColor color_;
};

} // namespace plivok
