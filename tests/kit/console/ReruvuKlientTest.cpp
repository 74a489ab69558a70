/*
 * Runs a ReruvuKlient against a ConsoleServer that records the requests it receives and answers
 * them as scripted, then checks both halves of the exchange: what was signed and sent, and what
 * the answer became. The fixture's operator key signs the login, and requests after it go out
 * under the session that the login's answer named, so an answer has to be queued before login
 * runs. A second group of tests calls decodeAnswer and reruvuErrorText directly, with no server,
 * to fix how statuses and bodies turn into errors and texts. The last test swaps the transport for
 * one that fails at once and reads the limits off the request it was handed.
 */
#include "kit/console/ReruvuKlient.h"
#include "base/Base64Url.h"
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
#include "platform/CurlHttpClient.h"
#include "platform/HttpError.h"
#include "platform/Keychain.h"

#include "tests/kit/console/ConsoleTesting.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <limits>

namespace plivok {
namespace {

using test::ConsoleServer;
using Signing = ConsoleServer::Reply::Signing;
using Case = ReruvuBlad::Case;

// A small answer record of the tests' own.
struct Licznik {
    // Required: a body without it, such as {"p95":1}, is refused as no record.
    std::int64_t ileCzeka = 0;
    // May be missing from the answer; {"ile_czeka":3} still decodes.
    std::optional<double> p95;

    static auto json()
    {
        // The keys are given in camel case while the answers in these tests spell ile_czeka, so
        // decoding maps one spelling to the other.
        return Json::fields(Json::field("ileCzeka", &Licznik::ileCzeka), Json::field("p95", &Licznik::p95));
    }
};

// Signs in memory and counts its signatures, standing in for the operator's chip.
class MemoryKey final : public OperatorKey {
public:
    Task<P256::Signature> sign(QByteArray message, QString reason) override
    {
        // Counted before the refusal is looked at, so signatures and reasons record attempts,
        // refused ones included.
        ++signatures;
        reasons.push_back(reason);
        if (refuse)
            throw KluczBlad(KluczBlad::Case::odmowa);
        co_return key.sign(message);
    }

    // Returns a copy of the bytes, which is needed because the public key is a local that ends
    // with the call.
    [[nodiscard]] QByteArray pub() const
    {
        const auto pub = key.publicKey();
        return {reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size())};
    }

    // Made afresh for each object, so two MemoryKeys have different public keys and a server has
    // to be given the pub() of the one that signs.
    P256::PrivateKey key = P256::PrivateKey::generate();
    int signatures = 0;
    bool refuse = false;
    std::vector<QString> reasons;
};

// Runs the call and returns the ReruvuBlad it threw, so that a test can compare it by value. An
// exception of another type is not caught here and goes on to the test, which is why KluczBlad and
// JsonError are checked with EXPECT_THROW instead.
ReruvuBlad failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ReruvuBlad& error) {
        return error;
    }
    ADD_FAILURE() << "no ReruvuBlad";
    // The test has already been marked as failed. This value just lets the caller's comparison go
    // on, and no caller of failure() expects przerwane.
    return ReruvuBlad(Case::przerwane);
}

// The login flag matters for nieMa: with true the text says that the server does not know this
// computer's key, with false that the thing is not on the server.
QString textOf(const ReruvuBlad& error, bool login = false)
{
    return reruvuErrorText(std::make_exception_ptr(error), login);
}

class ReruvuKlientTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: klucz and console take their public key
    // from chip, and http takes clock. Moving chip or clock below their users would hand out
    // objects that do not exist yet.
    std::shared_ptr<MemoryKey> chip = std::make_shared<MemoryKey>();
    ReruvuKlucz klucz{chip->pub(), {}, false, chip};
    ConsoleServer console{chip->pub()};
    // Serves the transport alone. Requests are stamped from wall, which no test here advances, so
    // the signed time can be compared exactly.
    SystemClock clock;
    CurlHttpClient http{clock};
    // The time that requests are signed with.
    ManualClock wall;

    // Gives a client that has already logged in. Its login stays in the console's record as
    // request 0, so tests that start here find their own first request at index 1 and count one
    // more than they sent.
    std::unique_ptr<ReruvuKlient> loggedIn(const QString& suffix = {})
    {
        auto client = std::make_unique<ReruvuKlient>(console.server(suffix), http, wall);
        // Queued before the login runs, because the login request is what consumes it. The suffix
        // is appended to the server's address and lets a test add a path.
        console.then(ConsoleServer::loginAnswer());
        test::run(client->login(klucz));
        return client;
    }
};

