#pragma once

#include "app/ui/KeyedRows.h"
#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace plivok {

/// A count followed by its noun: "3 zgłoszenia". The words come from the table in the count's form.
[[nodiscard]] QString rwCountedReports(std::int64_t count);
/// The first eight characters of a sender key, which is how the console names a sender.
[[nodiscard]] QString rwSenderShort(const QString& nadawca);
/// The first line of a group's list entry: its kind and what was reported.
[[nodiscard]] QString rwReportTitle(const RwZgloszenia::Grupa& g);
/// The second line of a group's list entry; empty for none.
[[nodiscard]] QString rwReportSubtitle(const RwZgloszenia::Grupa& g);
/// What the evidence store shows beside the list: {tekst, ile, zIle, prog, alarm}; nothing while it holds
/// nothing and the disk has not reached the reserve for reports about children.
[[nodiscard]] QVariant rwEvidenceStore(const std::optional<RwZgloszenia::MiejsceDowodow>& miejsce);
/// The group of this id in the model's list; none while the list does not hold it.
[[nodiscard]] const RwZgloszenia::Grupa* rwGroupById(const Reruvu* reruvu, const QString& id);
/// The group the card column shows: the chosen one while it is in the list, else the first; none for an
/// empty list.
[[nodiscard]] const RwZgloszenia::Grupa* rwSelectedGroup(const RwZgloszenia& lista,
                                                         const std::optional<QString>& wybrane);

/// The reports screen: the open or closed report groups, with the one chosen last beside them. Choosing
/// another list or entry only asks the model; the groups live there.
class RwZgloszeniaEkranStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    /// False until the first list has come.
    Q_PROPERTY(bool jest READ jest NOTIFY changed)
    /// The switch's entries: {id, tytul, ile (only for the open list)}.
    Q_PROPERTY(QVariantList listy READ listy NOTIFY changed)
    Q_PROPERTY(QString stan READ stan NOTIFY changed)
    /// {id, tytul, pod, prawo, wybrana} per group, in the server's order.
    Q_PROPERTY(QVariantList pozycje READ pozycje NOTIFY changed)
    /// The same rows for the screen's Repeater, each kept by its identity across refreshes.
    Q_PROPERTY(QAbstractItemModel* pozycjeWiersze READ pozycjeWiersze CONSTANT)
    Q_PROPERTY(QString pusto READ pusto NOTIFY changed)
    /// The evidence store, when there is something to say of it: {tekst, ile, zIle, prog, alarm}.
    Q_PROPERTY(QVariant dowody READ dowody NOTIFY changed)
    /// The id of the group whose card is shown; empty for none.
    Q_PROPERTY(QString grupa READ grupa NOTIFY changed)
    /// Whether that group is about a parcel sent by code.
    Q_PROPERTY(bool kodu READ kodu NOTIFY changed)
    /// The headline shown in place of a card.
    Q_PROPERTY(QString naglowek READ naglowek NOTIFY changed)

public:
    explicit RwZgloszeniaEkranStan(QObject* parent = nullptr) : QObject(parent)
    {
        connect(this, &RwZgloszeniaEkranStan::changed, this, [this] { pozycjeWiersze_.showList(pozycje()); });
    }
    [[nodiscard]] QAbstractItemModel* pozycjeWiersze() { return &pozycjeWiersze_; }

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);
    /// How many of the list loads it started are under way.
    [[nodiscard]] std::size_t working() const { return tasks_.running(); }

    [[nodiscard]] bool jest() const { return lista() != nullptr; }
    [[nodiscard]] QVariantList listy() const;
    [[nodiscard]] QString stan() const;
    [[nodiscard]] QVariantList pozycje() const;
    [[nodiscard]] QString pusto() const;
    [[nodiscard]] QVariant dowody() const;
    [[nodiscard]] QString grupa() const;
    [[nodiscard]] bool kodu() const;
    [[nodiscard]] QString naglowek() const;

    /// Loads the list of this key, opening it at its first group.
    Q_INVOKABLE void pokaz(const QString& stan);
    /// Shows the card of this group; nothing is asked of the server.
    Q_INVOKABLE void wybierz(const QString& id);

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwZgloszenia* lista() const;
    [[nodiscard]] const RwZgloszenia::Grupa* selected() const;

    QPointer<Reruvu> reruvu_;
    KeyedRows pozycjeWiersze_{KeyedRows::Whole{{QStringLiteral("id")}}};
    std::optional<QString> wybrane_;
    Scope tasks_;
};

} // namespace plivok
