#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace plivok {

/// A list for QML whose rows are known by their "id": a new list moves, changes, adds and takes away
/// rows, never resets them, so a row that stays keeps its view and whatever state the view holds.
/// Main thread.
class KeyedRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that shows it")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    /// `roles` name the values of every row; "id" among them.
    explicit KeyedRows(QStringList roles, QObject* parent = nullptr);

    [[nodiscard]] int count() const { return int(rows_.size()); }
    [[nodiscard]] const std::vector<QVariantMap>& rows() const { return rows_; }
    /// Takes the new rows in their order. Ids must be unique; a later row with a repeated id is dropped.
    void show(std::vector<QVariantMap> rows);
    /// The row with this id, or an empty map.
    Q_INVOKABLE QVariantMap row(const QString& id) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    [[nodiscard]] int indexOf(const QString& id, int from) const;

    QStringList roles_;
    std::vector<QVariantMap> rows_;
};

} // namespace plivok