TEST_F(ReruvuKlientTest, LoginIsSignedByTheOperatorKeyAndLaterRequestsByTheSessionKey)
{
    ReruvuKlient client(console.server(), http, wall);
    console.then(ConsoleServer::loginAnswer());
    const auto wejscie = test::run(client.login(klucz));
    EXPECT_EQ(wejscie.sesja, "sesja-1");
    EXPECT_EQ(wejscie.ja.imie, "Ala");
    EXPECT_EQ(wejscie.prawa.at("dziennik"), "tak");
    EXPECT_EQ(client.sesja(), "sesja-1");
    EXPECT_EQ(chip->signatures, 1);
    EXPECT_EQ(chip->reasons.front(), "otworzyć Reruvu");

    // Unlike then, which queues one answer, this one stays in force: both reads below are answered
    // by it.
    console.always({200, R"({"ile_czeka":3})"});
    const auto teraz = test::run(client.get<std::optional<Licznik>>("/v1/teraz", {{"okres", "24h"}}));
    ASSERT_TRUE(teraz);
    EXPECT_EQ(teraz->ileCzeka, 3);
    test::run(client.get<Licznik>("/v1/puls"));
    console.always({200, R"({"ile_czeka":0})"});
    test::run(client.post<Licznik>("/v1/polecenia", {{"tresc", "eA"}, {"podpis", "cA"}}));
    test::run(client.post<Licznik>("/v1/polecenia/abc/odrzuc", {}));
    // Four requests followed the login and the count is still 1, so the operator is prompted once
    // per session and not per request.
    EXPECT_EQ(chip->signatures, 1) << "only the login asks for the operator key";

    const auto seen = console.seen();
    ASSERT_EQ(seen.size(), 5u);
    const auto& login = seen[0];
    EXPECT_TRUE(login.signatureValid);
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.target, "/v1/wejscie");
    // No session exists yet, so the login names the operator's key by its id, while the requests
    // after it name the session instead. The two headers do not occur together.
    EXPECT_EQ(QString::fromStdString(login.header("Reruvu-Klucz")), reruvuKeyId(chip->pub()));
    EXPECT_FALSE(login.has("Reruvu-Sesja"));
    EXPECT_EQ(login.header("Content-Type"), "application/json");
    const auto body = nlohmann::json::parse(login.body);
    ASSERT_EQ(body.size(), 1u);
    // Unpadded base64 writes 65 bytes, the size of an uncompressed P-256 point, as 87 characters:
    // 65 * 8 / 6 is 86.67, rounded up.
    EXPECT_EQ(body["chwilowy"].get<std::string>().size(), 87u);

    // Starts at 1 because request 0 is the login, which carries the other header and was checked
    // above.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].signatureValid) << seen[i].target;
        EXPECT_EQ(seen[i].header("Reruvu-Sesja"), "sesja-1");
        EXPECT_FALSE(seen[i].has("Reruvu-Klucz"));
        EXPECT_EQ(seen[i].header("Reruvu-Numer").size(), 24u);
        EXPECT_EQ(seen[i].header("Reruvu-Czas"), "1800000000");
        // A P-256 signature of two 32-byte numbers is 64 bytes, which unpadded base64 writes as 86
        // characters: 64 * 8 / 6 is 85.33, rounded up.
        EXPECT_EQ(seen[i].header("Reruvu-Podpis").size(), 86u);
    }
    EXPECT_EQ(seen[1].target, "/v1/teraz?okres=24h");
    EXPECT_EQ(seen[2].target, "/v1/puls");
    EXPECT_FALSE(seen[1].has("Content-Type"));
    EXPECT_TRUE(seen[1].body.empty());
    // The members were passed as tresc, then podpis, and come out sorted by name, so the bytes
    // that are sent do not depend on the order in which a caller lists them.
    EXPECT_EQ(seen[3].body, R"({"podpis":"cA","tresc":"eA"})");
    // An empty object is still written out as "{}"; a post through this method does not have an
    // empty body.
    EXPECT_EQ(seen[4].body, "{}");
    EXPECT_EQ(seen[4].header("Content-Type"), "application/json");
    // The clock stands still, so the time header is the same on both reads and the number is what
    // tells one request from the next.
    EXPECT_NE(seen[1].header("Reruvu-Numer"), seen[2].header("Reruvu-Numer"));
}

