#pragma once

#include "app/ui/KeyedListModel.h"

#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace plivok {

/// A keyed list whose rows are maps of named values, known by their "id". Main thread.
class KeyedRows : public plivok::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that shows it")

public:
    /// `roles` name the values of every row; "id" among them.
    explicit KeyedRows(QStringList roles, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<QVariantMap>& rows() const { return rows_; }
    /// Takes the new rows in their order. Ids must be unique; a later row with a repeated id is dropped.
    void show(std::vector<QVariantMap> rows);
    /// The row with this id, or an empty map.
    Q_INVOKABLE QVariantMap row(const QString& id) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QStringList roles_;
    std::vector<QVariantMap> rows_;
};

} // namespace plivok
