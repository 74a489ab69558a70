#pragma once

#include "app/menu/MenuStation.h"
#include "app/ui/KeyedListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

namespace plivok {

/// The paired coding agents as the devices screen lists them. A change of the hub keeps the rows that
/// stay, so an armed "Odłącz" stays armed while transfers and sessions move on around it.
class AgentRows : public plivok::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the menu's model makes it")

public:
    enum Role { agentIdRole = Qt::UserRole + 1, nameRole, goneRole };

    explicit AgentRows(QObject* parent = nullptr);

    void show(std::vector<MenuStation::Agent> agents);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<MenuStation::Agent> agents_;
};

} // namespace plivok