TEST_F(ReruvuKlientTest, AGetCarriesNoBodyAndAnyOtherMethodCarriesJson)
{
    ReruvuKlient client(console.server(), http, wall);
    auto signer = [this](QByteArray statement) -> Task<P256::Signature> { co_return chip->key.sign(statement); };
    // Calls send directly, with its own signer. The body passed to a GET has to be dropped before
    // the signature is made: if "ignored" were signed but not sent, the server would find the
    // signature invalid.
    test::run(client.send("GET", "/v1/puls", {}, "ignored", "9F3A07C2D41B88E0", "Reruvu-Klucz", signer));
    test::run(client.send("POST", "/v1/wejscie", {}, "", "9F3A07C2D41B88E0", "Reruvu-Klucz", signer));
    const auto seen = console.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].signatureValid) << "the signature covers the empty body";
    EXPECT_TRUE(seen[0].body.empty());
    EXPECT_FALSE(seen[0].has("Content-Type"));
    EXPECT_TRUE(seen[1].signatureValid);
    EXPECT_TRUE(seen[1].body.empty());
    // An empty body is sent as it is, yet the JSON content type is still set: the method decides
    // the header, not the body.
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
}

TEST_F(ReruvuKlientTest, LogoutEndsTheSessionAndLaterRequestsSendNothing)
{
    const auto owned = loggedIn();
    auto& client = *owned;
    test::run(client.logout());
    EXPECT_FALSE(client.sesja());
    const auto seen = console.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].target, "/v1/wyjscie");
    EXPECT_EQ(seen[1].body, "{}");
    EXPECT_TRUE(seen[1].signatureValid);

    // The refusal comes from the client itself: the console's count below is still 2, the login
    // and the first logout.
    EXPECT_EQ(failure([&] { test::run(client.get<Licznik>("/v1/puls")); }), ReruvuBlad(Case::zamkniete));
    EXPECT_EQ(failure([&] { test::run(client.post<Licznik>("/v1/polecenia", {})); }), ReruvuBlad(Case::zamkniete));
    test::run(client.logout()); // a second logout sends nothing either
    EXPECT_EQ(console.count(), 2u);
}

TEST_F(ReruvuKlientTest, WithoutASessionNothingIsSentAndAnUnwritableBodyFailsFirst)
{
    ReruvuKlient client(console.server(), http, wall);
    EXPECT_EQ(failure([&] { test::run(client.get<std::optional<Licznik>>("/v1/konto")); }),
              ReruvuBlad(Case::zamkniete));
    // NaN has no JSON form. The error is JsonError rather than zamkniete, although there is no
    // session either, which shows that the body is written before the session is looked for.
    EXPECT_THROW(test::run(client.post<Licznik>("/v1/polecenia",
                                                {{"x", Json::Value(std::numeric_limits<double>::quiet_NaN())}})),
                 JsonError);
    EXPECT_EQ(console.count(), 0u);
}

TEST_F(ReruvuKlientTest, AnswersWithoutAValidSignatureAreNeverRead)
{
    const auto owned = loggedIn();
    auto& client = *owned;
    const std::string record = R"({"ile_czeka":1})";
    // A missing or wrong signature yields podpisSerwera for a 200 and a 500 alike, whatever the
    // body says. A 404 is the exception: unsigned or wrongly signed it becomes nieMa, and only
    // with a valid signature is its body read, giving brak.
    const std::pair<ConsoleServer::Reply, ReruvuBlad> cases[] = {
        {{200, record, Signing::none}, ReruvuBlad(Case::podpisSerwera)},
        {{200, record, Signing::otherNonce}, ReruvuBlad(Case::podpisSerwera)},
        {{200, record, Signing::alteredBody}, ReruvuBlad(Case::podpisSerwera)},
        {{200, record, Signing::garbage}, ReruvuBlad(Case::podpisSerwera)},
        {{500, R"({"blad":"serwer"})", Signing::none}, ReruvuBlad(Case::podpisSerwera)},
        {{404, R"({"blad":"brak"})", Signing::none}, ReruvuBlad(Case::nieMa)},
        {{404, R"({"blad":"brak"})", Signing::otherNonce}, ReruvuBlad(Case::nieMa)},
        {{404, R"({"blad":"brak"})", Signing::valid}, ReruvuBlad(Case::brak)},
        {{500, R"({"blad":"serwer"})", Signing::valid}, ReruvuBlad(Case::serwer)},
    };
    // All nine answers come in one session. If one of these failures ended the client's session,
    // the next round would report zamkniete instead of its expected case.
    for (const auto& [reply, expected] : cases) {
        console.then(reply);
        EXPECT_EQ(failure([&] { test::run(client.get<Licznik>("/v1/teraz")); }), expected)
            << reply.status << " " << int(reply.signing);
    }
    EXPECT_EQ(textOf(ReruvuBlad(Case::nieMa), true), "Serwer nie zna klucza tego komputera.");
    EXPECT_EQ(textOf(ReruvuBlad(Case::nieMa)), "Nie ma tego na serwerze.");
    EXPECT_EQ(textOf(ReruvuBlad(Case::podpisSerwera)), "Odpowiedź bez podpisu serwera. Nic nie zostało pokazane.");
}

