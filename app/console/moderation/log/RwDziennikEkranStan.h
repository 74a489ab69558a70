#pragma once

#include "kit/console/ReruvuTypes.h" // and the tasks through it: moc cannot read base/Task.h first

#include <QAbstractListModel>
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

class Reruvu;

/// The headline of the audit-log screen.
struct RwLogHeadline {
    QString zdanie;
    std::optional<QString> pod;
    bool alarm = false;
    friend bool operator==(const RwLogHeadline&, const RwLogHeadline&) = default;
};

/// What the headline says: the chain's verdict for an operator with the full right to the log, else only
/// that their own entries are listed, whatever the chain.
[[nodiscard]] RwLogHeadline rwLogHeadline(bool fullRight, const ReruvuLancuch& lancuch);

/// One choice of the log's filter: the kind the server is asked for (empty for every kind) and its label.
struct RwLogFilter {
    QString key;
    QString label;
};
/// The filters in the order the switch shows them, labelled in the interface language.
[[nodiscard]] std::vector<RwLogFilter> rwLogFilters();

/// When an entry was made: its clock time today, else the day (or "wczoraj") and the clock time.
[[nodiscard]] QString rwLogWhen(double at, double now);

/// The log's rows for the view, kept in step with the entries one row at a time: a reload that brings one
/// new entry makes one new row, and the rows that stay keep their items.
class RwDziennikWiersze : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { nRole = Qt::UserRole + 1, kiedyRole, imieRole, tekstRole };
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    /// Brings the rows to these, each known by its "n", with the fewest insertions, moves and removals.
    void follow(const QVariantList& rows);

private:
    QVariantList rows_;
};

/// The audit-log screen's state for its view: the headline, the filter switch, the rows and whether the
/// check button shows. Choosing a filter reloads the log with it; the check runs the model's chain check.
/// Everything is computed from the model and follows it as it changes.
class RwDziennikEkranStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString zdanie READ zdanie NOTIFY changed)
    /// Empty when there is no line under the headline.
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    Q_PROPERTY(bool alarm READ alarm NOTIFY changed)
    /// The check button shows only with the full right to the log.
    Q_PROPERTY(bool pelnePrawo READ pelnePrawo NOTIFY changed)
    /// [{id, tytul}], for RwPrzelacznik.
    Q_PROPERTY(QVariantList filtry READ filtry NOTIFY changed)
    /// The filter key held; one that no entry has leaves every entry unchosen.
    Q_PROPERTY(QString wybrany READ wybrany NOTIFY changed)
    /// [{n, kiedy, imie, tekst}], in the model's order.
    Q_PROPERTY(QVariantList wiersze READ wiersze NOTIFY wierszeChanged)
    /// The same rows as a list model, for a view that keeps the items of the rows that stay.
    Q_PROPERTY(QAbstractItemModel* lista READ lista CONSTANT)
    /// A check that this screen started is under way.
    Q_PROPERTY(bool sprawdza READ sprawdza NOTIFY sprawdzaChanged)

public:
    explicit RwDziennikEkranStan(QObject* parent = nullptr);
    ~RwDziennikEkranStan() override;

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] QString zdanie() const { return headline_.zdanie; }
    [[nodiscard]] QString pod() const { return headline_.pod.value_or(QString()); }
    [[nodiscard]] bool alarm() const { return headline_.alarm; }
    [[nodiscard]] bool pelnePrawo() const { return fullRight_; }
    [[nodiscard]] QVariantList filtry() const;
    [[nodiscard]] QString wybrany() const;
    [[nodiscard]] QVariantList wiersze() const { return rows_; }
    [[nodiscard]] QAbstractItemModel* lista() { return &list_; }
    [[nodiscard]] bool sprawdza() const { return checking_; }

    /// Sets the filter (the empty key removes it) and reloads the log, also for the filter already held.
    Q_INVOKABLE void wybierz(const QString& key);
    /// Checks the chain again; nothing without the full right.
    Q_INVOKABLE void sprawdz();

    /// The clock the rows' days are told by; the wall clock unless a test sets another.
    std::function<double()> now;

signals:
    void reruvuChanged();
    void changed();
    void wierszeChanged();
    void sprawdzaChanged();

private:
    /// Lets go of the model: its signals, and every task that awaits it.
    void detach();
    void update();
    void updateRows();

    Reruvu* reruvu_ = nullptr;
    std::vector<QMetaObject::Connection> connections_;
    RwLogHeadline headline_;
    bool fullRight_ = false;
    QVariantList rows_;
    RwDziennikWiersze list_;
    // Each entry's time as written, by its number, for the day they were written on: a reload formats only
    // the entries it brings, and a new day formats them all again.
    struct Written {
        double at;
        QString kiedy;
    };
    std::map<std::int64_t, Written> written_;
    QDate writtenOn_;
    bool checking_ = false;
    Scope scope_;
};

} // namespace plivok
