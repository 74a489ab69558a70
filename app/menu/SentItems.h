#pragma once

#include "app/hub/Arrival.h"
#include "app/ui/KeyedListModel.h"
#include "base/Task.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// The inbox as the sent grid shows it, newest first. A change keeps the rows that stay, so a tile
/// keeps its hover and its copy mark while others come and go.
class SentItems : public plivok::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the menu's model makes it")

public:
    enum Role { idRole = Qt::UserRole + 1, nameRole, kindRole, fileRole, textRole, tipRole, badgeRole };

    /// `lengthOf` reads a video's length; each video is asked once.
    explicit SentItems(std::function<Task<std::optional<double>>(std::filesystem::path)> lengthOf,
                       QObject* parent = nullptr);

    void show(std::vector<Arrival> arrivals);
    [[nodiscard]] const Arrival* find(const QString& id) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    void measure(const Arrival& arrival);

    std::function<Task<std::optional<double>>(std::filesystem::path)> lengthOf_;
    std::vector<Arrival> items_;
    /// Video lengths by arrival, once asked; nothing inside when the length could not be read.
    std::map<QUuid, std::optional<QString>> lengths_;
    Scope scope_;
};

} // namespace plivok
