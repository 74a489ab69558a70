#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// The menu's geometry rules for QML: `MenuLayout.gridHeight(count)`, `MenuLayout.panelWidth(natural, room)`. Each
/// forwards to MenuRules.
class MenuLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double tileSide READ tileSide CONSTANT)
    Q_PROPERTY(double tileSpacing READ tileSpacing CONSTANT)
    Q_PROPERTY(int columns READ columns CONSTANT)

public:
    explicit MenuLayout(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static double tileSide();
    [[nodiscard]] static double tileSpacing();
    [[nodiscard]] static int columns();
    Q_INVOKABLE double gridHeight(int count) const;
    Q_INVOKABLE double panelWidth(double natural, double room) const;
    /// {scale, angle, dy, opacity}
    Q_INVOKABLE QVariantMap cardRoll(double height, double visibleTop, double visibleBottom, bool reduceMotion) const;
};

} // namespace plivok
