#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace plivok {

/// How many cards lie behind a deck's front card: one more for each order of magnitude from 2 on, at
/// most three.
[[nodiscard]] int rwDeckBacks(std::int64_t ile);

/// The width of column `column` (0 to 3) of the parcel table whose inner width is `inner`.
[[nodiscard]] double rwTableColumn(int column, double inner);

/// The parcel table's and its decks' geometry for the views, one per engine; it follows no model.
class RwStolUklad : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit RwStolUklad(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static double kolumna(int column, double inner) { return rwTableColumn(column, inner); }
    /// The back cards of a deck of `ile`, a count as the server sends it.
    Q_INVOKABLE static int tyl(double ile);
};

} // namespace plivok
