#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <utility>
#include <vector>

namespace plivok {

/// What the console's card under the tray icon shows: whether the console is open, the relay's pulse
/// in a few figures and the server's alarms in words. It keeps nothing of its own; its buttons bring
/// the window up, open the console and close it.
class ReruvuOkienkoStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString tytul READ tytul NOTIFY changed)
    Q_PROPERTY(bool otwarty READ otwarty NOTIFY changed)
    /// Open, with the figures of the Teraz screen to show.
    Q_PROPERTY(bool dane READ dane NOTIFY changed)
    /// [{wartosc, etykieta}] for parcels on their way, waiting and received today.
    Q_PROPERTY(QVariantList liczby READ liczbyForQml NOTIFY changed)
    Q_PROPERTY(QString zapytania READ zapytania NOTIFY changed)
    Q_PROPERTY(QVariantList seria READ seria NOTIFY changed)
    Q_PROPERTY(QVariantList cienie READ cienie NOTIFY changed)
    /// [[label, value]]
    Q_PROPERTY(QVariantList wiersze READ wierszeForQml NOTIFY changed)
    Q_PROPERTY(QStringList alarmy READ alarmyForQml NOTIFY changed)

public:
    using Pary = std::vector<std::pair<QString, QString>>;

    explicit ReruvuOkienkoStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    /// The words of a server alarm; a key it does not know as it stands.
    [[nodiscard]] static QString alarmText(const QString& key);

    [[nodiscard]] QString tytul() const;
    [[nodiscard]] bool otwarty() const;
    [[nodiscard]] bool dane() const;
    /// Values first, labels second.
    [[nodiscard]] Pary liczby() const;
    [[nodiscard]] QVariantList liczbyForQml() const;
    [[nodiscard]] QString zapytania() const;
    [[nodiscard]] QVariantList seria() const;
    [[nodiscard]] QVariantList cienie() const;
    /// Labels first, values second.
    [[nodiscard]] Pary wiersze() const;
    [[nodiscard]] QVariantList wierszeForQml() const;
    [[nodiscard]] std::vector<QString> alarmy() const;
    [[nodiscard]] QStringList alarmyForQml() const;

    /// The main button: the window comes up, and a closed console starts opening.
    Q_INVOKABLE void otworz();
    Q_INVOKABLE void zamknij();
    /// Each time the card is shown: an open console fetches its live figures.
    Q_INVOKABLE void pokazano();

signals:
    void reruvuChanged();
    void changed();
    /// The status bar puts the card away and shows the console window.
    void otworzOkno();

private:
    QPointer<Reruvu> reruvu_;
    /// The card's live figures, fetched while it is shown; worth nothing once it is gone.
    Scope tasks_;
};

} // namespace plivok
