#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace plivok::screens {

/// Puts a command card into a sample's console model for the pictures. Members of `karta`: `rodzaj`,
/// `tytul`, `opis`, `powod`, `naKwit` (absent for a card without a receipt), `zdania`, `dwaKlucze`, and
/// `wynik`, the name of the stand-in server's sample answer ("wykonane", "czeka", "przekazane",
/// "odrzucone") that the card shows as its result; absent for a card still being filled in.
class ConsoleCardSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu)
    Q_PROPERTY(QVariantMap karta READ karta WRITE setKarta)

public:
    using QObject::QObject;

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);
    [[nodiscard]] QVariantMap karta() const { return karta_; }
    void setKarta(const QVariantMap& karta);

    static void registerType();

private:
    void apply();

    QPointer<Reruvu> reruvu_;
    QVariantMap karta_;
};

} // namespace plivok::screens
