#pragma once

#include "app/ui/KeyedRows.h"
#include "kit/console/Reruvu.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// The operators' roles in the order the team screen lists them.
[[nodiscard]] const std::vector<QString>& rwTeamRoles();
/// A pasted console key, standard or URL-safe Base64, padded or not, blanks around it allowed: its 65
/// bytes, or nothing when it is anything else.
[[nodiscard]] std::optional<QByteArray> rwDecodeConsoleKey(const QString& text);
/// How many people and how many keys the team has, revoked keys left out.
[[nodiscard]] QString rwTeamCounts(const RwZespol& zespol);

/// One row of the rights grid: the screens it covers and each role's mark, "tak" for the whole right.
struct RwRightsRow {
    QString screen;
    QString label;
    std::vector<QString> marks; ///< in the order of rwTeamRoles; empty for none
};
/// What each role sees, as the team screen shows it. The server decides; this only tells.
[[nodiscard]] const std::vector<RwRightsRow>& rwRightsRows();

/// The rows of the people and keys, revoked keys included, in the server's order: kluczId, imie (with
/// " (ty)" on the row of `ownKeyId`), rola, urzadzenie, klucz, ostatnio, odwolany, role (the roles that
/// the row's menu offers: klucz, nazwa).
[[nodiscard]] QVariantList rwTeamRows(const RwZespol& zespol, const std::optional<QString>& ownKeyId, double now);

/// The command cards of the team screen.
[[nodiscard]] ReruvuKarta rwChangeRoleCard(const RwZespol::Osoba& osoba, const QString& rola);
[[nodiscard]] ReruvuKarta rwRevokeKeyCard(const RwZespol::Osoba& osoba);
[[nodiscard]] ReruvuKarta rwDoorsCard(bool closedNow);
/// The card that adds a person; nothing when the key is no console key or the name or device is blank.
[[nodiscard]] std::optional<ReruvuKarta> rwAddPersonCard(const QString& klucz, const QString& imie, const QString& rola,
                                                         const QString& urzadzenie);

/// What the team screen shows and prepares: the people and their keys, the rights grid, the doors and the
/// form that adds a person.
class RwZespolStan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(plivok::Reruvu* reruvu READ reruvu WRITE setReruvu NOTIFY reruvuChanged)
    Q_PROPERTY(bool gotowy READ gotowy NOTIFY changed)
    Q_PROPERTY(QString zdanie READ zdanie NOTIFY changed)
    Q_PROPERTY(QString pod READ pod NOTIFY changed)
    /// The doors are closed.
    Q_PROPERTY(bool drzwi READ drzwi NOTIFY changed)
    /// The rows: kluczId, imie, rola, urzadzenie, klucz, ostatnio, odwolany, role (the roles it may get:
    /// klucz, nazwa), menu (the name of its menu button).
    Q_PROPERTY(QVariantList osoby READ osoby NOTIFY changed)
    /// The same rows for the screen's Repeater, each kept by its identity across refreshes.
    Q_PROPERTY(QAbstractItemModel* osobyWiersze READ osobyWiersze CONSTANT)
    Q_PROPERTY(QStringList roleNazwy READ roleNazwy CONSTANT)
    /// The rights grid: etykieta, znaki (one per role; "tak", a short text, or empty).
    Q_PROPERTY(QVariantList prawa READ prawa CONSTANT)
    /// The add-person form; the view writes what is typed.
    Q_PROPERTY(QString klucz MEMBER klucz_ NOTIFY formChanged)
    Q_PROPERTY(QString imie MEMBER imie_ NOTIFY formChanged)
    Q_PROPERTY(QString rola MEMBER rola_ NOTIFY formChanged)
    Q_PROPERTY(QString urzadzenie MEMBER urzadzenie_ NOTIFY formChanged)
    /// The six words of a pasted key; empty while it is none.
    Q_PROPERTY(QStringList szescSlow READ szescSlow NOTIFY formChanged)
    /// Something was pasted that is no console key.
    Q_PROPERTY(bool kluczZly READ kluczZly NOTIFY formChanged)
    Q_PROPERTY(bool moznaDodac READ moznaDodac NOTIFY formChanged)
    /// The roles the form may give: klucz, nazwa.
    Q_PROPERTY(QVariantList noweRole READ noweRole CONSTANT)

public:
    explicit RwZespolStan(QObject* parent = nullptr) : QObject(parent)
    {
        connect(this, &RwZespolStan::changed, this, [this] { osobyWiersze_.showList(osoby()); });
    }
    [[nodiscard]] QAbstractItemModel* osobyWiersze() { return &osobyWiersze_; }

    [[nodiscard]] Reruvu* reruvu() const { return reruvu_; }
    void setReruvu(Reruvu* reruvu);

    [[nodiscard]] bool gotowy() const { return record() != nullptr; }
    [[nodiscard]] QString zdanie() const;
    [[nodiscard]] QString pod() const;
    [[nodiscard]] bool drzwi() const { return record() && record()->drzwi; }
    [[nodiscard]] QVariantList osoby() const;
    [[nodiscard]] QStringList roleNazwy() const;
    [[nodiscard]] QVariantList prawa() const;
    [[nodiscard]] QStringList szescSlow() const;
    [[nodiscard]] bool kluczZly() const;
    [[nodiscard]] bool moznaDodac() const;
    [[nodiscard]] QVariantList noweRole() const;

    Q_INVOKABLE void zmienRole(const QString& kluczId, const QString& rola);
    Q_INVOKABLE void odwolaj(const QString& kluczId);
    Q_INVOKABLE void przelaczDrzwi();
    Q_INVOKABLE void dodaj();

signals:
    void reruvuChanged();
    void changed();
    void formChanged();

private:
    [[nodiscard]] const RwZespol* record() const;
    [[nodiscard]] const RwZespol::Osoba* person(const QString& kluczId) const;

    QPointer<Reruvu> reruvu_;
    KeyedRows osobyWiersze_{KeyedRows::Whole{{QStringLiteral("kluczId")}}};
    QString klucz_;
    QString imie_;
    QString rola_ = QStringLiteral("moderator");
    QString urzadzenie_;
};

} // namespace plivok
