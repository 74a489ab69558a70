#pragma once

#include "app/ui/KeyedRows.h"
#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// A whole number as the moderation forms take it: decimal digits after an optional "+" or "-", nothing
/// else, within 64 bits; nothing for anything else.
[[nodiscard]] std::optional<std::int64_t> rwTypedWhole(const QString& text);

/// The abuse screen's headline: who is blocked, by the guards and by hand, or that the relay is silent.
[[nodiscard]] QString rwAbuseHeadline(const RwNaduzycia& record);
/// A guard's title; a guard this console does not know shows its own key.
[[nodiscard]] QString rwGuardTitle(const QString& nazwa);
/// How a manual block names what it blocks: a sender key by its first eight characters, anything else whole.
[[nodiscard]] QString rwBlockLabel(const RwNaduzycia::Blokada& blokada);

/// One capacity gauge of the server.
struct RwPojemnosc {
    QString tytul;
    QString tekst; ///< "used of capacity"
    double ile = 0;
    double zIle = 0;
    bool alarm = false; ///< at 80 % of a capacity or beyond
};
[[nodiscard]] std::vector<RwPojemnosc> rwCapacityRows(const RwNaduzycia& record);

/// One adjustable threshold, in the screen's fixed order.
struct RwProgWiersz {
    QString klucz;
    QString tytul;
    QString wartosc; ///< the value as shown; 0 when the server sent none
    bool zmieniony = false;
    /// The value as the editor starts from it; nothing when it is no whole number of 64 bits.
    std::optional<std::int64_t> teraz;
};
[[nodiscard]] std::vector<RwProgWiersz> rwThresholdRows(const RwNaduzycia& record);

/// The abuse screen's command cards.
[[nodiscard]] ReruvuKarta rwUnblockCard(const RwNaduzycia::Blokada& blokada);
/// Blocks the address for 1 to 720 hours; nothing for other hours or an address of blanks alone.
[[nodiscard]] std::optional<ReruvuKarta> rwBlockAddressCard(const QString& adres, const QString& godziny);
/// Holds new code parcels for six hours, or resumes them when they are held now.
[[nodiscard]] ReruvuKarta rwCodesCard(bool heldNow);
[[nodiscard]] ReruvuKarta rwCleanUpCard();
/// Sets a threshold to a value from 1 to 1,000,000; nothing for any other text.
[[nodiscard]] std::optional<ReruvuKarta> rwThresholdCard(const QString& nazwa, const QString& tytul, std::int64_t teraz,
                                                         const QString& wartosc);

/// What the abuse guards screen shows and prepares: the headline, the guards, manual blocks, the server's
/// capacity and thresholds, and the form that blocks an address. The form's texts live here, so they
/// start afresh whenever the screen is made and survive the closing of the form.
class RwNaduzyciaStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool gotowy READ gotowy NOTIFY changed)
    Q_PROPERTY(QString zdanie READ zdanie NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    /// New code parcels are on hold.
    Q_PROPERTY(bool wstrzymane READ wstrzymane NOTIFY changed)
    /// tytul, limit, blokada, odbite, odbiteJest, zablokowane, zablokowaneJest per guard.
    Q_PROPERTY(QVariantList straznicy READ straznicy NOTIFY changed)
    /// The same rows for the screen's Repeater, each kept by its identity across refreshes.
    Q_PROPERTY(QAbstractItemModel* straznicyWiersze READ straznicyWiersze CONSTANT)
    /// Whether the server sent its list of manual blocks at all.
    Q_PROPERTY(bool blokadyJest READ blokadyJest NOTIFY changed)
    /// wartosc, linia, powod, koniec per manual block.
    Q_PROPERTY(QVariantList blokady READ blokady NOTIFY changed)
    /// The same rows for the screen's Repeater, each kept by its identity across refreshes.
    Q_PROPERTY(QAbstractItemModel* blokadyWiersze READ blokadyWiersze CONSTANT)
    /// The operator may act on this screen.
    Q_PROPERTY(bool moze READ moze NOTIFY changed)
    /// tytul, tekst, ile, zIle, alarm per gauge.
    Q_PROPERTY(QVariantList pojemnosc READ pojemnosc NOTIFY changed)
    /// klucz, tytul, wartosc, zmieniony, teraz, edytor per threshold, always the same rows in the same order.
    Q_PROPERTY(QVariantList progi READ progi NOTIFY changed)
    Q_PROPERTY(int progiIle READ progiIle CONSTANT)
    /// The block-address form; the view writes what is typed.
    Q_PROPERTY(QString adres MEMBER adres_ NOTIFY formChanged)
    Q_PROPERTY(QString godziny MEMBER godziny_ NOTIFY formChanged)
    Q_PROPERTY(bool blokuje MEMBER blokuje_ NOTIFY formChanged)

public:
    explicit RwNaduzyciaStan(QObject* parent = nullptr) : QObject(parent)
    {
        connect(this, &RwNaduzyciaStan::changed, this, [this] {
            straznicyWiersze_.showList(straznicy());
            blokadyWiersze_.showList(blokady());
        });
    }
    [[nodiscard]] QAbstractItemModel* straznicyWiersze() { return &straznicyWiersze_; }
    [[nodiscard]] QAbstractItemModel* blokadyWiersze() { return &blokadyWiersze_; }

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool gotowy() const { return record() != nullptr; }
    [[nodiscard]] QString zdanie() const;
    [[nodiscard]] QString pod() const;
    [[nodiscard]] bool wstrzymane() const { return record() && record()->kodyWstrzymane; }
    [[nodiscard]] QVariantList straznicy() const;
    [[nodiscard]] bool blokadyJest() const { return record() && record()->blokady.has_value(); }
    [[nodiscard]] QVariantList blokady() const;
    [[nodiscard]] bool moze() const;
    [[nodiscard]] QVariantList pojemnosc() const;
    [[nodiscard]] QVariantList progi() const;
    [[nodiscard]] int progiIle() const;

    /// Opens the block-address form.
    Q_INVOKABLE void zablokuj();
    /// The form's "Dalej": closes it and prepares the card, or does nothing while the input does not do.
    Q_INVOKABLE void dalej();
    /// Prepares lifting the manual block of this kind and value.
    Q_INVOKABLE void odblokuj(const QString& rodzaj, const QString& wartosc);
    /// Prepares holding or resuming code parcels, after the state the screen showed when it was pressed.
    Q_INVOKABLE void wstrzymaj(bool heldAsShown);
    Q_INVOKABLE void sprzatnij();

signals:
    void reruvuChanged();
    void changed();
    void formChanged();

private:
    [[nodiscard]] const RwNaduzycia* record() const;
    [[nodiscard]] bool owner() const;

    QPointer<Reruvu> reruvu_;
    KeyedRows straznicyWiersze_{KeyedRows::Whole{{QStringLiteral("tytul")}}};
    KeyedRows blokadyWiersze_{KeyedRows::Whole{{QStringLiteral("rodzaj"), QStringLiteral("wartosc")}}};
    QString adres_;
    QString godziny_ = QStringLiteral("24");
    bool blokuje_ = false;
};

} // namespace plivok
