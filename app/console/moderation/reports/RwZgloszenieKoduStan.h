#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// The line under a code-parcel report's headline: its receipt, how many reported it and when, and the
/// other kinds it was reported as.
[[nodiscard]] QString rwCodeReportSubtitle(const RwZgloszenia::Grupa& g, double now);
/// What the server knows of the parcel itself: items, size, when it was sent and until when it works.
[[nodiscard]] QString rwCodeParcelSummary(const RwZgloszenia::Grupa& g, double now);
/// The sender's account as the server knows it.
[[nodiscard]] QString rwCodeSenderLine(const RwZgloszenia::Grupa& g, double now);
/// What the evidence copy is and how long the parcel itself still works.
[[nodiscard]] QString rwEvidenceSentence(const RwZgloszenia::Grupa& g);

/// What the group's appeals were answered, in their order.
[[nodiscard]] QStringList rwAnsweredAppeals(const RwZgloszenia::Grupa& g);

/// A mail to one reporter who signed with an address.
struct RwReplyMail {
    QString tytul;
    QUrl url;
};
/// The mails the operator can write about the group's decision: none before a decision, one per signed
/// reporter whose address makes a link.
[[nodiscard]] std::vector<RwReplyMail> rwReplyMails(const RwZgloszenia::Grupa& g);

