#pragma once

#include "app/console/look/charts/RwRows.h"
#include "app/console/statistics/RwStolUklad.h"
#include "kit/console/Reruvu.h"
#include "kit/console/RwTeraz.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// A count that the server sends as a number, cut to a whole number towards zero: 0 when it is no
/// finite number, the nearest end of the 64-bit range beyond it.
[[nodiscard]] std::int64_t rwWholeCount(double value);

/// The live screen's headline: the upload and pickup counts while an object-storage container is in
/// use, else the parcels on their way and waiting, or that the table is empty.
[[nodiscard]] QString rwLiveHeadline(const RwTeraz& teraz);

/// One line of the storage panel: a gauge with its title and reading, a caption, or small print.
struct RwStorageLine {
    enum class Kind { gauge, caption, note };
    Kind kind = Kind::note;
    QString text;
    /// For a gauge: how much of how much, and the mark of a reserve.
    QString value;
    bool alarm = false;
    double ile = 0;
    double zIle = 0;
    std::optional<double> prog;
    /// The pointer's tooltip; empty for none.
    QString help;
};

/// One section of the storage panel, with the space between its lines.
struct RwStorageSection {
    QString title;
    double spacing = 10;
    std::vector<RwStorageLine> lines;
};

/// The storage panel: the container when there is one, the server's disk, the shared limit.
[[nodiscard]] std::vector<RwStorageSection> rwStorageSections(const RwTeraz::Miejsce& miejsce);

/// What the live screen shows of the model's live record: the headline, the parcels in flight, the
/// storage panel, the six current rates with their charts, and the latest events.
class RwTerazStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    /// False while the record has not arrived: the screen shows only the waiting spinner.
    Q_PROPERTY(bool gotowy READ gotowy NOTIFY changed)
    Q_PROPERTY(QString zdanie READ zdanie NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    Q_PROPERTY(QString okres READ okres NOTIFY changed)
    Q_PROPERTY(QString tytulRuchu READ tytulRuchu NOTIFY changed)
    /// The rate tiles: tytul, wartosc, teraz, cienie.
    Q_PROPERTY(QVariantList kafle READ kafle NOTIFY changed)
    /// The events: n, czas, tekst.
    Q_PROPERTY(QVariantList wpisy READ wpisy NOTIFY changed)
    /// The parcel table: ileWgrywa, wgrywa, czeka (parcel maps), and the decks czekaTalia (absent when
    /// nothing waits), pobrania, odebrane, each liczba, podpis, stopka, ile.
    Q_PROPERTY(QVariantMap stol READ stol NOTIFY changed)
    /// The storage sections: tytul, odstep, wiersze (rodzaj "miarka", "etyk" or "drobny", tekst,
    /// wartosc, alarm, ile, zIle, prog, pomoc).
    Q_PROPERTY(QVariantList miejsce READ miejsce NOTIFY changed)

public:
    explicit RwTerazStan(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool gotowy() const { return record() != nullptr; }
    [[nodiscard]] QString zdanie() const;
    [[nodiscard]] QString pod() const;
    [[nodiscard]] QString okres() const;
    [[nodiscard]] QString tytulRuchu() const;
    [[nodiscard]] QVariantList kafle() const;
    [[nodiscard]] QVariantList wpisy() const;
    [[nodiscard]] QVariantMap stol() const;
    [[nodiscard]] QVariantList miejsce() const;

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwTeraz* record() const;
    [[nodiscard]] QVariantList tiles() const;
    /// Forgets what was worked out for the views and tells them of the change.
    void renew();

    QPointer<Reruvu> reruvu_;
    // The tiles and the rows their charts were handed, until the next change.
    mutable std::optional<QVariantList> kafle_;
    mutable RwRowsKept kept_;
};

} // namespace plivok
