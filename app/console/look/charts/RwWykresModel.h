#pragma once

#include "app/console/look/charts/RwRows.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPolygonF>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace plivok {

/// The geometry of a period chart for its QML, in the plot's own points: polylines of the earlier periods
/// and of the current one, the area under it, the threshold and the axis marks with their labels, and
/// the marks to draw as one sketch. Rows come as the server sends them: lists of [time, value], either of
/// them null. Made from QML, it works the geometry out once all its first values are in, not again for
/// each of them; later changes are gathered until the loop's turn is over, or until something is read.
class RwWykresModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariant teraz MEMBER teraz_ WRITE setTeraz NOTIFY inputChanged)
    Q_PROPERTY(QVariant cienie MEMBER cienie_ WRITE setCienie NOTIFY inputChanged)
    Q_PROPERTY(QVariant prog MEMBER prog_ WRITE setProg NOTIFY inputChanged)
    Q_PROPERTY(bool dni MEMBER dni_ WRITE setDni NOTIFY inputChanged)
    /// From a value to the text of its value-axis label; without one the console's chart numbers.
    Q_PROPERTY(QJSValue format MEMBER format_ WRITE setFormat NOTIFY inputChanged)
    Q_PROPERTY(double plotWidth MEMBER plotWidth_ WRITE setPlotWidth NOTIFY inputChanged)
    Q_PROPERTY(double plotHeight MEMBER plotHeight_ WRITE setPlotHeight NOTIFY inputChanged)
    /// Whether the sketch has the faint area under the current line.
    Q_PROPERTY(bool pole MEMBER pole_ WRITE setPole NOTIFY inputChanged)
    /// The colour of the lines and the area, and of the threshold.
    Q_PROPERTY(QColor tusz MEMBER tusz_ WRITE setTusz NOTIFY inputChanged)
    Q_PROPERTY(QColor alarm MEMBER alarm_ WRITE setAlarm NOTIFY inputChanged)
    /// Each {points: [point], warstwa, opacity}, earlier periods first.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    /// Each {points: [point]}: closed polygons down to the zero line, one per segment of the current line.
    Q_PROPERTY(QVariantList areas READ areas NOTIFY changed)
    /// The threshold's height in the plot, or undefined.
    Q_PROPERTY(QVariant progY READ progY NOTIFY changed)
    /// Each {at, label}: x of a time mark, y of a value mark.
    Q_PROPERTY(QVariantList timeTicks READ timeTicks NOTIFY changed)
    Q_PROPERTY(QVariantList valueTicks READ valueTicks NOTIFY changed)
    /// The value marks' labels alone, for sizing the axis beside the plot: they change with the values and
    /// the format, never with the plot's size, so a width worked out from them cannot feed back into them.
    Q_PROPERTY(QStringList valueLabels READ valueLabels NOTIFY valueLabelsChanged)
    /// The lines, the area and the threshold as marks, lowest first: an RwSzkic for RwRysunek.
    Q_PROPERTY(QVariant szkic READ szkic NOTIFY changed)

public:
    explicit RwWykresModel(QObject* parent = nullptr) : QObject(parent) {}

    void setTeraz(const QVariant& value) { set(teraz_, rwRowsKeptBy(value)); }
    void setCienie(const QVariant& value) { set(cienie_, rwRowsKeptBy(value)); }
    void setProg(const QVariant& value) { set(prog_, value); }
    void setDni(bool value) { set(dni_, value); }
    void setFormat(const QJSValue& value);
    void setPlotWidth(double value) { set(plotWidth_, value); }
    void setPlotHeight(double value) { set(plotHeight_, value); }
    void setPole(bool value) { set(pole_, value); }
    void setTusz(const QColor& value) { set(tusz_, value); }
    void setAlarm(const QColor& value) { set(alarm_, value); }

    [[nodiscard]] QVariantList lines();
    [[nodiscard]] QVariantList areas();
    [[nodiscard]] QVariant progY();
    [[nodiscard]] QVariantList timeTicks();
    [[nodiscard]] QVariantList valueTicks();
    [[nodiscard]] QStringList valueLabels();
    [[nodiscard]] QVariant szkic();

    void classBegin() override { building_ = true; }
    void componentComplete() override
    {
        building_ = false;
        rebuild();
    }

signals:
    void inputChanged();
    void changed();
    void valueLabelsChanged();

private:
    template <class T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit inputChanged();
        later();
    }
    void later();
    void settle();
    void rebuild();
    [[nodiscard]] QString valueLabel(double value);

    struct Line {
        int warstwa = 0;
        QPolygonF points;
    };

    bool building_ = false;
    bool dirty_ = false;
    bool scheduled_ = false;
    QVariant teraz_;
    QVariant cienie_;
    QVariant prog_;
    bool dni_ = false;
    QJSValue format_;
    double plotWidth_ = 0;
    double plotHeight_ = 0;
    bool pole_ = false;
    QColor tusz_ = Qt::black;
    QColor alarm_ = Qt::red;
    std::vector<Line> lines_;
    std::vector<QPolygonF> areas_;
    QVariant szkic_;
    QVariant progY_;
    QVariantList timeTicks_;
    QVariantList valueTicks_;
    QStringList valueLabels_;
};

/// The sparkline's polyline in a plot of the given size.
class RwKreskaModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant punkty READ punkty WRITE setPunkty NOTIFY changed)
    Q_PROPERTY(double plotWidth MEMBER plotWidth_ NOTIFY changed)
    Q_PROPERTY(double plotHeight MEMBER plotHeight_ NOTIFY changed)
    Q_PROPERTY(QColor tusz MEMBER tusz_ NOTIFY changed)
    Q_PROPERTY(QVariantList points READ points NOTIFY changed)
    /// The line as an RwSzkic for RwRysunek.
    Q_PROPERTY(QVariant szkic READ szkic NOTIFY changed)

public:
    explicit RwKreskaModel(QObject* parent = nullptr) : QObject(parent) {}
    [[nodiscard]] QVariant punkty() const { return punkty_; }
    void setPunkty(const QVariant& value);
    [[nodiscard]] QVariantList points() const;
    [[nodiscard]] QVariant szkic() const;

signals:
    void changed();

private:
    QVariant punkty_;
    double plotWidth_ = 0;
    double plotHeight_ = 0;
    QColor tusz_ = Qt::black;
    [[nodiscard]] QPolygonF polyline() const;
};

} // namespace plivok
