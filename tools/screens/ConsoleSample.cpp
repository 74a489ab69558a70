#include "tools/screens/ConsoleSample.h"

#include "app/console/window/ConsoleQml.h"
#include "base/Ed25519.h"
#include "base/Strings.h"
#include "tools/screens/ConsoleSeeds.h"
#include "tools/serwer/StandInConsole.h"

#include <QtQml/qqml.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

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

/// Puts `count` earlier entries into the server's audit log ahead of those it holds, oldest first, over
/// the last few days: the operators' look-ups, changes and sign-ins and the server's own events, a few of
/// them long. The whole chain is linked and signed again, as the server would have written it.
void logSample(SerwerStan& stan, int count)
{
    struct Event {
        const char* kto;
        const char* imie;
        const char* rodzaj;
        const char* tekst;
    };
    const Event events[] = {
        {"C4E81B07A9D2F356", "Paweł Kamiński", "zajrzenie", "Zajrzano do konta 3b7f0e1c9d24: zgłoszenie Z-24817."},
        {"1D9B5E3F7A04C862", "Katarzyna Lewandowska", "zmiana",
         "Zamknięto zgłoszenie Z-24790: spam, nadawca zablokowany na 7 dni; zgłaszający dostali odpowiedź, a kopia "
         "dowodu zostaje na serwerze do końca odwołania."},
        {"7F3A9C21B04E5D68", "Agnieszka Wróbel", "zmiana", "Zmieniono próg account_daily_limit z 300 na 500."},
        {"serwer", "serwer", "serwer", "Kopia zapasowa gotowa: 2,4 GB w 3 min 12 s."},
        {"7F3A9C21B04E5D68", "Agnieszka Wróbel", "wejscie", "Wejście z klucza 7F3A 9C21 (Laptop Agnieszki)."},
        {"1D9B5E3F7A04C862", "Katarzyna Lewandowska", "zmiana", "Zdjęto blokadę adresu 203.0.113.189."},
        {"serwer", "serwer", "serwer", "Odnowiono certyfikat HTTPS."},
        {"C4E81B07A9D2F356", "Paweł Kamiński", "zmiana", "Usunięto nazwę @kasia.nowak.oficjalna."},
        {"C4E81B07A9D2F356", "Paweł Kamiński", "wejscie", "Wejście z klucza C4E8 1B07."},
        {"1D9B5E3F7A04C862", "Katarzyna Lewandowska", "zajrzenie",
         "Zajrzano do konta 5d6462efd011: pytanie do pomocy o paczkę, która od tygodnia czeka na odebranie i nie "
         "daje się pobrać z żadnego urządzenia."},
        {"serwer", "serwer", "serwer", "Uruchomiono serwer 2.14.3."},
    };
    if (count <= 0)
        return;
    stan.with([&](SerwerStan::Doc& state) {
        const auto held = std::exchange(state["dziennik"], SerwerStan::Doc::array());
        const double now =
            held.empty() ? 0 : SerwerStan::Doc::parse(held.front()["tresc"].get<std::string>())["at"].get<double>();
        for (int i = count - 1; i >= 0; --i) {
            const auto& event = events[i % std::size(events)];
            SerwerStan::log(state, stan.key(), now - 600 - 300.0 * i * i, event.kto, event.imie, event.rodzaj,
                            event.tekst);
        }
        for (const auto& entry : held) {
            const auto content = SerwerStan::Doc::parse(entry["tresc"].get<std::string>());
            SerwerStan::log(state, stan.key(), content["at"].get<double>(), content["kto"].get<std::string>(),
                            content["imie"].get<std::string>(), content["rodzaj"].get<std::string>(),
                            content["tekst"].get<std::string>());
        }
    });
}

/// The last `count` commands waiting on the server carry content that does not read, as a server at fault
/// would send it.
void garbleLast(SerwerStan& stan, int count)
{
    if (count <= 0)
        return;
    stan.with([&](SerwerStan::Doc& state) {
        auto& commands = state["polecenia"];
        const auto from = commands.size() - std::min(commands.size(), std::size_t(count));
        for (auto n = from; n < commands.size(); ++n)
            commands[n]["tresc"] = "eyJyb2R6YWoiOiJpbm55In0*";
    });
}

/// The refusal of the operator key's secret that a state names: "zlySekret" or "zablokowany".
std::optional<KluczBlad::Case> secretRefusal(const QString& stan)
{
    for (const auto refusal : {KluczBlad::Case::zlySekret, KluczBlad::Case::zablokowany})
        if (stan == QLatin1String(KluczBlad::name(refusal)))
            return refusal;
    return std::nullopt;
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
    options.kluczNieczytelny = stan == u"kluczNieczytelny";
    for (const auto failure :
         {KluczBlad::Case::brakSecureEnclave, KluczBlad::Case::uszkodzony, KluczBlad::Case::niePasuje})
        if (state.value(QStringLiteral("kluczBlad")).toString() == QLatin1String(KluczBlad::name(failure))) {
            options.kluczNieczytelny = false;
            options.kluczBlad = failure;
        }
    options.czeka = state.value(QStringLiteral("czeka")).toInt();
    options.relayDown = state.value(QStringLiteral("relayDown")).toBool();
    options.zespol = state.value(QStringLiteral("zespol")).toBool();
    options.drzwi = state.value(QStringLiteral("drzwi")).toBool();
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
    seedRecords(console.server(), state);
    logSample(console.server().stan(), state.value(QStringLiteral("dziennik")).toInt());
    garbleLast(console.server().stan(), state.value(QStringLiteral("nieczytelne")).toInt());
    if (const auto probka = state.value(QStringLiteral("probka")).toString(); !probka.isEmpty())
        console.server().useSample(state.value(QStringLiteral("ekran")).toString().toStdString(), probka.toStdString());
    console.start();
    const auto stan = state.value(QStringLiteral("stan"), QStringLiteral("otwarty")).toString();
    if (stan == u"otwiera") {
        console.holdSignatures(true);
        console.spawn(model.open()); // at the prompt for as long as the sample lives
    } else if (stan == u"otwarty") {
        const auto lancuch = state.value(QStringLiteral("lancuch")).toString();
        if (lancuch == u"przepisany") // changed and signed anew, as someone holding the server's key would
            console.server().faults().rewriteEntry(3);
        console.open();
        if (lancuch == u"krotszy") {
            // The newest entries that this computer checked are gone from the server when it checks again.
            console.server().faults().shortenLog(2);
            console.spawn(model.checkChain());
        }
        if (lancuch == u"wolny") // the next check is slow to answer
            console.server().faults().slow(std::chrono::milliseconds{1500}, "/v1/dziennik/lancuch", 1);
        if (const auto filtr = state.value(QStringLiteral("filtr")).toString(); !filtr.isEmpty())
            model.setDziennikFiltr(filtr);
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
        // The reason is the program's own text, so it is shown in the picture's language.
        model.close(Strings::lookup(state.value(QStringLiteral("powod")).toString(), {}));
    } else if (stan == u"uniewazniony") {
        // The chip was cleared since the key loaded: the login finds the key voided.
        console.voidKey();
        console.open();
    } else if (const auto refused = secretRefusal(stan)) {
        // The chip refuses the PIN that the login gives: the closed face says why and offers a new key.
        console.refuseSignatures(*refused);
        console.open();
    }
    if (state.value(QStringLiteral("robi")).toBool()) {
        console.holdSignatures(true); // the key is being made for as long as the sample lives
        console.spawn(stan == u"bezKlucza" ? model.makeKey() : model.replaceKey());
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
