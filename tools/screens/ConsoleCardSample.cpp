/*
 * Turns a map from QML into a command card and puts it into the console model. Both setters end in
 * apply(), which waits until it has a model and a non-empty map, so the two properties may be set
 * in either order.
 */
#include "tools/screens/ConsoleCardSample.h"

#include "kit/console/RwJson.h"

#include <QFile>

#include <QtQml/qqml.h>

namespace plivok::screens {

void ConsoleCardSample::setReruvu(Reruvu* reruvu)
{
    reruvu_ = reruvu;
    apply();
}

void ConsoleCardSample::setKarta(const QVariantMap& karta)
{
    karta_ = karta;
    apply();
}

void ConsoleCardSample::apply()
{
    // An emptied map therefore leaves the previous card in the model. The QPointer reads as null
    // once the model is destroyed.
    if (!reruvu_ || karta_.isEmpty())
        return;
    ReruvuKarta card;
    card.rodzaj = karta_.value(QStringLiteral("rodzaj")).toString();
    card.tytul = karta_.value(QStringLiteral("tytul")).toString();
    card.opis = karta_.value(QStringLiteral("opis")).toString();
    card.powod = karta_.value(QStringLiteral("powod")).toString();
    card.powodPodpowiedz = card.powod;
    card.dwaKlucze = isTwoKeyKind(card.rodzaj);
    // Keeps a missing receipt apart from an empty one.
    if (karta_.contains(QStringLiteral("naKwit")))
        card.naKwit = karta_.value(QStringLiteral("naKwit")).toString();
    for (const auto& zdanie : karta_.value(QStringLiteral("zdania")).toStringList())
        card.zdania.push_back(zdanie);
    // "czeka" reads polecenie-czeka.json; if the file does not open, the card is shown without a
    // result.
    if (const auto wynik = karta_.value(QStringLiteral("wynik")).toString(); !wynik.isEmpty()) {
        // The server's own sample answer for a command in that state.
        QFile file(QStringLiteral(PLIVOK_SERWER_FIXTURES "/polecenie-") + wynik + QStringLiteral(".json"));
        if (file.open(QIODevice::ReadOnly))
            card.wynik = Json::fromValue<RwPolecenie>(Json::parse(file.readAll(), rwJsonOptions()), rwJsonOptions());
    }
    reruvu_->setKarta(std::move(card));
}

void ConsoleCardSample::registerType()
{
    qmlRegisterType<ConsoleCardSample>("Plivok.Screens", 1, 0, "ConsoleCardSample");
}

} // namespace plivok::screens
