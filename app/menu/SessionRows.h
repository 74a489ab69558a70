#pragma once

#include "app/ui/KeyedListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace plivok {

/// The coding sessions as the "Sesje" tab lists them, newest first. A change keeps the rows that stay,
/// so a row keeps its hover while others come and go or its words change.
class SessionRows : public plivok::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the menu's model makes it")

public:
    struct Row {
        QString id;
        QString name;
        QString detail;
        /// "working", "ready", "inApp" or "failed".
        QString state;
        QString stateWord;
        QString prompt;
        /// The first attached picture; empty for none.
        QString picture;
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum Role {
        sessionIdRole = Qt::UserRole + 1,
        nameRole,
        detailRole,
        stateRole,
        stateWordRole,
        promptRole,
        pictureRole
    };

    explicit SessionRows(QObject* parent = nullptr);

    void show(std::vector<Row> rows);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Row> rows_;
};

} // namespace plivok
