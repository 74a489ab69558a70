/*
 * Runs a console model against a server started in the same process, with an operator key held in
 * memory. The constructor starts the server, fills its state through SerwerStan, stores the
 * server's address and key for the console, and builds the model last. start and open spawn the
 * model's tasks and then pump the Qt event loop until things are quiet. The key is shared between
 * this object and the functions handed to the model, so holding, voiding or refusing takes effect
 * on a model that is already running.
 */
#include "tools/serwer/StandInConsole.h"

#include "base/Await.h"
#include "base/Base64Url.h"
#include "base/P256.h"
#include "base/PrivateFile.h"
#include "base/Random.h"
#include "kit/console/OperatorKey.h"
#include "kit/console/OperatorPrompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

namespace plivok {

// An operator key whose behaviour can be switched while it is in use: each signature asks the
// prompt if there is one, waits while the key is held, and then either fails for the reason set or
// signs.
class StandInConsole::Key final : public OperatorKey {
public:
    Task<P256::Signature> sign(QByteArray message, QString reason) override
    {
        // Whatever is typed opens this key, which is kept in memory.
        if (prompt && !co_await prompt->ask(OperatorPrompt::Ask::pin, std::move(reason)))
            throw KluczBlad(KluczBlad::Case::odmowa);
        // The two checks below come after the wait, so a key that is voided or told to refuse
        // while a signature is held fails that signature once it is released.
        co_await hold();
        if (voided)
            throw KluczBlad(KluczBlad::Case::uniewazniony);
        if (refusal)
            throw KluczBlad(*refusal);
        co_return key.sign(message);
    }

    /// Waits while held.
    Task<void> hold()
    {
        // There is a single place for a waiter, so no more than one signature or key creation may
        // wait at a time.
        if (held)
            co_await suspend<void>([this](Completion<void> done) { waiting_ = std::move(done); });
    }

    [[nodiscard]] QByteArray pub() const
    {
        // The returned array copies the bytes, so it stays valid after the local key is gone.
        const auto pub = key.publicKey();
        return {reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size())};
    }

    void release()
    {
        // Cleared before the waiter is woken, so that code which resumes finds the key free and
        // does not wait again.
        held = false;
        waiting_.succeed();
    }

    // Made afresh for every instance and not saved by this class.
    P256::PrivateKey key = P256::PrivateKey::generate();
    bool held = false;
    /// As after the chip was cleared: the key signs nothing and no longer loads.
    bool voided = false;
    /// Why every signature is refused, as the chip refuses a wrong PIN or holds the key back after too many.
    std::optional<KluczBlad::Case> refusal;
    OperatorPrompt* prompt = nullptr;

private:
    Completion<void> waiting_;
};

