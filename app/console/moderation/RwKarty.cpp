/*
 * Builds the card that the moderation screens fill in further and hand to the console.
 */
#include "app/console/moderation/RwKarty.h"

namespace plivok {

ReruvuKarta rwCommandCard(QString rodzaj, Json::Value dane, QString tytul, QString opis)
{
    ReruvuKarta karta;
    // Must come before the move below, which leaves `rodzaj` without a dependable value.
    karta.dwaKlucze = isTwoKeyKind(rodzaj);
    karta.rodzaj = std::move(rodzaj);
    karta.dane = std::move(dane);
    karta.tytul = std::move(tytul);
    karta.opis = std::move(opis);
    return karta;
}

} // namespace plivok
