#pragma once

#include "app/console/look/charts/RwRows.h"
#include "kit/console/Reruvu.h"
#include "kit/console/RwMaszyna.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <optional>
#include <vector>

namespace plivok {

/// A sentence with whether it reports a problem.
struct RwVerdict {
    QString text;
    bool alarm = false;
    friend bool operator==(const RwVerdict&, const RwVerdict&) = default;
};

/// The machine's health in one sentence: a disk near its reserve first, then a relay that does not
/// answer, then a heavy load, else the spare room. `reserve` is the disk reserve of the live record.
[[nodiscard]] RwVerdict rwMachineHeadline(const RwMaszyna& maszyna, std::optional<double> reserve);
/// The host, system, cores, uptime and version that the server gave, joined by commas.
[[nodiscard]] QString rwMachineDescription(const RwMaszyna::Opis& opis);
/// When the HTTPS certificate expires, or how long ago it expired; in alarm within two weeks.
[[nodiscard]] RwVerdict rwCertificateLine(std::optional<UnixTime> certyfikat, double now);
/// The API routes' rows: droga, naMin, p50, p95, p99, bledy, bledyAlarm, seria (kept by `kept`).
[[nodiscard]] QVariantList rwApiRouteRows(const std::vector<RwMaszyna::Droga>& drogi, RwRowsKept& kept);
/// The services' rows: nazwa (without ".service"), opis, od, odAlarm, restarty, restartyMocne, pamiec.
[[nodiscard]] QVariantList rwServiceRows(const std::vector<RwMaszyna::Usluga>& uslugi, double now);

/// What the machine screen shows of the model's machine record and the live record's disk reserve.
class RwMaszynaStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool gotowy READ gotowy NOTIFY changed)
    Q_PROPERTY(QString zdanie READ zdanie NOTIFY changed)
    Q_PROPERTY(bool alarm READ alarm NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    Q_PROPERTY(QString okres READ okres NOTIFY changed)
    Q_PROPERTY(QString tytulObciazenia READ tytulObciazenia NOTIFY changed)
    Q_PROPERTY(bool dni READ dni NOTIFY changed)
    /// The four load charts: tytul, wartosc, teraz, cienie, os ("procent", "bajty" or "siec"), prog.
    Q_PROPERTY(QVariantList kafle READ kafle NOTIFY changed)
    Q_PROPERTY(QVariantList drogi READ drogi NOTIFY changed)
    Q_PROPERTY(QVariantList uslugi READ uslugi NOTIFY changed)
    Q_PROPERTY(QString certyfikat READ certyfikat NOTIFY changed)
    Q_PROPERTY(bool certyfikatAlarm READ certyfikatAlarm NOTIFY changed)
    /// The server could not read its certificate.
    Q_PROPERTY(bool certyfikatBrak READ certyfikatBrak NOTIFY changed)

public:
    explicit RwMaszynaStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool gotowy() const { return record() != nullptr; }
    [[nodiscard]] QString zdanie() const { return verdict().text; }
    [[nodiscard]] bool alarm() const { return verdict().alarm; }
    [[nodiscard]] QString pod() const;
    [[nodiscard]] QString okres() const;
    [[nodiscard]] QString tytulObciazenia() const;
    [[nodiscard]] bool dni() const;
    [[nodiscard]] QVariantList kafle() const;
    [[nodiscard]] QVariantList drogi() const;
    [[nodiscard]] QVariantList uslugi() const;
    [[nodiscard]] QString certyfikat() const { return certificate().text; }
    [[nodiscard]] bool certyfikatAlarm() const { return certificate().alarm; }
    [[nodiscard]] bool certyfikatBrak() const { return record() && !record()->certyfikat; }

    /// A chart's axis label for the value `value` of a chart whose axis is `os`.
    Q_INVOKABLE static QString osi(const QString& os, double value);

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwMaszyna* record() const;
    [[nodiscard]] std::optional<double> reserve() const;
    [[nodiscard]] RwVerdict verdict() const;
    [[nodiscard]] RwVerdict certificate() const;
    [[nodiscard]] QVariantList tiles() const;
    /// Forgets what was worked out for the views and tells them of the change.
    void renew();

    QPointer<Reruvu> reruvu_;
    // The tiles, the routes and the rows their charts were handed, until the next change.
    mutable std::optional<QVariantList> kafle_;
    mutable std::optional<QVariantList> drogi_;
    mutable RwRowsKept kept_;
};

} // namespace plivok
