#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// One of our own line symbols (app/ui/symbols), drawn in a colour and a weight like a glyph of text:
/// `Symbol { name: "doc"; size: 12; weight: Font.Light }`. A name without a drawing draws nothing and
/// says so once in the log.
class SymbolImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbol)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    /// The font size the symbol stands beside, in points.
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    /// A font weight (Font.Light, Font.Medium, Font.DemiBold, Font.Bold, ...).
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY weightChanged)

public:
    explicit SymbolImage(QQuickItem* parent = nullptr);

    [[nodiscard]] QString name() const { return name_; }
    void setName(const QString& name);
    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);
    [[nodiscard]] double size() const { return size_; }
    void setSize(double size);
    [[nodiscard]] int weight() const { return weight_; }
    void setWeight(int weight);

    /// Whether `name` has a drawing.
    [[nodiscard]] static bool exists(const QString& name);
    /// The drawing of `name` with strokes for `weight` and painted in `color`.
    [[nodiscard]] static QByteArray drawing(const QString& name, int weight, const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();
    void weightChanged();

private:
    void resize();

    QString name_;
    QColor color_ = Qt::white;
    double size_ = 13;
    int weight_ = 400;
};

} // namespace plivok
