#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace plivok {

/// Whether an account may be asked for: a look-up that is not blank and a reason of at least three
/// characters, as people count them. Both are sent without the spaces and tabs at their ends.
[[nodiscard]] bool rwMayOpenAccount(const QString& q, const QString& powod);

/// The accounts screen and its account card: the look-up with its reason, the account the model holds,
/// and the two commands that act on it, which go to the model as command cards. The typed look-up and
/// reason live here, so they start empty whenever the screen is made.
class RwKontaEkranStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString q READ q WRITE setQ NOTIFY wpisChanged)
    Q_PROPERTY(QString powod READ powod WRITE setPowod NOTIFY wpisChanged)
    Q_PROPERTY(bool mozna READ mozna NOTIFY wpisChanged)
    Q_PROPERTY(bool jest READ jest NOTIFY changed)
    Q_PROPERTY(QString tytul READ tytul NOTIFY changed)
    Q_PROPERTY(QString drobny READ drobny NOTIFY changed)
    /// Two gauges: {etykieta, tekst, ile, zIle}.
    Q_PROPERTY(QVariantList miarki READ miarki NOTIFY changed)
    /// {nazwa, kiedy} per device, in the server's order.
    Q_PROPERTY(QVariantList urzadzenia READ urzadzenia NOTIFY changed)
    Q_PROPERTY(QString kontakty READ kontakty NOTIFY changed)
    /// The first four parcels on their way.
    Q_PROPERTY(QVariantList paczki READ paczki NOTIFY changed)
    /// {n, dzien, imie, tekst} per line of the account's history.
    Q_PROPERTY(QVariantList historia READ historia NOTIFY changed)

public:
    explicit RwKontaEkranStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);
    [[nodiscard]] QString q() const { return q_; }
    void setQ(const QString& q);
    [[nodiscard]] QString powod() const { return powod_; }
    void setPowod(const QString& powod);

    [[nodiscard]] bool mozna() const { return rwMayOpenAccount(q_, powod_); }
    [[nodiscard]] bool jest() const { return konto() != nullptr; }
    [[nodiscard]] QString tytul() const;
    [[nodiscard]] QString drobny() const;
    [[nodiscard]] QVariantList miarki() const;
    [[nodiscard]] QVariantList urzadzenia() const;
    [[nodiscard]] QString kontakty() const;
    [[nodiscard]] QVariantList paczki() const;
    [[nodiscard]] QVariantList historia() const;

    /// Asks the model for the account; nothing while the look-up or the reason does not do. The look-up
    /// runs on the model: the server logs it, so its answer stays even when the screen goes meanwhile.
    Q_INVOKABLE void otworz();
    /// Prepares the command that detaches the named device of the account shown.
    Q_INVOKABLE void odlacz(const QString& urzadzenie);
    /// Prepares the command that deletes the account shown, named by its first device; nothing for an
    /// account without devices.
    Q_INVOKABLE void usun();

signals:
    void reruvuChanged();
    void wpisChanged();
    void changed();

private:
    [[nodiscard]] const RwKonto* konto() const;
    [[nodiscard]] ReruvuKarta card(QString rodzaj, Json::Value dane, QString tytul, QString opis) const;

    QPointer<Reruvu> reruvu_;
    QString q_;
    QString powod_;
};

} // namespace plivok
