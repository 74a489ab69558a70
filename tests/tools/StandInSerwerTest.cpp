/*
 * Runs a StandInSerwer inside the test process and talks to it with the console's own
 * ReruvuKlient, so that requests, signatures, roles and the audit log are checked from both ends.
 * The fixture starts the server and enrols an owner before the test body; a test then logs in,
 * posts signed commands and reads typed records back. Refusals come as ReruvuBlad and are reduced
 * to a Case for comparison. The state lies in a folder that outlasts a restart of the server and
 * is shared with the separate program run by terminal. One manual clock drives signing, the server
 * and that program.
 */
#include "tools/serwer/StandInSerwer.h"
#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "kit/console/OperatorPrompt.h"
#include "kit/console/ReruvuKlient.h"
#include "kit/console/ReruvuKlucz.h"
#include "kit/console/RwDziennik.h"
#include "kit/console/RwKonto.h"
#include "kit/console/RwMaszyna.h"
#include "kit/console/RwNaduzycia.h"
#include "kit/console/RwNazwa.h"
#include "kit/console/RwNazwy.h"
#include "kit/console/RwPolecenia.h"
#include "kit/console/RwPolecenie.h"
#include "kit/console/RwPuls.h"
#include "kit/console/RwRuch.h"
#include "kit/console/RwTeraz.h"
#include "kit/console/RwZespol.h"
#include "kit/console/RwZgloszenia.h"
#include "kit/console/ServerLink.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "tools/relay/ThrowawayAuthority.h"

#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace plivok;
using Case = ReruvuBlad::Case;
using Doc = nlohmann::json;

namespace {

// The server is started on this same folder, so an expected value read through sample comes from
// the files the server answers from.
const std::filesystem::path samples = PLIVOK_SERWER_FIXTURES;
// Given to the server as its relay and spelt out again, with escaped slashes, in contentOf; the
// two must be changed together.
constexpr auto relay = "https://relay.test";

Doc sample(const char* name)
{
    // The stream is not checked: a name that does not exist leaves it empty, and parse then
    // throws, which fails the test that asked.
    std::ifstream in(samples / name);
    return Doc::parse(in);
}

// The operator's secret, given at every prompt.
class Passphrase final : public OperatorPrompt {
public:
    Task<std::optional<SecretBytes>> ask(Ask, QString) override
    {
        ++asked;
        // The answer is the same whatever is asked and is never nullopt, so an operator who
        // dismisses the prompt is not covered by these tests.
        co_return SecretBytes(QByteArrayView("hasło operatora do testów"));
    }
    int asked = 0;
};

// An operator with a key kept in software, as on a computer without a TPM.
struct Operator {
    MemorySecretStore store;
    Passphrase prompt;
    // The initialiser uses store and prompt, and members are initialised in the order of
    // declaration, so both must stay above this one.
    ReruvuKlucz klucz = test::run(ReruvuKlucz::create({store, prompt, std::nullopt}));

    // The whole public key as text, which enrolment and dodaj_osobe take. The id below is derived
    // from the same key and is what records name, as in kluczId.
    [[nodiscard]] std::string keyText() const { return Base64Url::encode(klucz.pub()).toStdString(); }
    [[nodiscard]] QString id() const { return reruvuKeyId(klucz.pub()); }
};

// Runs a call that has to be refused and returns the reason. Only ReruvuBlad is caught; another
// exception passes through to gtest and fails the test.
Case failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ReruvuBlad& error) {
        return error.which();
    }
    ADD_FAILURE() << "no ReruvuBlad";
    // The failure is recorded by now, so even a test that expected przerwane cannot pass by way of
    // this value.
    return Case::przerwane;
}

// The first entry of a page that does not hold, checked apart from the server's code: each entry names the
// hash before it, hashes to its own, and carries the server's signature over that hash.
std::optional<std::int64_t> brokenEntry(const std::vector<RwDziennik::Wpis>& entries, const QByteArray& serverKey,
                                        QString previous = QString(64, QLatin1Char('0')))
{
    // Entry 1 names 64 zeros as the hash before it. A caller who starts further on passes the hash
    // of the entry before its first, such as that of entry 2 for a page from 3. An empty list
    // holds, so callers check separately that entries came.
    for (const auto& entry : entries) {
        // The hash takes in the previous one, so the same text at another place in the chain
        // hashes differently. The text is used as it was received: parsing it and writing it again
        // could change its spacing or key order, and with them the hash.
        const auto hash =
            QCryptographicHash::hash("reruvu v1 dziennik\n" + previous.toUtf8() + "\n" + entry.tresc.toUtf8(),
                                     QCryptographicHash::Sha256)
                .toHex();
        // Text that does not decode gives nothing, which the condition below must test before it
        // reads the signature's bytes.
        const auto signature = Base64Url::decodeLenient(entry.podpisSerwera);
        if (entry.poprzedni != previous || hash != entry.skrot.toLatin1() || !signature
            || !Ed25519::verify(serverKey, "reruvu v1 wpis\n" + entry.skrot.toLatin1(), *signature))
            return entry.n;
        // Moved on only after the entry held, so the number returned is that of the first entry at
        // fault.
        previous = entry.skrot;
    }
    return std::nullopt;
}

