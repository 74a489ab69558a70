#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// The geometry and wording rules of the shared controls, for QML: `Rules.targetHeight(...)`. Each
/// forwards to the C++ rule of the same name, so QML only places what the rules decide.
class UiRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Rules)
    QML_SINGLETON

public:
    explicit UiRules(QObject* parent = nullptr);

    Q_INVOKABLE double targetHeight(bool deeper, double firstHeight, double secondHeight) const;
    /// {row, second}
    Q_INVOKABLE QVariantMap pagerOffsets(bool deeper, double width, bool reduceMotion) const;
    /// {first, second}
    Q_INVOKABLE QVariantMap tabOffsets(bool showsSecond, double width) const;
    /// `children`: [{layer, height}]; `current` undefined or null for none.
    Q_INVOKABLE double layerHeight(const QVariant& current, const QVariantList& children) const;
    Q_INVOKABLE double cappedHeight(double maxHeight, double contentHeight) const;
    Q_INVOKABLE bool cappedScrolls(double maxHeight, double contentHeight) const;

    /// `secondsLeft` undefined or null when there is no estimate.
    Q_INVOKABLE QString progressText(double fraction, const QVariant& secondsLeft) const;
    Q_INVOKABLE QString kindSymbol(const QString& kind) const;
    Q_INVOKABLE double rowSpacing(double side) const;
    Q_INVOKABLE double lineSpacing(double side) const;
    Q_INVOKABLE double clampedProgress(double value) const;
    Q_INVOKABLE double progressFill(double value, double width, double height) const;
    Q_INVOKABLE double thumbnailInset(const QString& kind, double side) const;
    Q_INVOKABLE bool thumbnailFills(const QString& kind) const;

    /// {scale, dy, opacity}
    Q_INVOKABLE QVariantMap deckLayer(int n, int under) const;
    Q_INVOKABLE QVariantMap intoIcon(bool active, double rise) const;
};

} // namespace plivok
