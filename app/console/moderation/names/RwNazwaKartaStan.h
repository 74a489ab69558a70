#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace plivok {

/// The card of the @name the model holds open: who holds it, how its spelling compares with the older
/// name it resembles, its reports, and the three decisions, each prepared as a command card.
class RwNazwaKartaStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool jest READ jest NOTIFY changed)
    /// The name on the person's card; empty for none.
    Q_PROPERTY(QString wizytowka READ wizytowka NOTIFY changed)
    Q_PROPERTY(QString nazwa READ nazwa NOTIFY changed)
    Q_PROPERTY(QString drobny READ drobny NOTIFY changed)
    /// Two spelling rows, {etykieta, nazwa, znaki: [{z, rozny}]}, when the name resembles an older one.
    Q_PROPERTY(QVariantList porownanie READ porownanie NOTIFY changed)
    /// Said instead when it resembles a reserved name; empty otherwise.
    Q_PROPERTY(QString zastrzezona READ zastrzezona NOTIFY changed)
    /// {id, dzien, rodzaj, stan} per report.
    Q_PROPERTY(QVariantList zgloszenia READ zgloszenia NOTIFY changed)

public:
    explicit RwNazwaKartaStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool jest() const { return card() != nullptr; }
    [[nodiscard]] QString wizytowka() const;
    [[nodiscard]] QString nazwa() const;
    [[nodiscard]] QString drobny() const;
    [[nodiscard]] QVariantList porownanie() const;
    [[nodiscard]] QString zastrzezona() const;
    [[nodiscard]] QVariantList zgloszenia() const;

    /// The name stays with its account.
    Q_INVOKABLE void zostaw();
    /// The name goes and its spellings are reserved for 90 days.
    Q_INVOKABLE void zastrzez();
    /// The name goes and its spellings are reserved for good.
    Q_INVOKABLE void usun();

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwNazwa* card() const;
    void prepare(QString rodzaj, Json::Value dane, QString tytul, QString opis);

    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
