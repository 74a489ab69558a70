#include "app/menu/SessionRows.h"

#include <algorithm>

namespace plivok {

SessionRows::SessionRows(QObject* parent) : QAbstractListModel(parent) {}

void SessionRows::show(std::vector<Row> rows)
{
    const int before = count();
    const auto has = [](const std::vector<Row>& list, const QString& id) {
        return std::ranges::any_of(list, [&](const Row& row) { return row.id == id; });
    };
    for (int at = int(rows_.size()) - 1; at >= 0; --at) {
        if (has(rows, rows_[std::size_t(at)].id))
            continue;
        beginRemoveRows({}, at, at);
        rows_.erase(rows_.begin() + at);
        endRemoveRows();
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (at < rows_.size() && rows_[at].id == rows[at].id) {
            if (!(rows_[at] == rows[at])) {
                rows_[at] = rows[at];
                emit dataChanged(index(int(at)), index(int(at)));
            }
            continue;
        }
        if (has(rows_, rows[at].id)) {
            // The order changed otherwise than by new sessions and removals: list them anew.
            beginResetModel();
            rows_ = std::move(rows);
            endResetModel();
            break;
        }
        beginInsertRows({}, int(at), int(at));
        rows_.insert(rows_.begin() + std::ptrdiff_t(at), rows[at]);
        endInsertRows();
    }
    if (count() != before)
        emit countChanged();
}

int SessionRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SessionRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case sessionIdRole:
        return row.id;
    case nameRole:
        return row.name;
    case detailRole:
        return row.detail;
    case stateRole:
        return row.state;
    case stateWordRole:
        return row.stateWord;
    case promptRole:
        return row.prompt;
    case pictureRole:
        return row.picture;
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionRows::roleNames() const
{
    return {{sessionIdRole, "sessionId"}, {nameRole, "name"},     {detailRole, "detail"},  {stateRole, "rowState"},
            {stateWordRole, "stateWord"}, {promptRole, "prompt"}, {pictureRole, "picture"}};
}

} // namespace plivok
