/*
 * Brings a list model to a new list of rows by single removals, insertions, moves and changes,
 * matching rows by their "id". The names given to the constructor become consecutive roles from
 * Qt::UserRole on, and a view reads the values of a row's map through them.
 */
#include "app/people/KeyedRows.h"

#include <set>

namespace plivok {

namespace {

QString idOf(const QVariantMap& row)
{
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

KeyedRows::KeyedRows(QStringList roles, QObject* parent) : QAbstractListModel(parent), roles_(std::move(roles)) {}

void KeyedRows::show(std::vector<QVariantMap> rows)
{
    std::vector<QVariantMap> wanted;
    std::set<QString> ids;
    // The first row with an id wins. The set then tells the removal pass which old rows stay.
    for (auto& row : rows)
        if (ids.insert(idOf(row)).second)
            wanted.push_back(std::move(row));

    const int before = count();
    // Backwards, so that an erased row doesn't shift those still to be looked at.
    for (int i = count() - 1; i >= 0; --i) {
        if (ids.contains(idOf(rows_[std::size_t(i)])))
            continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    for (int i = 0; i < int(wanted.size()); ++i) {
        auto& row = wanted[std::size_t(i)];
        // Rows before i are already final, so a found row can only move up. From a, b, c to c, a:
        // b is removed, c moves from 1 to 0, and a is then in place at 1.
        const int at = indexOf(idOf(row), i);
        if (at < 0) {
            beginInsertRows({}, i, i);
            rows_.insert(rows_.begin() + i, std::move(row));
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            auto moved = std::move(rows_[std::size_t(at)]);
            rows_.erase(rows_.begin() + at);
            rows_.insert(rows_.begin() + i, std::move(moved));
            endMoveRows();
        }
        if (rows_[std::size_t(i)] != row) {
            rows_[std::size_t(i)] = std::move(row);
            emit dataChanged(index(i), index(i));
        }
    }
    if (count() != before)
        emit countChanged();
}

QVariantMap KeyedRows::row(const QString& id) const
{
    const int at = indexOf(id, 0);
    return at < 0 ? QVariantMap() : rows_[std::size_t(at)];
}

int KeyedRows::indexOf(const QString& id, int from) const
{
    for (int i = from; i < count(); ++i)
        if (idOf(rows_[std::size_t(i)]) == id)
            return i;
    return -1;
}

int KeyedRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant KeyedRows::data(const QModelIndex& index, int role) const
{
    // Roles below Qt::UserRole, such as Qt::DisplayRole, give a negative column and so an empty
    // value.
    const int column = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= count() || column < 0 || column >= roles_.size())
        return {};
    return rows_[std::size_t(index.row())].value(roles_[column]);
}

QHash<int, QByteArray> KeyedRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + i, roles_[i].toUtf8());
    return names;
}

} // namespace plivok
