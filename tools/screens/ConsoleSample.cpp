#include "tools/screens/ConsoleSample.h"

#include "app/console/ConsoleQml.h"
#include "base/Ed25519.h"
#include "tools/serwer/StandInConsole.h"

#include <QtQml/qqml.h>

namespace plivok::screens {

namespace {

ReruvuKarta sampleCard()
{
    ReruvuKarta card;
    card.rodzaj = QStringLiteral("zablokuj_nadawce");
    card.dane = Json::Value::object();
    card.dane["nadawca"] = "Vr3n8QpZ0aLk";
    card.dane["dni"] = 30;
    card.tytul = QStringLiteral("Zablokuj nadawcę");
    card.opis = QStringLiteral("Nadawca Vr3n8QpZ0aLk nie wyśle nic przez 30 dni.");
    card.powodPodpowiedz = QStringLiteral("Wysyła oszustwa przez kody.");
    card.powod = card.powodPodpowiedz;
    card.zgloszenie = QStringLiteral("z-2041");
    card.naKwit = QStringLiteral("Dziękujemy, nadawca jest zablokowany.");
    card.zdania = {QStringLiteral("Dziękujemy, nadawca jest zablokowany."), QStringLiteral("Utrzymujemy decyzję.")};
    return card;
}

ReruvuSerwer otherServer()
{
    const auto key = Ed25519::PrivateKey::generate().publicKey();
    return {*UrlText::parse(u"https://reruvu.zapas.example"),
            QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()))};
}

StandInConsole::Options optionsOf(const QVariantMap& state)
{
    const auto stan = state.value(QStringLiteral("stan")).toString();
    StandInConsole::Options options;
    if (const auto rola = state.value(QStringLiteral("rola")).toString(); !rola.isEmpty())
        options.rola = rola.toStdString();
    if (state.contains(QStringLiteral("prawa"))) {
        options.prawa = SerwerStan::Doc::object();
        const auto prawa = state.value(QStringLiteral("prawa")).toMap();
        for (auto it = prawa.begin(); it != prawa.end(); ++it)
            (*options.prawa)[it.key().toStdString()] = it.value().toString().toStdString();
    }
    if (const auto imie = state.value(QStringLiteral("imie")).toString(); !imie.isEmpty())
        options.imie = imie.toStdString();
    options.klucz = stan != u"bezKlucza";
    options.serwer = stan != u"bezSerwera";
    options.czeka = state.value(QStringLiteral("czeka")).toInt();
    options.relayDown = state.value(QStringLiteral("relayDown")).toBool();
    return options;
}

} // namespace

struct ConsoleSample::Rig {
    explicit Rig(const QVariantMap& state) : console(optionsOf(state)) {}
    StandInConsole console;
};

ConsoleSample::ConsoleSample(QObject* parent) : QObject(parent) {}

ConsoleSample::~ConsoleSample() = default;

void ConsoleSample::setState(const QVariantMap& state)
{
    state_ = state;
    rig_.reset();
    rig_ = std::make_unique<Rig>(state);
    auto& console = rig_->console;
    auto& model = console.model();
    console.start();
    const auto stan = state.value(QStringLiteral("stan"), QStringLiteral("otwarty")).toString();
    if (stan == u"otwiera") {
        console.holdSignatures(true);
        console.spawn(model.open()); // at the prompt for as long as the sample lives
    } else if (stan == u"otwarty") {
        console.open();
        if (const auto ekran = ReruvuEkrany::fromRawName(state.value(QStringLiteral("ekran")).toString()))
            model.select(*ekran);
        if (const auto okres = state.value(QStringLiteral("okres")).toString(); !okres.isEmpty())
            model.setPeriod(okres);
        // The pulse comes with the timer's third tick; the pictures want it at once.
        console.spawn(model.pulse());
        // What a moderation screen would have asked for, so that the picture shows its answer.
        if (state.contains(QStringLiteral("q")))
            console.spawn(model.lookUpAccount(state.value(QStringLiteral("q")).toString().trimmed(),
                                              state.value(QStringLiteral("powod")).toString().trimmed()));
        if (const auto lista = state.value(QStringLiteral("lista")).toString(); !lista.isEmpty()) {
            console.settle();
            console.spawn(model.ekran() == ReruvuEkran::nazwy ? model.loadNames(lista) : model.loadReports(lista));
        }
        if (const auto nazwa = state.value(QStringLiteral("nazwa")).toString(); !nazwa.isEmpty()) {
            console.settle();
            console.spawn(model.lookUpName(nazwa));
        }
    } else if (stan == u"zamkniety") {
        model.close(state.value(QStringLiteral("powod")).toString());
    }
    if (state.value(QStringLiteral("karta")).toBool())
        model.setKarta(sampleCard());
    if (state.value(QStringLiteral("propozycja")).toBool())
        model.setPropozycja(otherServer());
    console.settle();
    emit reruvuChanged();
}

Reruvu* ConsoleSample::reruvu() const
{
    return rig_ ? &rig_->console.model() : nullptr;
}

void ConsoleSample::registerType()
{
    ConsoleQml::registerTypes();
    qmlRegisterType<ConsoleSample>("Plivok.Screens", 1, 0, "ConsoleSample");
}

} // namespace plivok::screens
