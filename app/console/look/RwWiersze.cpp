/*
 * Turns each refreshed list into the smallest removals, insertions, moves and updates that this
 * model's views need to hear of. set() first drops rows whose key is gone, then walks the new
 * order and settles one position at a time.
 */
#include "app/console/look/RwWiersze.h"

#include <QSet>

namespace plivok {

namespace {

constexpr int rowRole = Qt::UserRole;

} // namespace

RwWiersze::RwWiersze(QStringList klucze, QObject* parent) : QAbstractListModel(parent), klucze_(std::move(klucze)) {}

// A field missing from the map adds an empty part, so rows lacking the same fields can share a
// key.
QString RwWiersze::keyOf(const QVariant& row) const
{
    const auto map = row.toMap();
    QStringList parts;
    for (const auto& field : klucze_)
        parts << map.value(field).toString();
    return parts.join(u'\n');
}

void RwWiersze::set(const QVariantList& rows)
{
    QSet<QString> wanted;
    for (const auto& row : rows)
        wanted.insert(keyOf(row));
    // Going backwards keeps the indices still to be visited unchanged by a removal.
    for (auto i = rows_.size() - 1; i >= 0; --i) {
        if (wanted.contains(keyOf(rows_[i])))
            continue;
        beginRemoveRows({}, int(i), int(i));
        rows_.removeAt(i);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto key = keyOf(rows[i]);
        qsizetype at = -1;
        // Rows before `i` are already settled, so the search starts at `i`. From A, B, C to C, A:
        // B is removed, C moves from 1 to 0, and A is then in place.
        for (auto j = i; j < rows_.size() && at < 0; ++j)
            if (keyOf(rows_[j]) == key)
                at = j;
        if (at < 0) {
            beginInsertRows({}, int(i), int(i));
            rows_.insert(i, rows[i]);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, int(at), int(at), {}, int(i));
            rows_.move(at, i);
            endMoveRows();
        }
        // Unchanged rows send no signal, so their delegates are not re-evaluated.
        if (rows_[i] != rows[i]) {
            rows_[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)), {rowRole});
        }
    }
    // Two rows of one key where the refresh has one: the last go.
    if (rows_.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(rows_.size() - 1));
        rows_.resize(rows.size());
        endRemoveRows();
    }
}

int RwWiersze::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RwWiersze::data(const QModelIndex& index, int role) const
{
    if (role != rowRole || !index.isValid() || index.row() >= rows_.size())
        return {};
    return rows_[index.row()];
}

QHash<int, QByteArray> RwWiersze::roleNames() const
{
    return {{rowRole, "modelData"}};
}

} // namespace plivok
