/*
 * Builds the team screen: the people and their keys, the table of rights, and the command cards
 * that change a role, revoke a key, open or close the doors, or add a person. The free functions
 * do the work from plain values, and the class methods feed them from the followed model and the
 * form's fields. Methods acting on the team first go through record or person, whose non-null
 * answer also proves that the model is there. An action ends by setting a card on the model, and
 * the team list itself is not altered here.
 */
#include "app/console/moderation/team/RwZespolStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwPerLanguage.h"
#include "app/console/look/RwRules.h"
#include "app/console/moderation/RwKarty.h"
#include "base/Strings.h"
#include "kit/console/ReruvuSigning.h"
#include "kit/console/SixWords.h"

#include <QSet>

namespace plivok {

namespace {

QString lowerRole(const QString& rola)
{
    return rwRoleName(rola).toLower();
}

// The words are joined with single blanks, in the order sixWords gives them.
QString joined(const std::array<QString, 6>& words)
{
    QStringList list;
    for (const auto& word : words)
        list << word;
    return list.join(u' ');
}

} // namespace

const std::vector<QString>& rwTeamRoles()
{
    // The order matters: roleNazwy gives the column names in it, and the four marks of each rights
    // row stand in the same order. These are keys, not shown texts, so one static list serves
    // every language.
    static const std::vector<QString> roles = {QStringLiteral("wlasciciel"), QStringLiteral("administrator"),
                                               QStringLiteral("moderator"), QStringLiteral("obserwator")};
    return roles;
}

std::optional<QByteArray> rwDecodeConsoleKey(const QString& text)
{
    QString key = text.trimmed();
    // Accepts the URL-safe alphabet as well as the standard one by mapping the first onto the
    // second.
    key.replace(u'-', u'+').replace(u'_', u'/');
    // Restores padding that was left off: 65 bytes take 87 characters without it, so one '='
    // brings them to 88. An empty text stays empty here and fails the length test below.
    while (key.size() % 4 != 0)
        key.append(u'=');
    const auto decoded = QByteArray::fromBase64Encoding(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns what is not Latin-1 into '?', which the strict decoding refuses.
    if (!decoded || decoded.decoded.size() != 65)
        return std::nullopt;
    return decoded.decoded;
}

QString rwTeamCounts(const RwZespol& zespol)
{
    // People are told apart by name and keys are counted one by one. Someone with two working keys
    // and one revoked key adds one person and two keys; two people sharing a name count as one.
    QSet<QString> people;
    qint64 keys = 0;
    for (const auto& osoba : zespol.zespol)
        if (!osoba.odwolano) {
            people.insert(osoba.imie);
            ++keys;
        }
    const qint64 persons = people.size();
    return rwCounted(persons, tx("%lld osób", persons)) + QStringLiteral(", ")
           + rwCounted(keys, tx("%lld kluczy", keys)) + u'.';
}

const std::vector<RwRightsRow>& rwRightsRows()
{
    // The labels and some marks are translated, so the table goes through rwPerLanguage instead of
    // a plain static, which would keep the language of the first call. An empty mark means the
    // role has no such right.
    return rwPerLanguage<std::vector<RwRightsRow>>([] {
        const QString yes = QStringLiteral("tak");
        return std::vector<RwRightsRow>{
            {QStringLiteral("teraz"), tx("Teraz, Ruch"), {yes, yes, yes, yes}},
            {QStringLiteral("maszyna"), tx("Maszyna"), {yes, yes, {}, yes}},
            {QStringLiteral("konta"), tx("Konta"), {yes, yes, {}, {}}},
            {QStringLiteral("nazwy"), tx("Nazwy użytkowników, Zgłoszenia"), {yes, yes, yes, {}}},
            {QStringLiteral("naduzycia"), tx("Nadużycia"), {yes, yes, yes, tx("liczby")}},
            {QStringLiteral("dziennik"), tx("Dziennik"), {yes, yes, tx("własne"), {}}},
            {QStringLiteral("zespol"), tx("Zespół"), {yes, {}, {}, {}}},
        };
    });
}

ReruvuKarta rwChangeRoleCard(const RwZespol::Osoba& osoba, const QString& rola)
{
    // The command names the key, not the person, so someone's other keys keep their roles.
    return rwCommandCard(QStringLiteral("zmien_role"),
                         Json::Value{{"klucz_id", osoba.kluczId.toStdString()}, {"rola", rola.toStdString()}},
                         osoba.imie + QStringLiteral(": ") + lowerRole(rola),
                         tx("Klucz %@ na %@ dostaje nową rolę.", reruvuKeyIdDisplay(osoba.kluczId), osoba.urzadzenie));
}

ReruvuKarta rwRevokeKeyCard(const RwZespol::Osoba& osoba)
{
    return rwCommandCard(QStringLiteral("odwolaj_klucz"), Json::Value{{"klucz_id", osoba.kluczId.toStdString()}},
                         tx("Odwołaj klucz %@", osoba.imie),
                         tx("Klucz %@ na %@ przestaje działać od razu, także w trwającej sesji.",
                            reruvuKeyIdDisplay(osoba.kluczId), osoba.urzadzenie));
}

ReruvuKarta rwDoorsCard(bool closedNow)
{
    // The card always does the opposite of the present state: closed doors get the opening
    // command, open ones the closing command.
    if (closedNow)
        return rwCommandCard(QStringLiteral("otworz_drzwi"), Json::Value::object(), tx("Otwórz drzwi"),
                             tx("Zespół znowu wchodzi."));
    return rwCommandCard(QStringLiteral("zamknij_drzwi"), Json::Value::object(), tx("Zamknij drzwi"),
                         tx("Od tej chwili wchodzą tylko klucze właściciela."));
}

std::optional<ReruvuKarta> rwAddPersonCard(const QString& klucz, const QString& imie, const QString& rola,
                                           const QString& urzadzenie)
{
    const auto bytes = rwDecodeConsoleKey(klucz);
    const QString name = rwTrimmedBlanks(imie);
    const QString device = rwTrimmedBlanks(urzadzenie);
    // A key that does not decode, or a name or device of blanks alone, gives no card; moznaDodac
    // and dodaj both rest on this one test.
    if (!bytes || name.isEmpty() || device.isEmpty())
        return std::nullopt;
    // The command carries the key as it was entered, only trimmed, while the key id and the six
    // words in the text come from the decoded bytes.
    return rwCommandCard(QStringLiteral("dodaj_osobe"),
                         Json::Value{{"klucz", klucz.trimmed().toStdString()},
                                     {"imie", name.toStdString()},
                                     {"rola", rola.toStdString()},
                                     {"urzadzenie", device.toStdString()}},
                         imie + QStringLiteral(": ") + lowerRole(rola),
                         tx("Klucz %@ na %@ wchodzi do zespołu. Sześć słów: %@.",
                            reruvuKeyIdDisplay(reruvuKeyId(*bytes)), urzadzenie, joined(sixWords(*bytes))));
}

void RwZespolStan::setReruvu(Reruvu* reruvu)
{
    // Two signals matter: the team record fills the rows, and the operator's own key decides which
    // row is marked as theirs.
    if (rwFollow(this, reruvu_, reruvu, {&Reruvu::zespolChanged, &Reruvu::kluczChanged}, &RwZespolStan::changed)) {
        emit reruvuChanged();
        emit changed();
    }
}

const RwZespol* RwZespolStan::record() const
{
    // Points into the model's own record, so it is for use within one call. Null covers both no
    // model and no team record yet.
    return reruvu_ && reruvu_->zespol() ? &*reruvu_->zespol() : nullptr;
}

const RwZespol::Osoba* RwZespolStan::person(const QString& kluczId) const
{
    // Revoked keys are found too. An unknown id gives null, and zmienRole and odwolaj then do
    // nothing.
    if (const auto* z = record())
        for (const auto& osoba : z->zespol)
            if (osoba.kluczId == kluczId)
                return &osoba;
    return nullptr;
}

QString RwZespolStan::zdanie() const
{
    const auto* z = record();
    return z ? rwTeamCounts(*z) : QString();
}

QString RwZespolStan::pod() const
{
    return drzwi() ? tx("Drzwi są zamknięte: wchodzą tylko klucze właściciela.") : QString();
}

QVariantList rwTeamRows(const RwZespol& zespol, const std::optional<QString>& ownKeyId, double now)
{
    QVariantList rows;
    for (const auto& osoba : zespol.zespol) {
        QVariantList roles;
        // The role already held is left out, so a key with one of the four roles gets three
        // choices.
        for (const auto& role : rwTeamRoles())
            if (role != osoba.rola)
                roles.append(QVariantMap{{QStringLiteral("klucz"), role}, {QStringLiteral("nazwa"), rwRoleName(role)}});
        // Revoked keys stay in the list, but show "odwołany" in place of the last use and offer no
        // roles. An absent ownKeyId equals no key id, so no row is then marked "(ty)".
        const bool revoked = osoba.odwolano.has_value();
        rows.append(QVariantMap{
            {QStringLiteral("kluczId"), osoba.kluczId},
            {QStringLiteral("imie"), ownKeyId == osoba.kluczId ? osoba.imie + tx(" (ty)") : osoba.imie},
            {QStringLiteral("rola"), lowerRole(osoba.rola)},
            {QStringLiteral("urzadzenie"), osoba.urzadzenie},
            {QStringLiteral("klucz"), reruvuKeyIdDisplay(osoba.kluczId)},
            {QStringLiteral("ostatnio"),
             revoked ? tx("odwołany")
                     : rwAgo(osoba.ostatnio ? std::optional<double>(osoba.ostatnio->seconds) : std::nullopt, now)},
            {QStringLiteral("odwolany"), revoked},
            {QStringLiteral("role"), revoked ? QVariantList() : roles},
            // The name of the row's menu button, which says whose row it is.
            {QStringLiteral("menu"), tx("Zmień rolę albo odwołaj klucz: %@", osoba.imie)},
        });
    }
    return rows;
}

QVariantList RwZespolStan::osoby() const
{
    const auto* z = record();
    if (!z)
        return {};
    std::optional<QString> own;
    // Without a key of their own loaded, the operator still sees the whole team. The model needs
    // no test here, as record has already found it.
    if (reruvu_->klucz())
        own = reruvuKeyId(reruvu_->klucz()->pub());
    return rwTeamRows(*z, own, rwNow());
}

QStringList RwZespolStan::roleNazwy() const
{
    QStringList names;
    for (const auto& role : rwTeamRoles())
        names << rwRoleName(role);
    return names;
}

QVariantList RwZespolStan::prawa() const
{
    QVariantList rows;
    for (const auto& row : rwRightsRows()) {
        QStringList marks;
        // Empty marks are kept as empty strings, or the later marks would slide under the wrong
        // role.
        for (const auto& mark : row.marks)
            marks << mark;
        rows.append(QVariantMap{{QStringLiteral("etykieta"), row.label}, {QStringLiteral("znaki"), marks}});
    }
    return rows;
}

QStringList RwZespolStan::szescSlow() const
{
    const auto bytes = rwDecodeConsoleKey(klucz_);
    // A half-entered key shows no words; once it decodes, they are the same six that the card from
    // dodaj will quote.
    if (!bytes)
        return {};
    QStringList words;
    for (const auto& word : sixWords(*bytes))
        words << word;
    return words;
}

bool RwZespolStan::kluczZly() const
{
    // An empty field is not reported as a wrong key, though moznaDodac still refuses it.
    return !klucz_.isEmpty() && !rwDecodeConsoleKey(klucz_);
}

bool RwZespolStan::moznaDodac() const
{
    // Builds the whole card and drops it, so the button is enabled exactly when the form would
    // give dodaj a card.
    return rwAddPersonCard(klucz_, imie_, rola_, urzadzenie_).has_value();
}

QVariantList RwZespolStan::noweRole() const
{
    QVariantList roles;
    for (const auto& role : rwTeamRoles())
        if (role != u"wlasciciel")
            roles.append(QVariantMap{{QStringLiteral("klucz"), role}, {QStringLiteral("nazwa"), rwRoleName(role)}});
    return roles;
}

void RwZespolStan::zmienRole(const QString& kluczId, const QString& rola)
{
    // The card copies what it needs from the person before setKarta touches the model that owns
    // them.
    if (const auto* osoba = person(kluczId))
        reruvu_->setKarta(rwChangeRoleCard(*osoba, rola));
}

void RwZespolStan::odwolaj(const QString& kluczId)
{
    if (const auto* osoba = person(kluczId))
        reruvu_->setKarta(rwRevokeKeyCard(*osoba));
}

void RwZespolStan::przelaczDrzwi()
{
    // The doors' state is read at the press, so the card follows the latest record.
    if (record())
        reruvu_->setKarta(rwDoorsCard(drzwi()));
}

void RwZespolStan::dodaj()
{
    // The card is made from the form alone and proves nothing about the model, so the model is
    // tested separately here.
    if (!reruvu_)
        return;
    if (auto karta = rwAddPersonCard(klucz_, imie_, rola_, urzadzenie_))
        reruvu_->setKarta(std::move(*karta));
}

} // namespace plivok