TEST_F(ReruvuKlientTest, ServerAddressesKeepTheirPathAndLoseTrailingSlashes)
{
    // Three trailing slashes are cut and the path itself stays, so "/base///" followed by
    // "/v1/puls" gives "/base/v1/puls" with no doubled slash.
    const auto owned = loggedIn("/base///");
    auto& client = *owned;
    console.always({200, R"({"ile_czeka":0})"});
    test::run(client.get<Licznik>("/v1/puls"));
    const auto seen = console.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/base/v1/wejscie");
    EXPECT_EQ(seen[1].target, "/base/v1/puls");
    EXPECT_TRUE(seen[0].signatureValid);
    EXPECT_TRUE(seen[1].signatureValid);
}

TEST_F(ReruvuKlientTest, AFailedLoginKeepsNoSession)
{
    ReruvuKlient client(console.server(), http, wall);
    // An unsigned 404 is how the server answers a key it does not know, hence nieMa and not
    // podpisSerwera.
    console.then({404, "", Signing::none});
    const auto refused = failure([&] { test::run(client.login(klucz)); });
    EXPECT_EQ(refused, ReruvuBlad(Case::nieMa));
    EXPECT_FALSE(client.sesja());

    chip->refuse = true;
    // The key's own error passes through login unchanged; it is not turned into a ReruvuBlad.
    // Signing comes before sending, so the count stays at the one earlier login.
    EXPECT_THROW(test::run(client.login(klucz)), KluczBlad);
    EXPECT_EQ(console.count(), 1u) << "a refused prompt sends nothing";
    EXPECT_EQ(reruvuErrorText(std::make_exception_ptr(KluczBlad(KluczBlad::Case::odmowa)), true), "");
    EXPECT_EQ(failure([&] { test::run(client.get<Licznik>("/v1/puls")); }), ReruvuBlad(Case::zamkniete));
}

TEST_F(ReruvuKlientTest, ATokenThatWouldSplitAHeaderNeverLeaves)
{
    ReruvuKlient client(console.server(), http, wall);
    // The doubled backslashes reach the server's answer as JSON escapes, so the decoded token
    // holds a real carriage return and line feed. The login accepts it; the first request that
    // would put it in a header fails with zle before anything is sent.
    console.then(ConsoleServer::loginAnswer("sesja\\r\\nReruvu-Klucz: obcy"));
    test::run(client.login(klucz));
    EXPECT_EQ(failure([&] { test::run(client.get<Licznik>("/v1/puls")); }), ReruvuBlad(Case::zle));
    EXPECT_EQ(console.count(), 1u);
}