/// The card of a report about a parcel sent by code: what the server sees of the sender and the parcel,
/// what the reporters wrote, the evidence copy, an open appeal and the decision. Every decision is
/// prepared as a command card in the model; a mail to a reporter opens in the desktop's mail program.
/// The group is read from the model by its id, so a new answer redraws it.
class RwZgloszenieKoduStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(QString grupa READ grupa WRITE setGrupa NOTIFY reruvuChanged)
    /// The reason key the sender will see when blocked; it starts at the one the group's kind suggests.
    Q_PROPERTY(QString dla READ dla WRITE setDla NOTIFY changed)
    Q_PROPERTY(bool jest READ jest NOTIFY changed)
    Q_PROPERTY(QString zdanie READ zdanie NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    /// The rows of what the server sees: {etyk, tekst, zaznacz}.
    Q_PROPERTY(QVariantList serwer READ serwer NOTIFY changed)
    /// The block on the sender; empty without one.
    Q_PROPERTY(QString blokada READ blokada NOTIFY changed)
    Q_PROPERTY(bool zdejmij READ zdejmij NOTIFY changed)
    /// What the reporters wrote: {etyk, tekst}.
    Q_PROPERTY(QVariantList opisy READ opisy NOTIFY changed)
    /// One line per signature; "reszta bez podpisu" follows when fewer signed than reported.
    Q_PROPERTY(QStringList podpisy READ podpisy NOTIFY changed)
    Q_PROPERTY(bool reszta READ reszta NOTIFY changed)
    /// Said in place of descriptions and signatures when there are none; empty otherwise.
    Q_PROPERTY(QString bezOpisu READ bezOpisu NOTIFY changed)
    /// The evidence: {karta (the parcel), stopka, zdanie}; undefined without a copy.
    Q_PROPERTY(QVariant dowod READ dowod NOTIFY changed)
    /// Said in place of the evidence when there is none.
    Q_PROPERTY(QString bezDowodu READ bezDowodu NOTIFY changed)
    Q_PROPERTY(bool zachowaj READ zachowaj NOTIFY changed)
    /// Whether the operator may extend and delete evidence and lift blocks.
    Q_PROPERTY(bool admin READ admin NOTIFY changed)
    /// The open appeal: {kiedy, naKwicie, opis}; undefined without one.
    Q_PROPERTY(QVariant odwolanie READ odwolanie NOTIFY changed)
    /// Whether the decision section is shown, and whether it offers decisions.
    Q_PROPERTY(bool decyzja READ decyzja NOTIFY changed)
    Q_PROPERTY(bool otwarta READ otwarta NOTIFY changed)
    Q_PROPERTY(bool zablokuj READ zablokuj NOTIFY changed)
    Q_PROPERTY(bool wstrzymaj READ wstrzymaj NOTIFY changed)
    Q_PROPERTY(QString zamknijTekst READ zamknijTekst NOTIFY changed)
    /// The reason menu: its label, its items {klucz, tekst}, and whether it may be changed.
    Q_PROPERTY(QString powod READ powod NOTIFY changed)
    Q_PROPERTY(QVariantList powody READ powody NOTIFY changed)
    Q_PROPERTY(bool powodZmienny READ powodZmienny NOTIFY changed)
    Q_PROPERTY(QString zasieg READ zasieg NOTIFY changed)
    /// A closed group's decision: {kiedy, tekst, poOdwolaniu}; undefined while open.
    Q_PROPERTY(QVariant zamknieta READ zamknieta NOTIFY changed)
    /// The mail buttons' titles.
    Q_PROPERTY(QStringList maile READ maile NOTIFY changed)

public:
    explicit RwZgloszenieKoduStan(QObject* parent = nullptr);

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);
    [[nodiscard]] QString grupa() const { return grupa_; }
    void setGrupa(const QString& grupa);
    [[nodiscard]] QString dla() const;
    void setDla(const QString& dla);

    [[nodiscard]] bool jest() const { return group() != nullptr; }
    [[nodiscard]] QString zdanie() const;
    [[nodiscard]] QString pod() const;
    [[nodiscard]] QVariantList serwer() const;
    [[nodiscard]] QString blokada() const;
    [[nodiscard]] bool zdejmij() const;
    [[nodiscard]] QVariantList opisy() const;
    [[nodiscard]] QStringList podpisy() const;
    [[nodiscard]] bool reszta() const;
    [[nodiscard]] QString bezOpisu() const;
    [[nodiscard]] QVariant dowod() const;
    [[nodiscard]] QString bezDowodu() const;
    [[nodiscard]] bool zachowaj() const;
    [[nodiscard]] bool admin() const;
    [[nodiscard]] QVariant odwolanie() const;
    [[nodiscard]] bool decyzja() const;
    [[nodiscard]] bool otwarta() const;
    [[nodiscard]] bool zablokuj() const;
    [[nodiscard]] bool wstrzymaj() const;
    [[nodiscard]] QString zamknijTekst() const;
    [[nodiscard]] QString powod() const;
    [[nodiscard]] QVariantList powody() const;
    [[nodiscard]] bool powodZmienny() const;
    [[nodiscard]] QString zasieg() const;
    [[nodiscard]] QVariant zamknieta() const;
    [[nodiscard]] QStringList maile() const;

    /// Each prepares its decision as the model's command card, and does nothing where the card does not
    /// offer it.
    Q_INVOKABLE void zdejmijBlokade();
    Q_INVOKABLE void zachowajDowod();
    Q_INVOKABLE void przedluzDowod();
    Q_INVOKABLE void usunDowod();
    Q_INVOKABLE void rozpatrz();
    Q_INVOKABLE void zablokujKonto();
    Q_INVOKABLE void wstrzymajKod();
    Q_INVOKABLE void zamknij();
    /// Opens the mail to the reporter of that button.
    Q_INVOKABLE void odpisz(int index);

    /// The clock the card's times are told by; the wall clock unless a test sets another.
    std::function<double()> now;

signals:
    void reruvuChanged();
    void changed();

private:
    [[nodiscard]] const RwZgloszenia::Grupa* group() const;
    [[nodiscard]] const RwZgloszenia::Grupa* openGroup() const;
    [[nodiscard]] QString currentReason() const;
    void prepare(ReruvuKarta karta);

    QPointer<Reruvu> reruvu_;
    QString grupa_;
    /// Chosen in the menu; until then the reason the group's kind suggests.
    std::optional<QString> dla_;
};

} // namespace plivok
