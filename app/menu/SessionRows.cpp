/*
 * Holds the session rows and hands their fields to QML by role. The words arrive finished in
 * `show`; nothing is worked out here.
 */
#include "app/menu/SessionRows.h"

namespace plivok {

SessionRows::SessionRows(QObject* parent) : KeyedListModel(parent) {}

void SessionRows::show(std::vector<Row> rows)
{
    // Rows are matched by `id`, so ids have to be unique and stay the same between calls.
    bringTo(rows_, std::move(rows), &Row::id);
}

int SessionRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SessionRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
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
    // The state goes out as "rowState" because every QML Item already has a `state` property that
    // the plain name would clash with.
    return {{sessionIdRole, "sessionId"}, {nameRole, "name"},     {detailRole, "detail"},  {stateRole, "rowState"},
            {stateWordRole, "stateWord"}, {promptRole, "prompt"}, {pictureRole, "picture"}};
}

} // namespace plivok
