#include "app/ui/KeyedRows.h"

#include <algorithm>

namespace plivok {

namespace {

QString idOf(const QVariantMap& row)
{
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

KeyedRows::KeyedRows(QStringList roles, QObject* parent) : KeyedListModel(parent), roles_(std::move(roles)) {}

void KeyedRows::show(std::vector<QVariantMap> rows)
{
    bringTo(rows_, std::move(rows), idOf);
}

QVariantMap KeyedRows::row(const QString& id) const
{
    const auto found = std::ranges::find(rows_, id, idOf);
    return found == rows_.end() ? QVariantMap() : *found;
}

int KeyedRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant KeyedRows::data(const QModelIndex& index, int role) const
{
    const int column = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= rowCount() || column < 0 || column >= roles_.size())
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
