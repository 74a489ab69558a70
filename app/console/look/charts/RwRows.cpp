/*
 * Wraps a chart's rows in variants that either own them or only refer to them, and turns the
 * second kind into the first. A reference given out by RwRowsKept has to be locked before its
 * holder is cleared, or what comes out holds no rows.
 */
#include "app/console/look/charts/RwRows.h"

namespace plivok {

namespace {

// Script code may read a chart's rows as a list.
void readableAsList()
{
    // The static makes the registration run once, at the first call. Seen rows that are already
    // gone read as an empty list.
    static const bool registered = QMetaType::registerConverter<RwRows, QVariantList>([](const RwRows& held) {
        const auto rows = held.get();
        return rows ? rwPointsVariant(*rows) : QVariantList();
    });
    (void)registered;
}

} // namespace

QVariantList rwPointsVariant(const RwPunkty& points)
{
    QVariantList list;
    list.reserve(qsizetype(points.size()));
    for (const auto& point : points) {
        QVariantList cells;
        for (const auto& cell : point)
            cells.append(cell ? QVariant(*cell) : QVariant());
        list.append(QVariant(cells));
    }
    return list;
}

QVariant rwRowsVariant(RwPunkty rows)
{
    readableAsList();
    return QVariant::fromValue(RwRows{.rows = std::make_shared<const RwPunkty>(std::move(rows))});
}

QVariant rwRowsKeptBy(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<RwRows>())
        return QVariant::fromValue(RwRows{.rows = value.value<RwRows>().get()});
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        // A list of layers goes through the same function item by item, so each layer in it is
        // locked.
        QVariantList list = value.toList();
        for (auto& item : list)
            item = rwRowsKeptBy(item);
        return list;
    }
    return value;
}

QVariant RwRowsKept::hand(const RwPunkty& rows)
{
    readableAsList();
    // Each call makes a new copy, and RwRows compares by pointer: equal rows handed out twice
    // count as different.
    auto held = std::make_shared<const RwPunkty>(rows);
    kept_.push_back(held);
    return QVariant::fromValue(RwRows{.seen = held});
}

QVariantList RwRowsKept::hand(const std::vector<RwPunkty>& layers)
{
    QVariantList list;
    for (const auto& layer : layers)
        list.append(hand(layer));
    return list;
}

} // namespace plivok
