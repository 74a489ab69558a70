#include "app/console/moderation/RwKarty.h"

namespace plivok {

ReruvuKarta rwCommandCard(QString rodzaj, Json::Value dane, QString tytul, QString opis)
{
    ReruvuKarta karta;
    karta.dwaKlucze = isTwoKeyKind(rodzaj);
    karta.rodzaj = std::move(rodzaj);
    karta.dane = std::move(dane);
    karta.tytul = std::move(tytul);
    karta.opis = std::move(opis);
    return karta;
}

QVariantMap rwPaczkaMap(const RwPaczka& paczka)
{
    QVariantMap map{{QStringLiteral("waga"), paczka.waga},
                    {QStringLiteral("rzeczy"), qlonglong(paczka.rzeczy)},
                    {QStringLiteral("droga"), paczka.droga},
                    {QStringLiteral("wiek"), paczka.wiek}};
    if (paczka.wgrane)
        map.insert(QStringLiteral("wgrane"), *paczka.wgrane);
    if (paczka.stan)
        map.insert(QStringLiteral("stan"), *paczka.stan);
    if (paczka.magazyn)
        map.insert(QStringLiteral("magazyn"), *paczka.magazyn);
    return map;
}

} // namespace plivok