TEST(ReruvuAnswers, RefusalsNameTheirCaseAndText)
{
    // The word under "blad" picks the case, whatever the status: even a 204 with "jest" becomes
    // jest. Where there is no known word, because its case differs, it is not a string, it stands
    // under another key, or the body is no JSON object, the status is kept, as in inny(403). A 201
    // with "{}" is refused too, so a 2xx status alone does not make a success.
    const std::tuple<int, QByteArray, ReruvuBlad, QString> cases[] = {
        {403, R"({"blad":"zamkniete"})", ReruvuBlad(Case::zamkniete), "Sesja się skończyła."},
        {403, R"({"blad":"drzwi"})", ReruvuBlad(Case::drzwi), "Drzwi są zamknięte: wchodzą tylko klucze właściciela."},
        {403, R"({"blad":"rola"})", ReruvuBlad(Case::rola), "Twoja rola tego nie obejmuje."},
        {404, R"({"blad":"brak"})", ReruvuBlad(Case::brak), "Serwer odpowiedział błędem."},
        {409, R"({"blad":"jest"})", ReruvuBlad(Case::jest), "To polecenie już jest."},
        {400, R"({"blad":"powod"})", ReruvuBlad(Case::powod), "Serwer odpowiedział błędem."},
        {401, R"({"blad":"podpis"})", ReruvuBlad(Case::podpis), "Podpis się nie zgadza."},
        {400, R"({"blad":"zle"})", ReruvuBlad(Case::zle), "Serwer odpowiedział błędem."},
        {502, R"({"blad":"serwer"})", ReruvuBlad(Case::serwer), "Serwer Plivoka nie odpowiada."},
        {403, R"({"blad":"Rola"})", ReruvuBlad::inny(403), "Serwer odpowiedział błędem."},
        {403, R"({"blad":5})", ReruvuBlad::inny(403), "Serwer odpowiedział błędem."},
        {403, R"({"kod":"rola"})", ReruvuBlad::inny(403), "Serwer odpowiedział błędem."},
        {403, R"(["rola"])", ReruvuBlad::inny(403), "Serwer odpowiedział błędem."},
        {403, "<html>forbidden</html>", ReruvuBlad::inny(403), "Serwer odpowiedział błędem."},
        {500, "", ReruvuBlad::inny(500), "Serwer odpowiedział błędem."},
        {201, "{}", ReruvuBlad::inny(201), "Serwer odpowiedział błędem."},
        {204, R"({"blad":"jest"})", ReruvuBlad(Case::jest), "To polecenie już jest."},
    };
    for (const auto& [status, body, expected, text] : cases) {
        const auto error = failure([&] { (void)ReruvuKlient::decodeAnswer<Licznik>(status, body); });
        EXPECT_EQ(error, expected) << body.toStdString();
        EXPECT_EQ(textOf(error), text) << body.toStdString();
    }
}

TEST(ReruvuAnswers, ASuccessThatIsNotTheRecordIsInnyMinusOne)
{
    // Each body comes with status 200 and still is no Licznik: null, a missing or mistyped count,
    // a fraction, or a number outside 64 bits. 9223372036854775808 is one above the largest
    // std::int64_t and -9223372036854775809 one below the smallest. The code is -1 and not 200, so
    // such an answer cannot be taken for a refusal by status.
    const QByteArray notRecords[] = {
        "null",
        R"({"p95":1})",
        R"({"blad":"rola"})",
        R"({"ile_czeka":"3"})",
        R"({"ile_czeka":1.5})",
        R"({"ile_czeka":9223372036854775808})",
        R"({"ile_czeka":-9223372036854775809})",
        R"({"ile_czeka":1e300})",
        "<html>",
    };
    for (const auto& body : notRecords)
        EXPECT_EQ(failure([&] { (void)ReruvuKlient::decodeAnswer<Licznik>(200, body); }), ReruvuBlad::inny(-1))
            << body.toStdString();

    EXPECT_FALSE(ReruvuKlient::decodeAnswer<std::optional<Licznik>>(200, "null"));
    // The largest value that fits is kept exactly; a detour through double would have rounded it
    // up to 2^63.
    EXPECT_EQ(ReruvuKlient::decodeAnswer<Licznik>(200, R"({"ile_czeka":9223372036854775807})").ileCzeka,
              std::numeric_limits<std::int64_t>::max());
}

// Decodes "null" as an optional record. Were null refused for this type, the exception would leave
// the helper and fail the test; false is returned just when a record came out.
template <class T>
bool nullIsNoRecord()
{
    return !ReruvuKlient::decodeAnswer<std::optional<T>>(200, "null");
}

// Decodes the same body as a plain record, where null has to be an error.
template <class T>
ReruvuBlad nullAsRecord()
{
    return failure([] { (void)ReruvuKlient::decodeAnswer<T>(200, "null"); });
}

