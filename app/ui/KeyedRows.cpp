/*
 * Serves rows of named values to QML views. New rows pass through show() to bringTo(), which edits
 * rows_ in place and uses keyOf() to tell which rows stay. The constructor chosen decides how
 * data() answers: one role per named value, or a single role that yields the entire map.
 */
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

KeyedRows::KeyedRows(Whole whole, QObject* parent)
    : KeyedListModel(parent), roles_{QStringLiteral("modelData")}, key_(std::move(whole.key)), whole_(true)
{
}

QStringList KeyedRows::keyOf(const QVariantMap& row) const
{
    QStringList key;
    key.reserve(key_.size());
    // A field the row lacks adds an empty string, so keys keep one entry per field and compare
    // position by position.
    for (const auto& field : key_)
        key << row.value(field).toString();
    return key;
}

void KeyedRows::show(std::vector<QVariantMap> rows)
{
    bringTo(rows_, std::move(rows), [this](const QVariantMap& row) { return keyOf(row); });
}

void KeyedRows::showList(const QVariantList& rows)
{
    std::vector<QVariantMap> maps;
    maps.reserve(std::size_t(rows.size()));
    for (const auto& row : rows)
        maps.push_back(row.toMap());
    show(std::move(maps));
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
    // Roles count up from Qt::UserRole in the order of roles_, matching roleNames(). With roles
    // {"id", "name"}, Qt::UserRole + 1 gives column 1, "name"; a built-in role such as
    // Qt::DisplayRole (0) gives a negative column and an invalid value.
    const int column = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= rowCount() || column < 0 || column >= roles_.size())
        return {};
    const auto& row = rows_[std::size_t(index.row())];
    return whole_ ? QVariant(row) : row.value(roles_[column]);
}

QHash<int, QByteArray> KeyedRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + i, roles_[i].toUtf8());
    return names;
}

} // namespace plivok