namespace {

/// A command that another administrator posted and that waits for a second key, as the server keeps it.
SerwerStan::Doc waitingCommand(int n, const std::string& relay, double now)
{
    struct Sample {
        const char* rodzaj;
        const char* opis;
        const char* powod;
        SerwerStan::Doc dane;
    };
    // A newcomer's own console key, which nobody in the team holds yet.
    const auto newcomerKey =
        Base64Url::encode(std::span<const std::uint8_t>(P256::PrivateKey::generate().publicKey())).toStdString();
    const Sample samples[] = {
        {"usun_konto",
         "Usuń konto k7Q2mX i wszystko, co na nim leży.",
         "Konto rozsyła oszustwa od tygodnia.",
         {{"urzadzenie", "Telefon Kasi"}}},
        {"zmien_limit",
         "Podnieś dzienny limit wysyłki do 40 GB.",
         "Szkoła wysyła nagrania z zajęć.",
         {{"limit", "wysylka"}, {"wartosc", 40'000'000'000}}},
        {"dodaj_osobe",
         "Dodaj Marię Kowalczyk jako moderatorkę.",
         "Nowa osoba w zespole.",
         {{"klucz", newcomerKey}, {"imie", "Maria Kowalczyk"}, {"rola", "moderator"}, {"urzadzenie", "Laptop Marii"}}},
    };
    // The samples repeat after three: n = 3 gives the first again.
    const auto& sample = samples[n % std::size(samples)];
    // Each further command is ten minutes older: n = 0 is 600 seconds old and n = 2 is 1800. As a
    // command lasts 86,400 seconds, from n = 143 on it has run out by `now`.
    const double at = now - 600 * (n + 1);
    // Sixteen bytes give 32 hex digits. The content keeps them all as its id, while the record's
    // own id takes the first eight after a prefix, such as "p1x" for n = 0, and so begins with a
    // letter as isCommandId asks.
    const auto contentId = Random::bytes(16).toHex().toStdString();
    const SerwerStan::Doc content = {
        {"v", 1},     {"id", contentId}, {"rodzaj", sample.rodzaj}, {"dane", sample.dane}, {"powod", sample.powod},
        {"czas", at}, {"serwer", relay}};
    const SerwerStan::Doc author = {{"klucz_id", "5C1E9A07D2B4F311"}, {"imie", "Kuba Zieliński"}, {"at", at}};
    // The author already stands in "podpisy", which makes one of the two that "wymaga" asks for,
    // so one more key is enough. "tresc" carries the encoded content, whose id is repeated in
    // "tresc_id".
    return {{"id", "p" + std::to_string(n + 1) + "x" + contentId.substr(0, 8)},
            {"rodzaj", sample.rodzaj},
            {"opis", sample.opis},
            {"stan", "czeka"},
            {"powod", sample.powod},
            {"tresc", Base64Url::encode(QByteArray::fromStdString(content.dump())).toStdString()},
            {"autor", author["imie"]},
            {"autor_klucz", author["klucz_id"]},
            {"podpisy", SerwerStan::Doc::array({author})},
            {"wymaga", 2},
            {"utworzone", at},
            {"wygasa", at + 86'400},
            {"zatwierdzone_ssh", false},
            {"tresc_id", contentId},
            {"dane", sample.dane}};
}

/// Adds the team of the sample answers to `operators`, whose first is this console's own owner.
void addSampleTeam(SerwerStan::Doc& operators, double now)
{
    constexpr double sampleNow = 1798538400; // when the sample answers were taken
    const auto text = PrivateFile::read(std::filesystem::path(PLIVOK_SERWER_FIXTURES) / "zespol.json");
    if (!text)
        throw std::runtime_error("stand-in console: the sample team is missing");
    // A copy, not a reference: adding to `operators` below may move its elements.
    auto owner = operators.front();
    for (auto person : SerwerStan::Doc::parse(text->toStdString())["zespol"]) {
        if (person["rola"] == "wlasciciel")
            continue; // this console's operator owns the server
        // Keeps each time as far from `now` as it was from sampleNow: one 3600 seconds before
        // sampleNow becomes now - 3600. A time that the person lacks is not added.
        for (const char* time : {"dodano", "ostatnio", "odwolano"})
            if (person.contains(time))
                person[time] = person[time].get<double>() - sampleNow + now;
        operators.push_back(person);
    }
    // The copy becomes a second entry of the same person: name and role stay, while key id and
    // device differ, so look-ups by key id tell the two apart.
    owner["klucz_id"] = "B26E0D4F9A17C385";
    owner["klucz"] = "";
    owner["urzadzenie"] = "Komputer stacjonarny";
    owner["ostatnio"] = now - 3 * 86'400;
    operators.push_back(owner);
}

} // namespace

StandInConsole::StandInConsole(Options options) : key_(std::make_shared<Key>())
{
    if (options.clock)
        modelClock_ = options.clock;
    key_->prompt = options.prompt;
    // With one thread, keychain jobs run one after another.
    keychain_.setMaxThreadCount(1);
    const std::string relay = "https://relay.plivok.invalid";
    server_ = std::make_unique<StandInSerwer>(StandInSerwer::Options{
        .stan = std::filesystem::path(folder_.path().toStdString()),
        .fixtures = options.fixtures,
        .relay = relay,
        .prawa = options.prawa,
    });
    // Started before its address is asked for below, when the console's settings are stored.
    server_->start();
    server_->faults().relayDown(options.relayDown);
    // Whole seconds, the unit of the times in the state; the same value serves the owner, the team
    // and the commands, so their ages agree.
    const double now =
        double(std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count());
    (void)server_->stan().enrolOwner(Base64Url::encode(key_->pub()).toStdString(), options.imie, "laptop", now);
    // Relies on enrolOwner having added the owner as the first operator. It enrols with the role
    // "wlasciciel", so another role has to be set afterwards.
    server_->stan().with([&](SerwerStan::Doc& state) {
        state["operatorzy"][0]["rola"] = options.rola;
        // Comes after the role is set, because addSampleTeam copies the first operator, role
        // included.
        if (options.zespol)
            addSampleTeam(state["operatorzy"], now);
        state["drzwi"] = options.drzwi;
        // Newest first: each command added is ten minutes older than the one before. With czeka at
        // 0 none is added.
        for (int n = 0; n < options.czeka; ++n)
            state["polecenia"].push_back(waitingCommand(n, relay, now));
    });
    // Without this entry the secrets hold no server, and the console starts with none stored.
    if (options.serwer)
        secrets_.write(
            ReruvuSerwer{*UrlText::parse(QString::fromStdString(server_->url())), server_->publicKey()}.toJson(),
            QStringLiteral("reruvu.serwer"));
    Reruvu::Environment environment{
        .clock = *modelClock_,
        .http = http_,
        .secrets = secrets_,
        .keychain = keychain_,
        .klucz = {[key = key_, stored = options.klucz, locked = options.kluczNieczytelny,
                   failure = options.kluczBlad](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> {
                      // The order decides which failure wins: unreadable, then the chosen error,
                      // then a voided key, and last no key at all. The options are fixed when the
                      // console is built, but `voided` is read at each load, so voidKey also works
                      // later.
                      if (locked)
                          throw KluczBlad(KluczBlad::Case::nieczytelny);
                      if (failure)
                          throw KluczBlad(*failure);
                      if (key->voided)
                          throw KluczBlad(KluczBlad::Case::niePasuje);
                      if (!stored)
                          co_return std::nullopt;
                      co_return ReruvuKlucz(key->pub(), {}, false, key);
                  },
                  [key = key_](QThreadPool&) -> Task<ReruvuKlucz> {
                      // Making a key waits on the same hold as signing, so holdSignatures(true)
                      // stops this step as well.
                      co_await key->hold();
                      co_return ReruvuKlucz(key->pub(), {}, false, key);
                  },
                  [key = key_](QThreadPool&, std::optional<QByteArray>) -> Task<ReruvuKlucz> {
                      co_await key->hold();
                      co_return ReruvuKlucz(key->pub(), {}, false, key);
                  }},
        .showWindow = [] {},
    };
    model_ = std::make_unique<Reruvu>(std::move(environment));
}

StandInConsole::~StandInConsole()
{
    // The order matters: the tasks run the model's coroutines and are cancelled before it is
    // destroyed; the keychain's jobs are then waited for, and the server stops when the console is
    // done with it.
    tasks_.cancel();
    model_.reset();
    keychain_.waitForDone();
    server_->stop();
}

void StandInConsole::start()
{
    // The outcome of settle is dropped, so this returns after the time limit even if work is still
    // going on.
    spawn(model_->start());
    settle();
}

void StandInConsole::open()
{
    spawn(model_->open());
    settle();
}

void StandInConsole::holdSignatures(bool held)
{
    // Holding affects signatures that have yet to reach the wait; letting go also wakes the one
    // that is waiting.
    if (held)
        key_->held = true;
    else
        key_->release();
}

void StandInConsole::voidKey()
{
    // Nothing here takes this back: later signatures fail with uniewazniony and loads with
    // niePasuje, unless an earlier check in the load fails first.
    key_->voided = true;
}

void StandInConsole::refuseSignatures(KluczBlad::Case why)
{
    // Stays in force for later signatures until another reason replaces it; loading the key is not
    // affected.
    key_->refusal = why;
}

void StandInConsole::spawn(Task<void> task)
{
    tasks_.spawn(std::move(task));
}

bool StandInConsole::settle()
{
    // A task that waits on a held key cannot finish, so running tasks are not counted while the
    // key is held. The model's own work and the keychain threads must be idle in both cases.
    return pumpUntil([this] {
        return (tasks_.running() == 0 || key_->held) && model_->working() == 0 && keychain_.activeThreadCount() == 0;
    });
}

bool StandInConsole::pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // Gives up after ten seconds. Each pass handles events for up to about 5 ms, so the condition
    // is checked often.
    while (!done() && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so `done` runs at least twice and must have no side effects; false means
    // that time ran out.
    return done();
}

} // namespace plivok
