/*
 * Maps the console's screens to and from raw names, icons and titles, names the session and
 * audit-chain states, and holds two rules for moderation commands. Raw names and icons share one
 * constant table, read by position one way and searched by text the other. Titles go through tx(),
 * so a switch holds them instead. Nothing here keeps mutable state, so calls may come in any
 * order.
 */
#include "kit/console/ReruvuTypes.h"

#include "base/Strings.h"
#include "base/Text.h"

namespace plivok {

namespace {

struct EkranRow {
    ReruvuEkran ekran;
    QStringView raw;
    QStringView icon;
};

// Rows stand in the order of the enumerators, since rowOf() takes a screen's value as its index:
// nazwy has the value 4 and finds rows[4]. A screen added or moved in the enum needs the same
// change here.
constexpr EkranRow rows[] = {
    {ReruvuEkran::teraz, u"teraz", u"dot.radiowaves.left.and.right"},
    {ReruvuEkran::ruch, u"ruch", u"chart.xyaxis.line"},
    {ReruvuEkran::maszyna, u"maszyna", u"cpu"},
    {ReruvuEkran::konta, u"konta", u"person.crop.rectangle"},
    {ReruvuEkran::nazwy, u"nazwy", u"at"},
    {ReruvuEkran::zgloszenia, u"zgloszenia", u"flag"},
    {ReruvuEkran::naduzycia, u"naduzycia", u"hand.raised"},
    {ReruvuEkran::dziennik, u"dziennik", u"book.closed"},
    {ReruvuEkran::zespol, u"zespol", u"person.2"},
};

const EkranRow& rowOf(ReruvuEkran ekran)
{
    return rows[std::size_t(ekran)];
}

} // namespace

QString ReruvuEkrany::rawName(ReruvuEkran ekran)
{
    return rowOf(ekran).raw.toString();
}

std::optional<ReruvuEkran> ReruvuEkrany::fromRawName(QStringView name)
{
    for (const auto& row : rows)
        if (row.raw == name)
            return row.ekran;
    return std::nullopt;
}

QString ReruvuEkrany::icon(ReruvuEkran ekran)
{
    return rowOf(ekran).icon.toString();
}

QString ReruvuEkrany::title(ReruvuEkran ekran)
{
    switch (ekran) {
    case ReruvuEkran::teraz:
        return tx("Teraz");
    case ReruvuEkran::ruch:
        return tx("Ruch");
    case ReruvuEkran::maszyna:
        return tx("Maszyna");
    case ReruvuEkran::konta:
        return tx("Konta");
    case ReruvuEkran::nazwy:
        return tx("Nazwy użytkowników");
    case ReruvuEkran::zgloszenia:
        return tx("Zgłoszenia");
    case ReruvuEkran::naduzycia:
        return tx("Nadużycia");
    case ReruvuEkran::dziennik:
        return tx("Dziennik");
    case ReruvuEkran::zespol:
        return tx("Zespół");
    }
    return {};
}

QString ReruvuStan::name() const
{
    switch (kind) {
    case Kind::zamkniety:
        return QStringLiteral("zamkniety");
    case Kind::bezKlucza:
        return QStringLiteral("bezKlucza");
    case Kind::bezSerwera:
        return QStringLiteral("bezSerwera");
    case Kind::otwiera:
        return QStringLiteral("otwiera");
    case Kind::otwarty:
        return QStringLiteral("otwarty");
    case Kind::kluczNieczytelny:
        return QStringLiteral("kluczNieczytelny");
    }
    return {};
}

QString ReruvuLancuch::name() const
{
    switch (kind) {
    case Kind::niesprawdzony:
        return QStringLiteral("niesprawdzony");
    case Kind::caly:
        return QStringLiteral("caly");
    case Kind::zly:
        return QStringLiteral("zly");
    }
    return {};
}

bool isTwoKeyKind(QStringView rodzaj)
{
    // The match is exact and case-sensitive: "Usun_konto" gives false.
    for (const QStringView kind : {u"usun_konto", u"usun_dowod", u"zmien_limit", u"dodaj_osobe", u"zmien_role"})
        if (kind == rodzaj)
            return true;
    return false;
}

std::optional<QString> rwReceiptText(const QString& naKwit)
{
    auto text = Text::trimmed(naKwit);
    // Trimming comes first, so outer spaces use up none of the limit and a text of spaces alone is
    // refused as empty. Exactly 200 graphemes pass, 201 do not; a long text is refused whole, not
    // cut.
    if (text.isEmpty() || Text::graphemeCount(text) > 200)
        return std::nullopt;
    return text;
}

} // namespace plivok
