#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <functional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace plivok {

/// A list for QML whose rows are known by a key. A new list takes rows away, moves, adds and changes
/// them in place and never resets, so a row that stays keeps its delegate and whatever the delegate
/// holds: its hover, a copy mark, an open context menu. Main thread.
///
/// A model made on it names it in full, `plivok::KeyedListModel`: QML's type registration finds a base
/// only by its full name, and without it the model's `count` is unknown to the QML tools.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    [[nodiscard]] int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    using QAbstractListModel::QAbstractListModel;

    /// Brings `rows`, which this model shows, to `wanted` in its order, telling the views each step.
    /// Keys must be unique: a later row with a repeated key is dropped.
    template <class Row, class KeyOf>
    void bringTo(std::vector<Row>& rows, std::vector<Row> wanted, KeyOf keyOf);
};

template <class Row, class KeyOf>
void KeyedListModel::bringTo(std::vector<Row>& rows, std::vector<Row> wanted, KeyOf keyOf)
{
    using Key = std::remove_cvref_t<std::invoke_result_t<KeyOf&, const Row&>>;
    std::set<Key> keys;
    std::vector<Row> unique;
    unique.reserve(wanted.size());
    for (auto& row : wanted)
        if (keys.insert(std::invoke(keyOf, row)).second)
            unique.push_back(std::move(row));

    const auto before = rows.size();
    for (auto i = std::ptrdiff_t(rows.size()) - 1; i >= 0; --i) {
        if (keys.contains(std::invoke(keyOf, rows[std::size_t(i)])))
            continue;
        beginRemoveRows({}, int(i), int(i));
        rows.erase(rows.begin() + i);
        endRemoveRows();
    }
    // What is left of the old rows is all in the new list; each step puts the next wanted row in place.
    for (std::size_t i = 0; i < unique.size(); ++i) {
        auto& row = unique[i];
        const Key key = std::invoke(keyOf, row);
        std::size_t at = i;
        while (at < rows.size() && std::invoke(keyOf, rows[at]) != key)
            ++at;
        const auto place = rows.begin() + std::ptrdiff_t(i);
        if (at == rows.size()) {
            beginInsertRows({}, int(i), int(i));
            rows.insert(place, std::move(row));
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, int(at), int(at), {}, int(i));
            std::rotate(place, rows.begin() + std::ptrdiff_t(at), rows.begin() + std::ptrdiff_t(at) + 1);
            endMoveRows();
        }
        if (!(rows[i] == row)) {
            rows[i] = std::move(row);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (rows.size() != before)
        emit countChanged();
}

} // namespace plivok
