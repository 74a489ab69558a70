#pragma once

#include "app/ui/KeyedListModel.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace plivok {

/// A keyed list whose rows are maps of named values, known by their "id", or by the values of other
/// fields together. Main thread.
class KeyedRows : public plivok::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that shows it")

public:
    /// Rows that a delegate takes whole, as its `modelData`, and that are known by the values of the
    /// `key` fields together.
    struct Whole {
        QStringList key;
    };

    /// `roles` name the values of every row; "id" among them.
    explicit KeyedRows(QStringList roles, QObject* parent = nullptr);
    explicit KeyedRows(Whole whole, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<QVariantMap>& rows() const { return rows_; }
    /// Takes the new rows in their order. Keys must be unique; a later row with a repeated key is dropped.
    void show(std::vector<QVariantMap> rows);
    /// The same, from a list of maps, as a screen's rows are for QML.
    void showList(const QVariantList& rows);
    /// The row with this id, or an empty map.
    Q_INVOKABLE QVariantMap row(const QString& id) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    [[nodiscard]] QStringList keyOf(const QVariantMap& row) const;

    QStringList roles_;
    QStringList key_{QStringLiteral("id")};
    bool whole_ = false;
    std::vector<QVariantMap> rows_;
};

} // namespace plivok
