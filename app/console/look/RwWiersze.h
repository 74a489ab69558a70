#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>

namespace plivok {

/// A list of rows for a Repeater that keeps each row's delegate across refreshes. A row is found again by
/// its key, the values of the named fields of its map: one whose text changed is updated in place, so an
/// open menu in it stays open and the keyboard focus stays where it was; only rows that came are added,
/// and only rows that went are removed. Delegates read a row as `modelData`.
class RwWiersze final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit RwWiersze(QStringList klucze, QObject* parent = nullptr);

    /// Takes the rows of a refresh, in their new order.
    void set(const QVariantList& rows);
    [[nodiscard]] const QVariantList& rows() const { return rows_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    [[nodiscard]] QString keyOf(const QVariant& row) const;

    QStringList klucze_;
    QVariantList rows_;
};

} // namespace plivok