// gtest builds a new fixture for each test, so a moved clock, a switched fault or an added
// operator does not reach the next one. Members are destroyed in reverse order, which ends the
// server before the clock that it points to.
class Serwer : public testing::Test {
protected:
    std::filesystem::path folder = test::freshFolder("serwer");
    // One clock for the server and for the time that requests are signed with.
    ManualClock clock{WallTime(std::chrono::seconds(1'798'538'400))};
    // The HTTP client gets the real clock, so a step of the manual one by hours leaves it alone.
    SystemClock system;
    // Held by pointer because the HTTPS test replaces it; that has to happen before a client is
    // made from it.
    std::unique_ptr<CurlHttpClient> http = std::make_unique<CurlHttpClient>(system);
    Operator owner;
    std::unique_ptr<StandInSerwer> serwer;

    void SetUp() override { start(); }

    // Also called by tests to restart the server with other options. The state folder stays the
    // same, so stored operators and log entries remain, but the address may differ, so clients are
    // made after the last start. The page is the largest number of chain entries in one answer.
    void start(std::filesystem::path certificate = {}, std::filesystem::path key = {}, std::int64_t page = 50)
    {
        StandInSerwer::Options options;
        options.stan = folder / "stan";
        options.fixtures = samples;
        options.certificate = std::move(certificate);
        options.key = std::move(key);
        options.relay = relay;
        options.page = page;
        options.clock = &clock;
        // Destroys the old server before the new one is built. With the assignment alone both
        // would exist for a moment on the same state folder.
        serwer.reset();
        serwer = std::make_unique<StandInSerwer>(options);
        serwer->start();
        // Refused, and so unchanged, when a restart finds the owner in the state already.
        (void)serwer->stan().enrolOwner(owner.keyText(), "Agnieszka", "Laptop Agnieszki", 1'798'538'000);
    }

    [[nodiscard]] ReruvuSerwer server() const
    {
        // Put together anew on each call, since a restart can change the address. The public key
        // goes along because the client checks the signature on answers with it. The url has to
        // parse, as the result is read without a test.
        return {*UrlText::parse(QString::fromStdString(serwer->url())), serwer->publicKey()};
    }

    // A refused login throws out of here, which tests catch with failure to learn the reason. Each
    // login opens a session of its own and adds an entry to the audit log, which matters where
    // entries are counted.
    std::unique_ptr<ReruvuKlient> loggedIn(const Operator& who)
    {
        auto client = std::make_unique<ReruvuKlient>(server(), *http, clock);
        test::run(client->login(who.klucz));
        return client;
    }

    // A command as the console signs it: compact JSON with sorted keys, signed by the operator key.
    RwPolecenie command(ReruvuKlient& client, const Operator& who, const std::string& kind, const Doc& dane,
                        const std::string& powod = "zgłoszenie #130")
    {
        // The content is built once, and the bytes that are signed are the bytes sent in tresc.
        // The client and the signer are separate parameters, so a test can sign with a key that is
        // not the one the session belongs to. The first line of the signed text tells a command
        // from the other signed texts, such as a log entry.
        const auto content = contentOf(kind, dane, powod);
        const auto signature = test::run(who.klucz.sign("reruvu v1 polecenie\n" + content, "podpisać polecenie: "));
        return test::run(client.post<RwPolecenie>(
            "/v1/polecenia", {{"tresc", Base64Url::encode(content).toStdString()},
                              {"podpis", Base64Url::encode(std::span<const std::uint8_t>(signature)).toStdString()}}));
    }

    // The kind and the reason are inserted without JSON escaping, so they must hold no quote or
    // backslash. The data goes through dump, which escapes strings and writes object keys sorted.
    QByteArray contentOf(const std::string& kind, const Doc& dane, const std::string& powod)
    {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
        // Ids count up in hexadecimal, padded to 32 digits: the first is 31 zeros and a 1. Each
        // call gives a new one, so a test that wants to repeat a command must keep the content and
        // post it again.
        const auto id = QByteArray::number(qulonglong(++made_), 16).rightJustified(32, '0');
        // Written out by hand in the members' order, with "/" escaped as the console's serialiser writes it.
        return QByteArray::fromStdString(R"({"czas":)" + std::to_string(seconds) + R"(,"dane":)" + dane.dump()
                                         + R"(,"id":")" + id.toStdString() + R"(","powod":")" + powod
                                         + R"(","rodzaj":")" + kind + R"(","serwer":"https:\/\/relay.test","v":1})");
    }

    RwPolecenie cosign(ReruvuKlient& client, const Operator& who, const RwPolecenie& waiting)
    {
        // The second signature covers the same bytes as the first, taken from the command as the
        // server gave it back. Only the signature is posted, as the path names the command.
        const auto content = *Base64Url::decodeLenient(waiting.tresc);
        const auto signature =
            test::run(who.klucz.sign("reruvu v1 polecenie\n" + content, "podpisać drugim kluczem: "));
        return test::run(client.post<RwPolecenie>(
            "/v1/polecenia/" + waiting.id + "/podpis",
            {{"podpis", Base64Url::encode(std::span<const std::uint8_t>(signature)).toStdString()}}));
    }

    // Someone added to the team by the owner alone, who has no one to wait for.
    void add(ReruvuKlient& ownerClient, const Operator& who, const std::string& name, const std::string& role)
    {
        // Done at once only while no one else could give the second key: with two owners the same
        // command answers czeka, as the terminal test shows.
        const auto added =
            command(ownerClient, owner, "dodaj_osobe",
                    {{"imie", name}, {"klucz", who.keyText()}, {"rola", role}, {"urzadzenie", "Laptop"}});
        // An ASSERT needs a function that returns void and leaves only this one, so after a
        // failure the calling test still runs on.
        ASSERT_EQ(added.stan, "wykonane");
    }

    std::vector<RwDziennik::Wpis> chain(ReruvuKlient& client, std::int64_t from = 1)
    {
        // One page, not necessarily the whole chain: with pages of 2, a call from 3 returns
        // entries 3 and 4.
        return test::run(client.get<RwDziennik>("/v1/dziennik/lancuch", {{"od", QString::number(from)}})).wpisy;
    }

    // The program itself, as the server's terminal runs it, on the server's time.
    std::pair<int, QString> terminal(const QString& line)
    {
        // The name is checked, cut off and put back behind the folder from PLIVOK_BIN, with the
        // time between: "plivok-serwer reruvu zatwierdz X" runs as "plivok-serwer --now 1798538400
        // reruvu zatwierdz X".
        const QString program = "plivok-serwer ";
        EXPECT_TRUE(line.startsWith(program)) << line.toStdString();
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        // Points the child process at the state of the running server, so what it changes is seen
        // by the next request without a restart.
        environment.insert("PLIVOK_SERWER_STAN", QString::fromStdString((folder / "stan").string()));
        process.setProcessEnvironment(environment);
        // A shell takes the line apart, so the quoting in it is tested as well; passing ready
        // arguments to QProcess would skip that.
        process.start("/bin/sh", {"-c", qEnvironmentVariable("PLIVOK_BIN") + "/" + program + "--now "
                                            + QString::number(now) + " " + line.mid(program.size())});
        // The exit code and the output mean something only once the process has ended. The wait is
        // in milliseconds and gives up after 20 seconds.
        process.waitForFinished(20'000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    }

private:
    // Never set back within a test, so command ids stay distinct across clients and restarts.
    int made_ = 0;
};

TEST_F(Serwer, TheOwnerLogsInOverHttpsAndEveryReadIsASignedRecord)
{
    const auto authority = ThrowawayAuthority::make(folder / "ca");
    ::setenv("SSL_CERT_FILE", authority.authority.c_str(), 1);
    http = std::make_unique<CurlHttpClient>(system); // it reads the trusted authority when it is made
    // SetUp has already started a server without a certificate; this one takes its place at a new
    // address, so server() is called only afterwards.
    start(authority.certificate, authority.key);
    ASSERT_TRUE(serwer->url().starts_with("https://127.0.0.1:"));
    EXPECT_EQ(ServerLink::parse(QString::fromStdString(serwer->link())), server()) << "the link it prints proposes it";

    ReruvuKlient client(server(), *http, clock);
    // Not done through loggedIn, because the record that login returns is what the checks below
    // read.
    const auto wejscie = test::run(client.login(owner.klucz));
    ::unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(wejscie.ja.kluczId, owner.id());
    EXPECT_EQ(wejscie.ja.imie, "Agnieszka");
    EXPECT_EQ(wejscie.ja.rola, "wlasciciel");
    EXPECT_EQ(wejscie.serwer, relay);
    EXPECT_GT(wejscie.bezRuchu, 0);
    EXPECT_EQ(wejscie.prawa.size(), 9u);
    EXPECT_EQ(wejscie.prawa.at("zespol"), "tak");

    const auto puls = test::run(client.get<std::optional<RwPuls>>("/v1/puls"));
    ASSERT_TRUE(puls);
    EXPECT_EQ(puls->p95, sample("puls.json")["p95"].get<double>());
    EXPECT_TRUE(puls->relay);
    // The period is the tail of the sample's name: 24h leads to teraz-24h.json, whose series must
    // be as long as the one received.
    for (const char* period : {"1h", "24h", "7d", "30d", "12m"}) {
        const auto name = std::string("-") + period + ".json";
        const auto teraz = test::run(client.get<std::optional<RwTeraz>>("/v1/teraz", {{"okres", period}}));
        ASSERT_TRUE(teraz) << period;
        EXPECT_EQ(teraz->puls.zapytania.teraz.size(),
                  sample(("teraz" + name).c_str())["puls"]["zapytania"]["teraz"].size());
        EXPECT_TRUE(test::run(client.get<std::optional<RwRuch>>("/v1/ruch", {{"okres", period}}))) << period;
        EXPECT_TRUE(test::run(client.get<std::optional<RwMaszyna>>("/v1/maszyna", {{"okres", period}}))) << period;
    }
    EXPECT_FALSE(test::run(client.get<std::optional<RwTeraz>>("/v1/teraz", {{"okres", "2h"}})))
        << "a period without a sample is no record";
    for (const char* list : {"podobne", "nowe", "zgloszone", "zastrzezone"})
        EXPECT_EQ(test::run(client.get<RwNazwy>("/v1/nazwy", {{"lista", list}})).lista, list);
    for (const char* state : {"otwarte", "zamkniete"})
        EXPECT_TRUE(test::run(client.get<std::optional<RwZgloszenia>>("/v1/zgloszenia", {{"stan", state}})));
    EXPECT_TRUE(test::run(client.get<std::optional<RwNaduzycia>>("/v1/naduzycia")));

    const auto zespol = test::run(client.get<std::optional<RwZespol>>("/v1/zespol"));
    ASSERT_TRUE(zespol);
    ASSERT_EQ(zespol->zespol.size(), 1u);
    EXPECT_EQ(zespol->zespol[0].urzadzenie, "Laptop Agnieszki");
    EXPECT_FALSE(zespol->drzwi);
    // A record with an empty list is not the same as no record, so its presence is checked before
    // its content.
    const auto polecenia = test::run(client.get<std::optional<RwPolecenia>>("/v1/polecenia"));
    ASSERT_TRUE(polecenia);
    EXPECT_TRUE(polecenia->polecenia.empty());
}

TEST_F(Serwer, LookUpsFindTheirSampleOrNothing)
{
    auto client = loggedIn(owner);
    // Each query stands beside the sample whose konto the answer must carry.
    const std::pair<const char*, const char*> accounts[] = {{"anna.nowak", "konto.json"},
                                                            {"e21c7a90f3b5", "konto-nowe.json"}};
    for (const auto& [q, file] : accounts) {
        const auto konto =
            test::run(client->get<std::optional<RwKonto>>("/v1/konto", {{"q", q}, {"powod", "zgłoszenie #130"}}));
        ASSERT_TRUE(konto) << q;
        EXPECT_EQ(konto->konto, QString::fromStdString(sample(file)["konto"].get<std::string>()));
    }
    EXPECT_EQ(failure([&] {
                  (void)test::run(
                      client->get<std::optional<RwKonto>>("/v1/konto", {{"q", "nikt"}, {"powod", "sprawdzam"}}));
              }),
              Case::brak);
    // The reason has four characters but only two without the spaces around it. It is refused
    // although the account exists.
    EXPECT_EQ(failure([&] {
                  (void)test::run(
                      client->get<std::optional<RwKonto>>("/v1/konto", {{"q", "anna.nowak"}, {"powod", " ab "}}));
              }),
              Case::powod);
    EXPECT_EQ(test::run(client->get<RwNazwa>("/v1/nazwa", {{"h", "tomek.zielinski"}})).nazwa,
              QString::fromStdString(sample("nazwa-bez-podobnej.json")["nazwa"].get<std::string>()));
    EXPECT_EQ(failure([&] { (void)test::run(client->get<RwNazwa>("/v1/nazwa", {{"h", "nikt"}})); }), Case::brak);
    EXPECT_EQ(failure([&] { (void)test::run(client->get<RwNazwy>("/v1/nazwy", {{"lista", "inna"}})); }), Case::brak);

    // Every look-up at an account is in the audit log, with its reason.
    const auto log = test::run(client->get<RwDziennik>("/v1/dziennik", {{"ile", "200"}, {"rodzaj", "zajrzenie"}}));
    // Two accounts found and one not found make 3. The look-up refused for its reason is not
    // counted, nor are those at /v1/nazwa.
    EXPECT_EQ(log.ile, 3);
    ASSERT_FALSE(log.wpisy.empty());
    // This reason was given with the query that found nothing, so a look-up without a result is
    // logged too.
    EXPECT_TRUE(log.wpisy[0].tresc.contains("sprawdzam")) << "the newest first";
}

TEST_F(Serwer, CommandsAreDoneWaitForASecondKeyOrArePassedOn)
{
    auto own = loggedIn(owner);
    Operator admin;
    // From here on there is a second key, which is what makes usun_konto wait.
    add(*own, admin, "Bartek", "administrator");
    auto second = loggedIn(admin);

    // A two-key kind waits while someone else could give the second key; that one's signature does it.
    const auto waiting = command(*own, owner, "usun_konto", {{"urzadzenie", "Telefon Anny"}});
    EXPECT_EQ(waiting.stan, "czeka");
    EXPECT_EQ(waiting.wymaga, 2);
    ASSERT_EQ(waiting.podpisy.size(), 1u);
    EXPECT_EQ(waiting.podpisy[0].kluczId, owner.id());
    EXPECT_FALSE(waiting.id.isEmpty());
    // The id goes unquoted into a shell line when a command is approved at the terminal, so it may
    // hold nothing that the shell interprets, and a leading letter keeps it from looking like an
    // option.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z][A-Za-z0-9_-]*$").match(waiting.id).hasMatch())
        << waiting.id.toStdString();
    // The second operator signs what the server lists for them, not the copy that the author
    // received.
    const auto pending = test::run(second->get<std::optional<RwPolecenia>>("/v1/polecenia"));
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->polecenia.size(), 1u);
    EXPECT_EQ(failure([&] { (void)cosign(*own, owner, waiting); }), Case::jest)
        << "the author cannot be the second key";
    const auto done = cosign(*second, admin, pending->polecenia[0]);
    EXPECT_EQ(done.stan, "wykonane");
    EXPECT_EQ(done.podpisy.size(), 2u);
    EXPECT_FALSE(done.zatwierdzoneSsh);

    const auto rejected = command(*own, owner, "usun_konto", {{"urzadzenie", "Telefon"}});
    EXPECT_EQ(test::run(second->post<RwPolecenie>("/v1/polecenia/" + rejected.id + "/odrzuc", {})).stan, "odrzucone");
    // Neither the command that got its second key nor the rejected one stays in the list.
    EXPECT_TRUE(test::run(own->get<std::optional<RwPolecenia>>("/v1/polecenia"))->polecenia.empty());

    serwer->faults().relayDown(true);
    // This kind needs one key only. With the relay down it is accepted but not yet carried out,
    // hence przekazane and not wykonane.
    const auto passedOn = command(*own, owner, "zablokuj_nadawce", {{"klucz", "abc"}});
    EXPECT_EQ(passedOn.stan, "przekazane");
    EXPECT_FALSE(test::run(own->get<std::optional<RwPuls>>("/v1/puls"))->relay);
    EXPECT_FALSE(test::run(own->get<std::optional<RwNaduzycia>>("/v1/naduzycia"))->relay) << "the sample that shows it";
    const auto changes = [&] {
        return test::run(own->get<RwDziennik>("/v1/dziennik", {{"ile", "200"}, {"rodzaj", "zmiana"}})).ile;
    };
    // Counted while the relay is still down. After the switch below, the next read must already
    // show one change more, so a later count would have nothing to compare with.
    const auto before = changes();
    serwer->faults().relayDown(false);
    EXPECT_EQ(changes(), *before + 1) << "once the relay answers, what was passed on is done";
}

TEST_F(Serwer, CommandsThatDoNotHoldAreRefused)
{
    auto own = loggedIn(owner);
    Operator moderator;
    add(*own, moderator, "Celina", "moderator");
    auto theirs = loggedIn(moderator);

    EXPECT_EQ(failure([&] { (void)command(*own, owner, "usun_konto", {{"urzadzenie", "x"}}, " ab "); }), Case::powod);
    // The moderator signs with their own key in their own session, so the role is all that stands
    // against the command.
    EXPECT_EQ(failure([&] { (void)command(*theirs, moderator, "usun_konto", {{"urzadzenie", "x"}}); }), Case::rola);
    EXPECT_EQ(failure([&] { (void)command(*own, moderator, "usun_konto", {{"urzadzenie", "x"}}); }), Case::podpis)
        << "signed by a key other than the session's operator";
    // Built by hand and posted twice, because command would give the second one a new id. The
    // first post is done at once; the second, the same to the byte, is refused.
    const auto content = contentOf("zablokuj_nadawce", {{"klucz", "k"}}, "spam");
    const auto signature = test::run(owner.klucz.sign("reruvu v1 polecenie\n" + content, "podpisać polecenie: "));
    const std::map<QString, plivok::Json::Value> body = {
        {"tresc", Base64Url::encode(content).toStdString()},
        {"podpis", Base64Url::encode(std::span<const std::uint8_t>(signature)).toStdString()}};
    EXPECT_EQ(test::run(own->post<RwPolecenie>("/v1/polecenia", body)).stan, "wykonane");
    EXPECT_EQ(failure([&] { (void)test::run(own->post<RwPolecenie>("/v1/polecenia", body)); }), Case::jest);
}

TEST_F(Serwer, TheTerminalAdmitsTheOwnerAndApprovesAWaitingCommand)
{
    // The owner's line as the console copies it, names in double quotes with the shell's specials escaped.
    Operator second;
    // In a raw string the backslashes reach the shell, which removes them: \"Kowal\" arrives as
    // "Kowal", and \$HOME stays a literal $HOME instead of being replaced by a path.
    const QString line = "plivok-serwer reruvu wlasciciel " + QString::fromStdString(second.keyText())
                         + R"( "Ola \"Kowal\" \$HOME \\ \`x\`" "Mac \"mini\"")";
    const auto [admitted, said] = terminal(line);
    ASSERT_EQ(admitted, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(reruvuKeyIdDisplay(second.id())));
    EXPECT_EQ(terminal(line).first, 1) << "a key is admitted once";

    auto own = loggedIn(second);
    const auto team = test::run(own->get<std::optional<RwZespol>>("/v1/zespol"));
    ASSERT_TRUE(team);
    // The server was running all the while, so it has picked up the owner that the other process
    // wrote to the state.
    ASSERT_EQ(team->zespol.size(), 2u);
    EXPECT_EQ(team->zespol[1].imie, R"(Ola "Kowal" $HOME \ `x`)");
    EXPECT_EQ(team->zespol[1].urzadzenie, R"(Mac "mini")");
    EXPECT_EQ(team->zespol[1].rola, "wlasciciel");

    // Two owners: a new member waits for the other's key, or for the terminal.
    Operator newcomer;
    const auto waiting =
        command(*own, second, "dodaj_osobe",
                {{"imie", "Darek"}, {"klucz", newcomer.keyText()}, {"rola", "moderator"}, {"urzadzenie", "PC"}});
    ASSERT_EQ(waiting.stan, "czeka");
    // The terminal takes the place of the second key: the command is done without another operator
    // signing it.
    const auto [approved, answer] = terminal("plivok-serwer reruvu zatwierdz " + waiting.id);
    EXPECT_EQ(approved, 0);
    EXPECT_EQ(answer.trimmed(), waiting.id + ": wykonane");
    EXPECT_EQ(terminal("plivok-serwer reruvu zatwierdz " + waiting.id).first, 1) << "it waits no longer";
    // The quotes make this a single argument, so the shell runs no touch. The program receives the
    // whole text as an id and has to answer 1.
    EXPECT_EQ(terminal("plivok-serwer reruvu zatwierdz 'x; touch bad'").first, 1);
    // The two owners and Darek; the refused approvals added no one.
    EXPECT_EQ(test::run(own->get<std::optional<RwZespol>>("/v1/zespol"))->zespol.size(), 3u);
    EXPECT_NO_THROW(loggedIn(newcomer));

    // A day after it was posted, by the server's clock, a command waits no longer.
    Operator late;
    const auto lapsing =
        command(*own, second, "dodaj_osobe",
                {{"imie", "Ewa"}, {"klucz", late.keyText()}, {"rola", "moderator"}, {"urzadzenie", "PC"}});
    ASSERT_EQ(lapsing.stan, "czeka");
    // This also moves the time handed to the program, as terminal reads the same clock. Exactly 24
    // hours already count as too late.
    clock.advance(std::chrono::hours(24));
    EXPECT_EQ(terminal("plivok-serwer reruvu zatwierdz " + lapsing.id).first, 1);
}

TEST_F(Serwer, TheDoorsLetOnlyTheOwnersKeysIn)
{
    auto own = loggedIn(owner);
    Operator moderator;
    add(*own, moderator, "Celina", "moderator");
    auto theirs = loggedIn(moderator);
    EXPECT_EQ(failure([&] { (void)test::run(theirs->get<std::optional<RwZespol>>("/v1/zespol")); }), Case::rola);
    EXPECT_EQ(failure([&] { (void)chain(*theirs); }), Case::rola) << "the chain holds everyone's entries";
    // The audit log is narrowed for a moderator where the chain is refused. Their own login is in
    // it; the owner's command that added them is not.
    const auto ownLog = test::run(theirs->get<RwDziennik>("/v1/dziennik", {{"ile", "200"}}));
    ASSERT_EQ(ownLog.wpisy.size(), 1u) << "a moderator reads only their own entries";
    EXPECT_TRUE(ownLog.wpisy[0].tresc.contains(moderator.id()));

    // A default Doc is null and would be written as such; object() writes {} for a command without
    // data.
    EXPECT_EQ(command(*own, owner, "zamknij_drzwi", Doc::object()).stan, "wykonane");
    EXPECT_TRUE(test::run(own->get<std::optional<RwZespol>>("/v1/zespol"))->drzwi);
    EXPECT_EQ(failure([&] { (void)test::run(theirs->get<std::optional<RwPuls>>("/v1/puls")); }), Case::zamkniete)
        << "closing the doors ended the session";
    // A new login is refused with drzwi, while the session that was open got zamkniete.
    EXPECT_EQ(failure([&] { (void)loggedIn(moderator); }), Case::drzwi);
    EXPECT_NO_THROW(loggedIn(owner));
    EXPECT_EQ(command(*own, owner, "otworz_drzwi", Doc::object()).stan, "wykonane");
    EXPECT_NO_THROW(loggedIn(moderator));

    Operator stranger;
    EXPECT_EQ(failure([&] { (void)loggedIn(stranger); }), Case::nieMa)
        << "a key the server does not know gets an unsigned 404, which the console reads as such";
}

TEST_F(Serwer, AnOperatorWhoseKeyTheStateDoesNotHoldCannotLogIn)
{
    // The sample team is kept by id alone, and the stand-in console's second owner with an empty key.
    const std::pair<const char*, Doc> stored[] = {{"no key", nullptr}, {"an empty key", ""}, {"a number", 7}};
    for (const auto& [name, key] : stored) {
        Operator someone;
        // Changes the state of the running server directly, which allows a person without a usable
        // key to be put there.
        serwer->stan().with([&](Doc& state) {
            Doc person = {{"klucz_id", someone.id().toStdString()},
                          {"imie", "Dorota"},
                          {"rola", "administrator"},
                          {"urzadzenie", "Laptop"}};
            // The null case leaves the member out altogether; it does not store a null.
            if (!key.is_null())
                person["klucz"] = key;
            state["operatorzy"].push_back(person);
        });
        // The id is known, so the refusal is podpis and not the nieMa that a stranger gets: there
        // is no key against which a signature could hold.
        EXPECT_EQ(failure([&] { (void)loggedIn(someone); }), Case::podpis) << name;
    }
}

TEST_F(Serwer, SessionsEndByLogoutAndAfterTheirIdleTime)
{
    auto idle = loggedIn(owner);
    // This step must leave the session open; the one after the read, two seconds longer, must end
    // it.
    clock.advance(std::chrono::seconds(899));
    EXPECT_NO_THROW(test::run(idle->get<std::optional<RwPuls>>("/v1/puls")));
    clock.advance(std::chrono::seconds(901));
    EXPECT_EQ(failure([&] { (void)test::run(idle->get<std::optional<RwPuls>>("/v1/puls")); }), Case::zamkniete);

    // After a logout the token is nothing to the server, whatever signs for it.
    auto client = loggedIn(owner);
    // Taken before the logout, while the client still has a token to give.
    const auto token = *client->sesja();
    test::run(client->logout());
    // Not the key that the session was opened with. The answer must still be zamkniete and not
    // podpis, since the session has ended whoever signs.
    const auto temporary = std::make_shared<P256::PrivateKey>(P256::PrivateKey::generate());
    ReruvuKlient::Signer signer = [temporary](QByteArray statement) -> Task<P256::Signature> {
        co_return temporary->sign(statement);
    };
    // Unlike get, send hands back the status and the body as they came, so both can be compared
    // here.
    const auto after = test::run(client->send("GET", "/v1/puls", {}, {}, token, "Reruvu-Sesja", signer));
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(after.body, R"({"blad":"zamkniete"})");
}

TEST_F(Serwer, ARequestCountsOnceAndOnlyNearTheServersTime)
{
    // A login of the test's own, so that it holds the session's key and can send one request twice.
    const auto temporary = P256::PrivateKey::generate();
    ReruvuKlient client(server(), *http, clock);
    // Login hands over the public half of a temporary key. The owner's key signs this one request,
    // and those that follow in the session are signed with the temporary key.
    const auto body =
        Doc{{"chwilowy", Base64Url::encode(std::span<const std::uint8_t>(temporary.publicKey())).toStdString()}}.dump();
    ReruvuKlient::Signer byOwner = [this](QByteArray statement) {
        return owner.klucz.sign(statement, "otworzyć Reruvu");
    };
    const auto login = test::run(
        client.send("POST", "/v1/wejscie", {}, QByteArray::fromStdString(body), owner.id(), "Reruvu-Klucz", byOwner));
    ASSERT_EQ(login.status, 200);
    const auto token = QString::fromStdString(Doc::parse(login.body.toStdString())["sesja"].get<std::string>());

    // The port follows the last colon of the url; the scheme has a colon too, so the search runs
    // from the end.
    httplib::Client raw("127.0.0.1", std::stoi(serwer->url().substr(serwer->url().rfind(':') + 1)));
    const auto call = [&](WallTime at, const QString& nonce) {
        // The time and the number sent in the headers are the ones in the signed statement; a time
        // formatted again could differ from the signed bytes.
        const auto statement = requestStatement("GET", "/v1/puls", {}, {}, at, nonce, token);
        const auto signature = temporary.sign(statement.bytes);
        const auto result = raw.Get(
            "/v1/puls", {{"Reruvu-Sesja", token.toStdString()},
                         {"Reruvu-Czas", statement.time.toStdString()},
                         {"Reruvu-Numer", nonce.toStdString()},
                         {"Reruvu-Podpis", Base64Url::encode(std::span<const std::uint8_t>(signature)).toStdString()}});
        return std::pair{result->status, result->body};
    };
    // The clock stands still between the first two calls, so they carry the same time and the same
    // number, and the second must be refused as a repeat.
    const auto nonce = reruvuNonce();
    EXPECT_EQ(call(clock.now(), nonce).first, 200);
    EXPECT_EQ(call(clock.now(), nonce), (std::pair{401, std::string(R"({"blad":"podpis"})")})) << "a replayed request";
    // This call and the next use new numbers, so only the time, six minutes off in either
    // direction, can be the reason for the refusal.
    EXPECT_EQ(call(clock.now() - std::chrono::minutes(6), reruvuNonce()).first, 401) << "a request from long ago";
    EXPECT_EQ(call(clock.now() + std::chrono::minutes(6), reruvuNonce()).first, 401);
}

TEST_F(Serwer, SpoiltAnswerSignaturesAreNeverRead)
{
    auto client = loggedIn(owner);
    (void)test::run(client->get<std::optional<RwPuls>>("/v1/puls")); // an answer that a replay can repeat
    using Signature = SerwerFaults::Signature;
    // Each row gives what happens to the signature, the path, and what the client reports. An
    // answer without a signature counts as podpisSerwera, except for the 404 of an unknown path,
    // which becomes nieMa.
    const std::tuple<Signature, std::string, Case> cases[] = {
        {Signature::dropped, "/v1/puls", Case::podpisSerwera},
        {Signature::altered, "/v1/puls", Case::podpisSerwera},
        {Signature::replayed, "/v1/puls", Case::podpisSerwera},
        {Signature::dropped, "/v1/nic", Case::nieMa},
    };
    for (const auto& [spoil, path, seen] : cases) {
        // The 1 limits the switch to a single answer, so each row uses up its own before the next
        // begins.
        serwer->faults().spoil(spoil, path, 1);
        EXPECT_EQ(failure([&] { (void)test::run(client->get<std::optional<RwPuls>>(QString::fromStdString(path))); }),
                  seen)
            << int(spoil) << " " << path;
    }
    EXPECT_EQ(failure([&] { (void)test::run(client->get<std::optional<RwPuls>>("/v1/nic")); }), Case::brak)
        << "signed, the same 404 is the server's refusal";
    EXPECT_TRUE(test::run(client->get<std::optional<RwPuls>>("/v1/puls"))) << "the switches are used up";

    serwer->faults().slow(std::chrono::milliseconds(300), "/v1/puls", 1);
    // Measured on the real clock, because the manual one does not move while the answer is held
    // back.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(test::run(client->get<std::optional<RwPuls>>("/v1/puls")));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST_F(Serwer, TheTransportsOwnRefusalsAreSignedToo)
{
    httplib::Client raw(serwer->url());
    const std::string nonce = "AAAAAAAAAAAAAAAAAAAAAAAA";
    // The requests carry no operator's signature, but the number must be there because the signed
    // answer includes it. The oversized body is 1,048,576 bytes and one more.
    const httplib::Headers headers = {{"Reruvu-Numer", nonce}};
    // A body over the server's limit and a method with no route never reach the console's handler.
    const httplib::Result answers[] = {
        raw.Post("/v1/polecenia", headers, std::string((std::size_t{1} << 20) + 1, 'x'), "application/json"),
        raw.Options("/v1/puls", headers),
    };
    for (const auto& answer : answers) {
        // A Result is empty when no answer arrived at all, for instance after a dropped
        // connection, and must not be read then.
        ASSERT_TRUE(answer);
        EXPECT_GE(answer->status, 400);
        const auto signature =
            Base64Url::decodeLenient(QString::fromStdString(answer->get_header_value("Reruvu-Odpowiedz")));
        // A header that is absent reads as an empty string, so both a failed decoding and an empty
        // result are ruled out before the check.
        ASSERT_TRUE(signature && !signature->isEmpty()) << answer->status;
        // Rebuilt from what arrived: the number sent, the status and the hash of the body. A
        // different status alone would already break the signature.
        const auto statement =
            "reruvu v1 odpowiedz\n" + QByteArray::fromStdString(nonce) + "\n" + QByteArray::number(answer->status)
            + "\n"
            + QCryptographicHash::hash(QByteArray::fromStdString(answer->body), QCryptographicHash::Sha256).toHex();
        EXPECT_TRUE(Ed25519::verify(serwer->publicKey(), statement, *signature)) << answer->status;
        // With exceptions turned off, a body that is not JSON gives a discarded value, which is no
        // object, so it fails the check below and does not throw.
        const auto body = Doc::parse(answer->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("blad")) << answer->body;
    }
}

TEST_F(Serwer, TheAuditChainHoldsPageByPageAndShowsEveryRewrite)
{
    // The restart keeps the enrolment made in SetUp, and enrolling the same owner again adds no
    // entry.
    start({}, {}, 2);
    auto client = loggedIn(owner); // entry 1 is the owner's enrolment, 2 this login
    // These logins are entries 3 to 5, so pages of 2 deliver the chain as 1 and 2, 3 and 4, then
    // 5.
    for (int i = 0; i < 3; ++i)
        (void)loggedIn(owner);
    const auto key = serwer->publicKey();

    std::vector<RwDziennik::Wpis> whole;
    std::optional<std::int64_t> head;
    // The head is known only from the first page, so its absence lets the loop begin. After entry
    // 5 the next start is 6, past the head, and the loop ends.
    for (std::int64_t from = 1; !head || from <= *head;) {
        const auto page = test::run(client->get<RwDziennik>("/v1/dziennik/lancuch", {{"od", QString::number(from)}}));
        ASSERT_TRUE(page.glowa);
        ASSERT_LE(page.wpisy.size(), 2u);
        // An empty page must stop the test here: back() below needs an entry, and the start would
        // not move on.
        ASSERT_FALSE(page.wpisy.empty());
        head = page.glowa->n;
        whole.insert(whole.end(), page.wpisy.begin(), page.wpisy.end());
        from = page.wpisy.back().n + 1;
    }
    EXPECT_EQ(*head, 5);
    ASSERT_EQ(whole.size(), 5u);
    EXPECT_EQ(brokenEntry(whole, key), std::nullopt);
    // The log's own count must agree with the length of the chain just collected.
    EXPECT_EQ(test::run(client->get<RwDziennik>("/v1/dziennik", {{"ile", "200"}})).ile, 5);

    serwer->faults().rewriteEntry(3);
    // The page starts at entry 3, so the hash to begin from is that of entry 2, which is whole[1].
    const auto rewritten = chain(*client, 3);
    EXPECT_NE(rewritten[0].skrot, whole[2].skrot);
    EXPECT_EQ(brokenEntry({rewritten[0]}, key, whole[1].skrot), std::nullopt) << "the entry holds on its own";
    // Entry 4 still names the old hash of entry 3, so the rewrite shows there and not at 3.
    EXPECT_EQ(brokenEntry(rewritten, key, whole[1].skrot), 4) << "the next one names what it was";

    // Cleared between the cases, so that each switch is seen alone.
    serwer->faults().clear();
    serwer->faults().shortenLog(2);
    // Five entries less two give 3. A chain that lost its end still links up, so the number of the
    // head is what tells.
    EXPECT_EQ(test::run(client->get<RwDziennik>("/v1/dziennik/lancuch", {{"od", "1"}})).glowa->n, 3);
    serwer->faults().clear();
    serwer->faults().cutLog(1);
    const auto cut = chain(*client);
    EXPECT_EQ(cut[0].n, 2);
    // Entry 2 names the hash of entry 1, while the check begins from the zeros.
    EXPECT_EQ(brokenEntry(cut, key), 2) << "the first entry served no longer follows the zeros";
    serwer->faults().clear();
    EXPECT_EQ(brokenEntry(chain(*client), key), std::nullopt) << "the switches never touched the state";
}

} // namespace
