#pragma once

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class QPainter;

namespace plivok {

/// One mark of a chart: a polyline stroked with a pen, or a polygon filled without one.
struct RwZnak {
    QPolygonF points;
    bool filled = false;
    double width = 1;
    QColor colour;
    double opacity = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    /// Dashes and gaps counted in line widths; empty for a solid line.
    QList<qreal> dash;

    friend bool operator==(const RwZnak&, const RwZnak&) = default;
};

/// A chart's marks in the order they are drawn, lowest first, in the plot's own points. A value: copies
/// share one list, and two sketches are the same exactly when they share it.
class RwSzkic {
public:
    RwSzkic() = default;
    explicit RwSzkic(std::vector<RwZnak> marks);

    [[nodiscard]] const std::vector<RwZnak>& marks() const;
    [[nodiscard]] bool isEmpty() const { return marks().empty(); }
    /// Draws the marks, smoothed, in the painter's own coordinates.
    void paint(QPainter& painter) const;
    /// The sketch as a QML property holds it: handed through untouched.
    [[nodiscard]] QVariant variant() const;
    /// The sketch a property holds, or an empty one.
    [[nodiscard]] static RwSzkic of(const QVariant& value);

    friend bool operator==(const RwSzkic& a, const RwSzkic& b) { return a.marks_ == b.marks_; }

private:
    std::shared_ptr<const std::vector<RwZnak>> marks_;
};

/// Shows a sketch as a picture drawn away from the window's thread: a thousand-point line takes the
/// software renderer long enough to hold up the window otherwise. The picture is drawn at the window's
/// device pixels, again only when the sketch, the size or the pixel ratio changes; until the new one is
/// done the last one stays, and one that was outdated before it was done is dropped.
class RwRysunek : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant szkic READ szkic WRITE setSzkic NOTIFY szkicChanged)

public:
    explicit RwRysunek(QQuickItem* parent = nullptr);
    ~RwRysunek() override;

    [[nodiscard]] QVariant szkic() const { return szkic_.variant(); }
    void setSzkic(const QVariant& value);

    /// How many items wait for a picture that is not done yet.
    [[nodiscard]] static int inFlight();
    /// Lines along the plot's edges stand out of it by half their width: the picture has this much room
    /// around the plot, in points, and stands out of the item as much.
    static constexpr double margin = 3;
    /// The picture of `szkic` in a plot of `size` points at `ratio` device pixels a point, with the margin
    /// around it.
    [[nodiscard]] static QImage draw(const RwSzkic& szkic, QSizeF size, qreal ratio);

signals:
    void szkicChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void releaseResources() override;

private:
    struct Key {
        RwSzkic szkic;
        QSize pixels;
        qreal ratio = 1;
        friend bool operator==(const Key&, const Key&) = default;
    };
    [[nodiscard]] Key wanted() const;
    void want();
    void start();
    void done();
    void waiting(bool waits);

    RwSzkic szkic_;
    Key shown_;
    Key drawing_;
    QImage image_;
    bool fresh_ = false;
    bool scheduled_ = false;
    bool counted_ = false;
    QFutureWatcher<QImage> watcher_;
};

} // namespace plivok

Q_DECLARE_METATYPE(plivok::RwSzkic)