// Nine answers may say "nothing" with a null body; the other five never may.
TEST(ReruvuAnswers, ANullBodyIsNoRecordOnlyWhereTheRecordMayBeAbsent)
{
    EXPECT_TRUE(nullIsNoRecord<RwTeraz>());
    EXPECT_TRUE(nullIsNoRecord<RwPuls>());
    EXPECT_TRUE(nullIsNoRecord<RwRuch>());
    EXPECT_TRUE(nullIsNoRecord<RwMaszyna>());
    EXPECT_TRUE(nullIsNoRecord<RwKonto>());
    EXPECT_TRUE(nullIsNoRecord<RwZgloszenia>());
    EXPECT_TRUE(nullIsNoRecord<RwNaduzycia>());
    EXPECT_TRUE(nullIsNoRecord<RwZespol>());
    EXPECT_TRUE(nullIsNoRecord<RwPolecenia>());

    EXPECT_EQ(nullAsRecord<RwNazwy>(), ReruvuBlad::inny(-1));
    EXPECT_EQ(nullAsRecord<RwNazwa>(), ReruvuBlad::inny(-1));
    EXPECT_EQ(nullAsRecord<RwDziennik>(), ReruvuBlad::inny(-1));
    EXPECT_EQ(nullAsRecord<RwPolecenie>(), ReruvuBlad::inny(-1));
    EXPECT_EQ(nullAsRecord<RwWejscie>(), ReruvuBlad::inny(-1));
}

TEST(ReruvuAnswers, KeyAndOtherErrorsHaveTheirTexts)
{
    using Key = KluczBlad::Case;
    // Exception pointers let one table hold three unrelated error types. Both values of the login
    // flag must give the same text here, unlike for nieMa. An empty text means that nothing is to
    // be shown, as after a prompt the operator refused.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(KluczBlad(Key::odmowa)), ""},
        {std::make_exception_ptr(KluczBlad(Key::uszkodzony)), "Coś poszło nie tak."},
        {std::make_exception_ptr(KluczBlad(Key::uniewazniony)),
         QString::fromUtf8("Układ bezpieczeństwa tego komputera został wyczyszczony i\u00A0klucz Reruvu przestał "
                           "działać. Potrzebny jest nowy klucz dodany na serwerze.")},
        {std::make_exception_ptr(ReruvuBlad(Case::zamkniete)), "Sesja się skończyła."},
        {std::make_exception_ptr(ReruvuBlad(Case::przerwane)), "Serwer odpowiedział błędem."},
        {std::make_exception_ptr(ReruvuBlad::siec("")), "Brak połączenia z serwerem."},
        {std::make_exception_ptr(KeychainError(KeychainError::Case::locked, "locked")), "Coś poszło nie tak."},
        {std::make_exception_ptr(JsonError(JsonError::Case::unencodable, {}, "x")), "Coś poszło nie tak."},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(reruvuErrorText(error, false), text) << text.toStdString();
        EXPECT_EQ(reruvuErrorText(error, true), text) << text.toStdString();
    }
}

// Records the request and fails it, as a transport that got no answer.
class SilentHttp final : public HttpClient {
public:
    Task<HttpResponse> send(HttpRequest request) override
    {
        // Kept before the throw, so the test can read the request although the call failed.
        last = std::move(request);
        throw HttpError(HttpError::Code::timedOut, "no answer");
        // Not reached, but it makes the function a coroutine: the error is then delivered when the
        // task is awaited, as from a real transport, and not thrown by the call itself.
        co_return HttpResponse{};
    }
    std::optional<HttpRequest> last;
};

TEST(ReruvuTransport, SilenceEndsARequestAfter20SecondsAndNothingTakesMoreThan60)
{
    auto chip = std::make_shared<MemoryKey>();
    SilentHttp http;
    ManualClock clock;
    ReruvuKlient client({*UrlText::parse(u"https://konsola.example"), QByteArray(32, '\0')}, http, clock);
    // The transport's HttpError comes out of login as a ReruvuBlad of the case siec. Nothing here
    // waits for time to pass; the two limits are read from the recorded request.
    const auto error = failure([&] { test::run(client.login(ReruvuKlucz(chip->pub(), {}, false, chip))); });
    EXPECT_EQ(error.which(), Case::siec);
    EXPECT_EQ(textOf(error), "Brak połączenia z serwerem.");
    ASSERT_TRUE(http.last);
    EXPECT_EQ(http.last->idleTimeout, std::chrono::seconds{20});
    EXPECT_EQ(http.last->totalTimeout, std::chrono::seconds{60});
    // With redirects off, the signed request goes to the address it was made for and is not
    // repeated elsewhere.
    EXPECT_FALSE(http.last->followRedirects);
    EXPECT_EQ(http.last->url, "https://konsola.example/v1/wejscie");
}

} // namespace
} // namespace plivok
