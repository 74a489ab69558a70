#pragma once

#include "kit/console/Reruvu.h"
#include "kit/console/RwRuch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <utility>
#include <vector>

namespace plivok {

/// The opening of the traffic headline for a period: "Przez ostatnią dobę".
[[nodiscard]] QString rwPeriodSpan(const QString& okres);
/// How many parcels the period carried, and how that compares with the period before.
[[nodiscard]] QString rwTrafficHeadline(const RwRuch& ruch);
/// The bytes through the server, through the container, and the median time to pickup.
[[nodiscard]] QString rwTrafficSummary(const RwRuch& ruch);
/// The delivery routes in the order the screen lists them, with their labels.
[[nodiscard]] const std::vector<std::pair<QString, QString>>& rwRouteLabels();
/// The outcomes of parcels in the order the screen lists them, with their labels.
[[nodiscard]] std::vector<std::pair<QString, QString>> rwOutcomeLabels();
/// The label of the pickup-time bucket at `position`.
[[nodiscard]] QString rwPickupBucketLabel(std::size_t position);

/// The rows of the routes table: klucz, nazwa, seria, paczki, udzial (of the period's total), wczesniej;
/// only the routes that the screen knows, in its order.
[[nodiscard]] QVariantList rwTrafficRoutes(const RwRuch& ruch);
/// The pickup-time buckets: udzial, wysokosc (of the bar), mocny, etykieta.
[[nodiscard]] QVariantList rwTrafficPickup(const RwRuch& ruch);
/// The four outcomes: klucz, nazwa, wartosc, udzial, ile, zIle.
[[nodiscard]] QVariantList rwTrafficOutcomes(const RwRuch& ruch);
/// The browsers, most used first: nazwa (capitalised), ile, udzial.
[[nodiscard]] QVariantList rwTrafficBrowsers(const RwRuch& ruch);

/// What the traffic screen shows of the model's traffic record.
class RwRuchStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool gotowy READ gotowy NOTIFY changed)
    Q_PROPERTY(QString zdanie READ zdanie NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    /// The routes: klucz, nazwa, seria, paczki, udzial, wczesniej.
    Q_PROPERTY(QVariantList drogi READ drogi NOTIFY changed)
    /// The pickup-time buckets: udzial, wysokosc (of the bar), mocny, etykieta.
    Q_PROPERTY(QVariantList odbior READ odbior NOTIFY changed)
    /// The outcomes: klucz, nazwa, ile, udzial, wartosc, zIle.
    Q_PROPERTY(QVariantList wyniki READ wyniki NOTIFY changed)
    /// The browsers, most used first: nazwa, ile, udzial. Empty leaves the section out.
    Q_PROPERTY(QVariantList przegladarki READ przegladarki NOTIFY changed)
    /// The active devices: etykieta, wartosc.
    Q_PROPERTY(QVariantList urzadzenia READ urzadzenia NOTIFY changed)
    Q_PROPERTY(QString konta READ konta NOTIFY changed)
    Q_PROPERTY(bool kontaAlarm READ kontaAlarm NOTIFY changed)
    Q_PROPERTY(QVariantList kontaSeria READ kontaSeria NOTIFY changed)
    Q_PROPERTY(bool dni READ dni NOTIFY changed)

public:
    explicit RwRuchStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool gotowy() const { return record() != nullptr; }
    [[nodiscard]] QString zdanie() const;
    [[nodiscard]] QString pod() const;
    [[nodiscard]] QVariantList drogi() const;
    [[nodiscard]] QVariantList odbior() const;
    [[nodiscard]] QVariantList wyniki() const;
    [[nodiscard]] QVariantList przegladarki() const;
    [[nodiscard]] QVariantList urzadzenia() const;
    [[nodiscard]] QString konta() const;
    [[nodiscard]] bool kontaAlarm() const;
    [[nodiscard]] QVariantList kontaSeria() const;
    [[nodiscard]] bool dni() const;

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwRuch* record() const;

    QPointer<Reruvu> reruvu_;
};

} // namespace plivok
