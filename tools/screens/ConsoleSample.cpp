#include "tools/screens/ConsoleSample.h"

#include "app/console/ConsoleQml.h"
#include "base/Await.h"
#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "base/P256.h"
#include "base/Random.h"
#include "kit/console/OperatorKey.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "tools/serwer/StandInSerwer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <QtQml/qqml.h>

#include <algorithm>
#include <chrono>

namespace plivok::screens {

namespace {

/// The operator key in memory. While `held`, a signature never comes, as when the operator has not yet
/// answered the prompt.
class SampleKey final : public OperatorKey {
public:
    Task<P256::Signature> sign(QByteArray message, QString) override
    {
        if (held)
            co_await suspend<void>([this](Completion<void> done) { waiting_ = std::move(done); });
        co_return key.sign(message);
    }

    [[nodiscard]] QByteArray pub() const
    {
        const auto pub = key.publicKey();
        return {reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size())};
    }

    P256::PrivateKey key = P256::PrivateKey::generate();
    bool held = false;

private:
    Completion<void> waiting_;
};

/// A command that another administrator posted and that waits for a second key, as the server keeps it.
SerwerStan::Doc waitingCommand(int n, const std::string& relay, double now)
{
    struct Sample {
        const char* rodzaj;
        const char* opis;
        const char* powod;
        SerwerStan::Doc dane;
    };
    const Sample samples[] = {
        {"usun_konto",
         "Usuń konto k7Q2mX i wszystko, co na nim leży.",
         "Konto rozsyła oszustwa od tygodnia.",
         {{"konto", "k7Q2mX"}}},
        {"zmien_limit",
         "Podnieś dzienny limit wysyłki do 40 GB.",
         "Szkoła wysyła nagrania z zajęć.",
         {{"limit", "wysylka"}, {"wartosc", 40'000'000'000}}},
        {"dodaj_osobe",
         "Dodaj Marię Kowalczyk jako moderatorkę.",
         "Nowa osoba w zespole.",
         {{"imie", "Maria Kowalczyk"}, {"rola", "moderator"}}},
    };
    const auto& sample = samples[n % std::size(samples)];
    const auto contentId = Random::bytes(16).toHex().toStdString();
    const SerwerStan::Doc content = {{"v", 1},
                                     {"id", contentId},
                                     {"rodzaj", sample.rodzaj},
                                     {"dane", sample.dane},
                                     {"powod", sample.powod},
                                     {"czas", now - 600 * (n + 1)},
                                     {"serwer", relay}};
    return {
        {"id", "p" + std::to_string(n + 1) + "x" + contentId.substr(0, 8)},
        {"rodzaj", sample.rodzaj},
        {"opis", sample.opis},
        {"stan", "czeka"},
        {"powod", sample.powod},
        {"tresc", Base64Url::encode(QByteArray::fromStdString(content.dump())).toStdString()},
        {"autor", "Kuba Zieliński"},
        {"autor_klucz", "5C1E9A07D2B4F311"},
        {"podpisy", SerwerStan::Doc::array(
                        {{{"klucz_id", "5C1E9A07D2B4F311"}, {"imie", "Kuba Zieliński"}, {"at", now - 600 * (n + 1)}}})},
        {"wymaga", 2},
        {"utworzone", now - 600 * (n + 1)},
        {"wygasa", now + 86'400 - 600 * (n + 1)},
        {"zatwierdzone_ssh", false},
        {"tresc_id", contentId},
        {"dane", sample.dane}};
}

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

QByteArray anotherKey()
{
    const auto key = Ed25519::PrivateKey::generate().publicKey();
    return {reinterpret_cast<const char*>(key.data()), qsizetype(key.size())};
}

/// Runs the loop until `done` holds, for at most ten seconds.
bool pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

struct ConsoleSample::Rig {
    explicit Rig(const QVariantMap& state)
    {
        keychain.setMaxThreadCount(1);
        StandInSerwer::Options options{.stan = std::filesystem::path(folder.path().toStdString()),
                                       .fixtures = PLIVOK_SERWER_FIXTURES};
        if (const auto prawa = state.value(QStringLiteral("prawa")).toMap(); !prawa.isEmpty()) {
            options.prawa = SerwerStan::Doc::object();
            for (auto it = prawa.begin(); it != prawa.end(); ++it)
                (*options.prawa)[it.key().toStdString()] = it.value().toString().toStdString();
        }
        server = std::make_unique<StandInSerwer>(options);
        server->start();
        server->faults().relayDown(state.value(QStringLiteral("relayDown")).toBool());
        const double now =
            double(std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count());
        const auto name = state.value(QStringLiteral("imie"), QStringLiteral("Ola Wiśniewska")).toString();
        (void)server->stan().enrolOwner(Base64Url::encode(key->pub()).toStdString(), name.toStdString(), "laptop", now);
        const auto role = state.value(QStringLiteral("rola"), QStringLiteral("wlasciciel")).toString().toStdString();
        const int waiting = state.value(QStringLiteral("czeka")).toInt();
        server->stan().with([&](SerwerStan::Doc& doc) {
            doc["operatorzy"][0]["rola"] = role;
            for (int n = 0; n < waiting; ++n)
                doc["polecenia"].push_back(waitingCommand(n, "https://relay.plivok.invalid", now));
            // The last ones carry content that does not read, as a server at fault would send it.
            const int unreadable = std::min(waiting, state.value(QStringLiteral("nieczytelne")).toInt());
            auto& commands = doc["polecenia"];
            for (std::size_t n = commands.size() - std::size_t(unreadable); n < commands.size(); ++n)
                commands[n]["tresc"] = "eyJyb2R6YWoiOiJpbm55In0*";
        });
        const auto stan = state.value(QStringLiteral("stan"), QStringLiteral("otwarty")).toString();
        if (stan != u"bezSerwera") {
            const ReruvuSerwer serwer{*UrlText::parse(QString::fromStdString(server->url())), server->publicKey()};
            secrets.write(serwer.toJson(), QStringLiteral("reruvu.serwer"));
        }
        const bool keyless = stan == u"bezKlucza";
        Reruvu::Environment environment{
            .clock = clock,
            .http = http,
            .secrets = secrets,
            .keychain = keychain,
            .klucz = {[key = key, keyless]() -> Task<std::optional<ReruvuKlucz>> {
                          if (keyless)
                              co_return std::nullopt;
                          co_return ReruvuKlucz(key->pub(), {}, false, key);
                      },
                      [key = key]() -> Task<ReruvuKlucz> { co_return ReruvuKlucz(key->pub(), {}, false, key); }},
            .showWindow = [] {},
        };
        model = std::make_unique<Reruvu>(std::move(environment));
    }

    ~Rig()
    {
        tasks.cancel();
        model.reset();
        keychain.waitForDone();
        server->stop();
    }

    /// Brings the model into the state, and waits until nothing it started is still under way.
    void drive(const QVariantMap& state)
    {
        auto& scope = tasks;
        bool started = false;
        scope.spawn([](Reruvu& model, bool& started) -> Task<void> {
            co_await model.start();
            started = true;
        }(*model, started));
        pumpUntil([&] { return started; });
        const auto stan = state.value(QStringLiteral("stan"), QStringLiteral("otwarty")).toString();
        if (stan == u"otwiera") {
            key->held = true;
            scope.spawn(model->open()); // stays at the prompt for as long as the sample lives
        } else if (stan == u"otwarty") {
            bool opened = false;
            scope.spawn([](Reruvu& model, bool& opened) -> Task<void> {
                co_await model.open();
                opened = true;
            }(*model, opened));
            pumpUntil([&] { return opened; });
            if (const auto ekran = ReruvuEkrany::fromRawName(state.value(QStringLiteral("ekran")).toString()))
                model->select(*ekran);
            if (const auto okres = state.value(QStringLiteral("okres")).toString(); !okres.isEmpty())
                model->setPeriod(okres);
            // The pulse comes with the timer's third tick; the pictures want it at once.
            scope.spawn(model->pulse());
            scope.spawn(model->loadPendingCommands());
        } else if (stan == u"zamkniety") {
            model->close(state.value(QStringLiteral("powod")).toString());
        }
        if (state.value(QStringLiteral("karta")).toBool())
            model->setKarta(sampleCard());
        if (state.value(QStringLiteral("propozycja")).toBool())
            model->setPropozycja(ReruvuSerwer{*UrlText::parse(u"https://reruvu.zapas.example"), anotherKey()});
        pumpUntil([&] {
            return scope.running() == (stan == u"otwiera" ? 1 : 0) && model->working() == 0
                   && keychain.activeThreadCount() == 0;
        });
    }

    QTemporaryDir folder;
    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    std::shared_ptr<SampleKey> key = std::make_shared<SampleKey>();
    std::unique_ptr<StandInSerwer> server;
    std::unique_ptr<Reruvu> model;
    Scope tasks;
};

ConsoleSample::ConsoleSample(QObject* parent) : QObject(parent) {}

ConsoleSample::~ConsoleSample() = default;

void ConsoleSample::setState(const QVariantMap& state)
{
    state_ = state;
    rig_.reset();
    rig_ = std::make_unique<Rig>(state);
    rig_->drive(state);
    emit reruvuChanged();
}

Reruvu* ConsoleSample::reruvu() const
{
    return rig_ ? rig_->model.get() : nullptr;
}

void ConsoleSample::registerType()
{
    ConsoleQml::registerTypes();
    qmlRegisterType<ConsoleSample>("Plivok.Screens", 1, 0, "ConsoleSample");
}

} // namespace plivok::screens
