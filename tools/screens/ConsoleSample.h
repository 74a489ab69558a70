#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace plivok::screens {

/// A real console model for the pictures: the stand-in console server runs in this process on
/// loopback with its sample answers, the operator key is held in memory, and setting `state` drives the
/// model into the state it names before it returns. Members of `state`, each optional:
///
///   stan        "bezKlucza", "bezSerwera", "zamkniety", "otwiera" or "otwarty" (the default); or
///               "kluczNieczytelny" for a locked keyring, or "uniewazniony" for a key that the login finds
///               voided, or "zlySekret" or "zablokowany" for a login whose PIN the chip refuses as wrong,
///               or under its lockout after too many wrong ones
///   kluczBlad   why the stored key cannot be read: "brakSecureEnclave", "uszkodzony" or "niePasuje"
///   robi        true while a key is being made: a first one without a key, else one in place of the stored
///   powod       why a closed console closed
///   rola        the operator's role on the server: "wlasciciel" (the default), "administrator",
///               "moderator" or "obserwator"; it sets the rights the login gives
///   prawa       a map of rights that the login gives in place of the role's
///   ekran       the screen to show once the console is open
///   okres       the period chosen for that screen
///   czeka       how many commands wait for a second key
///   nieczytelne how many of those (the last ones) carry content that does not read
///   relayDown   true when the relay service does not answer
///   karta       true for a command card on screen
///   propozycja  true for another server proposed by a link
///   imie        the operator's name
///   dziennik    how many earlier entries the server's audit log holds before those of the owner's arrival
///   filtr       the audit log's kind filter
///   lancuch     "przepisany" for an entry changed on the server, "krotszy" for newest entries gone since
///               the check at sign-in, "wolny" for a server slow to answer the next check
///   q, powod    an account looked up with this text and reason
///   lista       the @name list or the report list loaded on its screen
///   nazwa       the @name whose card is open
///   probka      the variant of the sample that the chosen screen's record comes from ("nikt" …)
///   zespol      true for the sample team beside the owner
///   drzwi       true when the doors are closed
///   rekordy, certyfikat, przerwa
///               records put on the server first, as seedRecords describes them
class ConsoleSample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state WRITE setState)
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu NOTIFY reruvuChanged)

public:
    explicit ConsoleSample(QObject* parent = nullptr);
    ~ConsoleSample() override;

    [[nodiscard]] QVariantMap state() const { return state_; }
    void setState(const QVariantMap& state);
    [[nodiscard]] Reruvu* reruvu() const;

    /// Makes the type known to QML as Plivok.Screens' ConsoleSample, with the console's own types.
    static void registerType();

signals:
    void reruvuChanged();

private:
    struct Rig;

    QVariantMap state_;
    std::unique_ptr<Rig> rig_;
};

} // namespace plivok::screens
