#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace plivok {

/// The sentence at the top of a group's card: its kind, what was reported and, for several, how many.
[[nodiscard]] QString rwReportHeadline(const RwZgloszenia::Grupa& g);
/// The reason a decision about the group starts with.
[[nodiscard]] QString rwReportReasonPrompt(const RwZgloszenia::Grupa& g);

/// The card of one report group that is not about a parcel sent by code: what was reported and by how
/// many, what the reporters wrote, what the server sees of the sender, the @name's card, and the three
/// decisions, each prepared as a command card in the model. The group is read from the model by its id,
/// so a new answer redraws it.
class RwZgloszenieStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString grupa READ grupa WRITE setGrupa NOTIFY reruvuChanged)
    Q_PROPERTY(bool jest READ jest NOTIFY changed)
    Q_PROPERTY(QString naglowek READ naglowek NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    /// What the reporters wrote, each in quotation marks.
    Q_PROPERTY(QStringList opisy READ opisy NOTIFY changed)
    /// What the server sees of the sender: {paczki, skrzynki, lista}; undefined without it.
    Q_PROPERTY(QVariant widok READ widok NOTIFY changed)
    /// The @name's card: {tytul, drobny}; undefined without it.
    Q_PROPERTY(QVariant wizytowka READ wizytowka NOTIFY changed)
    Q_PROPERTY(bool otwarta READ otwarta NOTIFY changed)
    /// For an open group: the block's end when the sender is blocked already; empty otherwise.
    Q_PROPERTY(QString zablokowany READ zablokowany NOTIFY changed)
    Q_PROPERTY(bool blokada READ blokada NOTIFY changed)
    /// The @name removal's button; empty without an @name.
    Q_PROPERTY(QString usunTekst READ usunTekst NOTIFY changed)
    Q_PROPERTY(bool usunAlarm READ usunAlarm NOTIFY changed)
    /// For a closed group: how it was decided, and when.
    Q_PROPERTY(QString decyzja READ decyzja NOTIFY changed)

public:
    explicit RwZgloszenieStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);
    [[nodiscard]] QString grupa() const { return grupa_; }
    void setGrupa(const QString& grupa);

    [[nodiscard]] bool jest() const { return group() != nullptr; }
    [[nodiscard]] QString naglowek() const;
    [[nodiscard]] QString pod() const;
    [[nodiscard]] QStringList opisy() const;
    [[nodiscard]] QVariant widok() const;
    [[nodiscard]] QVariant wizytowka() const;
    [[nodiscard]] bool otwarta() const;
    [[nodiscard]] QString zablokowany() const;
    [[nodiscard]] bool blokada() const;
    [[nodiscard]] QString usunTekst() const;
    [[nodiscard]] bool usunAlarm() const;
    [[nodiscard]] QString decyzja() const;

    /// Prepares blocking the sender for 30 days.
    Q_INVOKABLE void zablokuj();
    /// Prepares removing the reported @name.
    Q_INVOKABLE void usunNazwe();
    /// Prepares closing the group with nothing done.
    Q_INVOKABLE void odrzuc();

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwZgloszenia::Grupa* group() const;
    void prepare(const RwZgloszenia::Grupa& g, QString rodzaj, Json::Value dane, QString tytul, QString opis,
                 bool closesReport);

    QPointer<Reruvu> reruvu_;
    QString grupa_;
};

} // namespace plivok
