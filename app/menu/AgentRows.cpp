/*
 * Serves a vector of agents to QML as a flat list, with the inherited bringTo turning each new
 * vector into row changes matched by agent id.
 */
#include "app/menu/AgentRows.h"

namespace plivok {

AgentRows::AgentRows(QObject* parent) : KeyedListModel(parent) {}

void AgentRows::show(std::vector<MenuStation::Agent> agents)
{
    bringTo(agents_, std::move(agents), &MenuStation::Agent::id);
}

int AgentRows::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(agents_.size());
}

QVariant AgentRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto& agent = agents_[std::size_t(index.row())];
    switch (role) {
    case agentIdRole:
        return agent.id;
    case nameRole:
        return agent.name;
    case goneRole:
        return agent.gone;
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentRows::roleNames() const
{
    return {{agentIdRole, "agentId"}, {nameRole, "name"}, {goneRole, "gone"}};
}

} // namespace plivok
