/*
 * Checks how an operator's commands are signed, sent, answered, signed by a second key and
 * rejected. Each test with a session opens a model against a test server with canned answers, acts
 * through a card or a waiting command, and then reads back the requests the server saw and the
 * prompts the chip was given. Opening a session takes one chip signature itself, so counts of
 * signatures start at one. Since answers come from fixtures, the outcome on a card follows the
 * fixture chosen and not the command sent.
 */
#include "base/Base64Url.h"
#include "base/P256.h"
#include "kit/console/Reruvu.h"

#include "tests/kit/console/ModelRig.h"
#include "tests/kit/console/RwFixtures.h"
#include "tests/support/Wait.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace plivok {
namespace {

using test::ConsoleServer;
using test::ModelRig;

std::string bodyOf(const char* fixture)
{
    return test::rwFixture(fixture).toStdString();
}

// `zgloszenie` ties the card to a report, which makes a command that closes it follow once the
// card's own is carried out, unless that one settles the report itself. `naKwit` is the receipt
// text, trimmed before it is sent as the decision.
ReruvuKarta cardOf(QString rodzaj, Json::Value dane, std::optional<QString> zgloszenie = {},
                   std::optional<QString> naKwit = {})
{
    ReruvuKarta card;
    card.rodzaj = std::move(rodzaj);
    card.dane = std::move(dane);
    card.tytul = QStringLiteral("Zablokuj nadawcę na 30 dni");
    card.powod = QStringLiteral("spam");
    card.zgloszenie = std::move(zgloszenie);
    card.naKwit = std::move(naKwit);
    return card;
}

// What a new command's request carried: its content bytes and the operator's signature over them.
struct Posted {
    QByteArray content;
    QByteArray podpis;
    std::string tresc;
};

// rig.seen also returns the reads of the list and the requests below a command's id, so only a
// POST to the exact path counts as a new command.
std::vector<Posted> postedCommands(const ModelRig& rig)
{
    std::vector<Posted> found;
    for (const auto& seen : rig.seen("/v1/polecenia")) {
        if (seen.method != "POST" || seen.target != "/v1/polecenia")
            continue;
        const auto body = nlohmann::json::parse(seen.body);
        const auto tresc = body["tresc"].get<std::string>();
        // The content is decoded but not parsed, because the signature covers these very bytes;
        // parsing and writing them again could change escapes or spacing.
        found.push_back({QByteArray::fromBase64(QByteArray::fromStdString(tresc), QByteArray::Base64UrlEncoding),
                         QByteArray::fromBase64(QByteArray::fromStdString(body["podpis"].get<std::string>()),
                                                QByteArray::Base64UrlEncoding),
                         tresc});
    }
    return found;
}

// Takes the first row of the fixture list and replaces only its kind and content. The id and
// description remain the fixture's, so a test that matches a path by id has to set the id itself.
RwPolecenie waiting(QString rodzaj, QString tresc)
{
    auto polecenie = test::rwDecode<RwPolecenia>(test::rwFixture("polecenia.json")).polecenia.at(0);
    polecenie.rodzaj = std::move(rodzaj);
    polecenie.tresc = std::move(tresc);
    return polecenie;
}

TEST(Commands, ContentIsSevenSortedMembersSignedUnderTheLabel)
{
    ModelRig rig;
    rig.answer("POST /v1/polecenia", {200, bodyOf("polecenie-czeka.json")});
    rig.open();
    rig.model->setKarta(cardOf("zablokuj_nadawce", {{"klucz", "K"}, {"dni", 30}}));
    test::run(rig.model->sendCommand());

    const auto posted = postedCommands(rig);
    ASSERT_EQ(posted.size(), 1u) << "a waiting command closes no report";
    const auto& command = posted.front();
    EXPECT_TRUE(command.content.startsWith(R"({"czas":)"));
    // ordered_json keeps the members as they stand in the text. The plain json type sorts its keys
    // and would hide a wrong order.
    const auto content = nlohmann::ordered_json::parse(command.content.toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : content.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"czas", "dane", "id", "powod", "rodzaj", "serwer", "v"}));
    // The card gave "klucz" before "dni"; the nested members are sorted too.
    EXPECT_EQ(content["dane"].dump(), R"({"dni":30,"klucz":"K"})");
    EXPECT_EQ(content["v"], 1);
    EXPECT_EQ(content["powod"], "spam");
    EXPECT_EQ(content["serwer"], "https://relay.example");
    EXPECT_EQ(content["czas"],
              std::chrono::duration_cast<std::chrono::seconds>(rig.clock.now().time_since_epoch()).count());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromStdString(content["id"])).hasMatch());
    // Compact, with "/" written "\/".
    EXPECT_EQ(command.content.toStdString(),
              R"({"czas":)" + content["czas"].dump() + R"(,"dane":{"dni":30,"klucz":"K"},"id":)" + content["id"].dump()
                  + R"(,"powod":"spam","rodzaj":"zablokuj_nadawce","serwer":"https:\/\/relay.example","v":1})");
    // The signature covers the label, a newline and the decoded content, not the Base64 text that
    // travels in the request.
    EXPECT_TRUE(P256::verify(rig.chip->pub(), "reruvu v1 polecenie\n" + command.content, command.podpis));
    // The text is Base64url without padding, so none of these three characters may occur.
    EXPECT_EQ(command.tresc.find_first_of("=+/"), std::string::npos);
    EXPECT_EQ(rig.chip->reasons.back(), "podpisać polecenie: Zablokuj nadawcę na 30 dni");
    ASSERT_TRUE(rig.model->karta());
    EXPECT_EQ(rig.model->karta()->wynik->stan, "czeka");
}

TEST(Commands, AnExecutedCommandClosesItsReport)
{
    struct Case {
        const char* rodzaj;
        const char* answer;
        bool closes;
    };
    // Only a command that was carried out closes the report; one passed on or still waiting does
    // not. The last kind settles the report by itself, so no second command follows even when it
    // is carried out.
    const Case cases[] = {
        {"zablokuj_nadawce", "polecenie-wykonane.json", true},
        {"zablokuj_nadawce", "polecenie-przekazane.json", false},
        {"zablokuj_nadawce", "polecenie-czeka.json", false},
        {"rozpatrz_odwolanie", "polecenie-wykonane.json", false},
    };
    for (const auto& [rodzaj, answer, closes] : cases) {
        ModelRig rig;
        rig.answer("POST /v1/polecenia", {200, bodyOf(answer)});
        rig.open();
        // The decision "odrzucone" in the data is there to be replaced: for rozpatrz_odwolanie the
        // trimmed receipt takes its place, for the other kind it stays.
        rig.model->setKarta(cardOf(rodzaj, {{"zgloszenie", "Z1"}, {"decyzja", "odrzucone"}}, QStringLiteral("Z1"),
                                   QStringLiteral("  Utrzymujemy decyzję.\n")));
        test::run(rig.model->sendCommand());
        const auto posted = postedCommands(rig);
        ASSERT_EQ(posted.size(), closes ? 2u : 1u) << rodzaj << " " << answer;
        const auto first = nlohmann::json::parse(posted[0].content.toStdString());
        EXPECT_EQ(first["dane"]["decyzja"],
                  std::string(rodzaj) == "rozpatrz_odwolanie" ? "Utrzymujemy decyzję." : "odrzucone")
            << "only the report-settling kinds carry the receipt as their decision";
        if (!closes)
            continue;
        const auto second = nlohmann::json::parse(posted[1].content.toStdString());
        EXPECT_EQ(second["rodzaj"], "zamknij_zgloszenie");
        EXPECT_EQ(second["dane"].dump(), R"({"decyzja":"Utrzymujemy decyzję.","zgloszenie":"Z1"})");
        // The close has no reason of its own from the card, whose "spam" belongs to the first
        // command; the receipt serves as both decision and reason.
        EXPECT_EQ(second["powod"], "Utrzymujemy decyzję.");
        EXPECT_NE(second["id"], first["id"]);
        EXPECT_EQ(rig.chip->reasons.back(), "zamknąć zgłoszenie");
        EXPECT_EQ(rig.model->karta()->wynik->stan, "wykonane") << "the card keeps the first command's result";
    }

    // The report's close not carried out: the command stands on its card, which says that the report is
    // still open, and why.
    const QString open = "Zgłoszenie zostaje otwarte";
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "prompt cancelled" : "close refused");
        ModelRig rig;
        auto posts = std::make_shared<int>(0);
        // Both commands are posted to the same path, so the count tells them apart: the first
        // succeeds and the close after it fails.
        rig.answer("POST /v1/polecenia", [posts](const ConsoleServer::Seen&) -> ConsoleServer::Reply {
            if (++*posts == 1)
                return {200, bodyOf("polecenie-wykonane.json")};
            return {500, R"({"blad":"wewnetrzny"})"};
        });
        rig.open();
        // Only the prompt with this reason is refused, so the first command is still signed and
        // sent. The close stops at the chip, which leaves one post instead of two.
        if (cancelled)
            rig.chip->refuseFor = QStringLiteral("zamknąć zgłoszenie");
        // No receipt is given here, and closing the report is attempted all the same.
        rig.model->setKarta(cardOf("zablokuj_nadawce", {{"klucz", "K"}}, QStringLiteral("Z1")));
        test::run(rig.model->sendCommand());
        EXPECT_EQ(postedCommands(rig).size(), cancelled ? 1u : 2u);
        EXPECT_EQ(rig.chip->reasons.back(), "zamknąć zgłoszenie");
        ASSERT_TRUE(rig.model->karta());
        EXPECT_EQ(rig.model->karta()->wynik->stan, "wykonane");
        const auto said = rig.model->karta()->zgloszenieOtwarte.value_or(QString());
        if (cancelled)
            EXPECT_EQ(said, open + ", bo jego zamknięcie nie zostało podpisane.");
        else
            EXPECT_TRUE(said.startsWith(open + ": ") && said.size() > open.size() + 2) << said.toStdString();
    }
}

TEST(Commands, TheAnswerToACommandStandsWhateverItsId)
{
    // A command the server carried out stays carried out: the card keeps the outcome, so that nobody signs
    // it again, though its id is one that no path or shell line may take.
    for (const char* fixture : {"polecenie-wykonane.json", "polecenie-czeka.json"}) {
        ModelRig rig;
        auto answer = nlohmann::json::parse(bodyOf(fixture));
        answer["id"] = "c1 f0;rm -rf /";
        rig.answer("POST /v1/polecenia", {200, answer.dump()});
        rig.open();
        rig.model->setKarta(cardOf("zmien_limit", {{"nazwa", "kody"}, {"wartosc", 5}}));
        test::run(rig.model->sendCommand());
        ASSERT_TRUE(rig.model->karta()) << fixture;
        ASSERT_TRUE(rig.model->karta()->wynik) << fixture;
        EXPECT_EQ(rig.model->karta()->wynik->stan, QString::fromStdString(answer["stan"].get<std::string>()));
        EXPECT_FALSE(rig.model->komunikat()) << fixture;
    }
    // The waiting list still leaves such a row out.
    const auto list = test::rwDecode<RwPolecenia>(R"({"polecenia":[)" + QByteArray::fromStdString([] {
                                                      auto row = nlohmann::json::parse(bodyOf("polecenie-czeka.json"));
                                                      row["id"] = "a/b";
                                                      return row.dump();
                                                  }())
                                                  + "]}");
    EXPECT_TRUE(list.polecenia.empty());
    // The row is not dropped silently: its id is reported among those left out, and the decoding
    // of the list as a whole does not fail.
    EXPECT_EQ(list.pominiete, std::vector<QString>{"a/b"});
}

TEST(Commands, ACancelledPromptSendsNothingAndADismissedCardComesBackWithItsResult)
{
    ModelRig rig;
    rig.answer("POST /v1/polecenia", {200, bodyOf("polecenie-czeka.json")});
    rig.open();
    rig.model->setKarta(cardOf("zablokuj_nadawce", {{"dni", 30}}));
    // A cancelled prompt is no error: the card stays without a result and no message appears, so
    // the same card can be sent again below.
    rig.chip->refuse = true;
    test::run(rig.model->sendCommand());
    EXPECT_TRUE(postedCommands(rig).empty());
    EXPECT_FALSE(rig.model->komunikat());
    EXPECT_FALSE(rig.model->karta()->wynik);

    rig.chip->refuse = false;
    // With the reply held, the card can be dismissed while the command is under way. The answer
    // then brings the card back with its result, so a command the server has received does not
    // vanish from view.
    rig.console.hold("/v1/polecenia");
    rig.spawn(rig.model->sendCommand());
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    rig.model->setKarta(std::nullopt);
    rig.console.release();
    ASSERT_TRUE(test::waitFor([&] { return rig.model->karta().has_value(); }));
    EXPECT_EQ(rig.model->karta()->wynik->stan, "czeka");

    // A close during the request: nothing comes back.
    rig.console.hold("/v1/polecenia");
    rig.spawn(rig.model->sendCommand());
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    rig.model->close("Zamknięty ręcznie.");
    rig.console.release();
    rig.settle();
    EXPECT_FALSE(rig.model->karta());
    EXPECT_FALSE(rig.model->komunikat());
}

TEST(Commands, ASecondKeySignsTheVeryBytesTheFirstSigned)
{
    ModelRig first;
    first.answer("POST /v1/polecenia", {200, bodyOf("polecenie-czeka.json")});
    first.open();
    first.model->setKarta(cardOf("zmien_limit", {{"nazwa", "kody"}, {"wartosc", 5}}));
    test::run(first.model->sendCommand());
    const auto sent = postedCommands(first).at(0);

    ModelRig second;
    second.answer("/v1/polecenia/c1f04b9e7a2d4c68b3e5f0a1d2c3b4a5/podpis", {200, bodyOf("polecenie-wykonane.json")});
    second.open();
    // Padded or not, the content is the same.
    for (const auto& tresc : {QString::fromStdString(sent.tresc), QString::fromLatin1(sent.content.toBase64())}) {
        auto polecenie = waiting("zmien_limit", tresc);
        polecenie.id = "c1f04b9e7a2d4c68b3e5f0a1d2c3b4a5";
        EXPECT_EQ(Reruvu::signedContent(polecenie), QString::fromUtf8(sent.content));
        test::run(second.model->cosign(polecenie));
        const auto cosigned = second.seen("/v1/polecenia/c1f04b9e7a2d4c68b3e5f0a1d2c3b4a5/podpis");
        ASSERT_FALSE(cosigned.empty());
        const auto podpis = nlohmann::json::parse(cosigned.back().body)["podpis"].get<std::string>();
        // Each rig has its own chip, so the signatures are checked against different keys; what
        // has to be equal is the message handed to the chips.
        EXPECT_EQ(second.chip->messages.back(), first.chip->messages.back()) << "identical statements";
        EXPECT_TRUE(
            P256::verify(second.chip->pub(), "reruvu v1 polecenie\n" + sent.content,
                         QByteArray::fromBase64(QByteArray::fromStdString(podpis), QByteArray::Base64UrlEncoding)));
        EXPECT_EQ(second.chip->reasons.back(), "podpisać drugim kluczem: " + polecenie.opis);
    }
}

TEST(Commands, ASecondKeyRefusesContentThatIsNotTheCommandShown)
{
    ModelRig rig;
    rig.open();
    // A message left by something else stays: the refusal itself says nothing, as the sheet shows it.
    rig.answer("/v1/teraz", {500, R"({"blad":"serwer"})"});
    test::run(rig.model->refresh(false));
    const auto before = rig.model->komunikat();
    ASSERT_TRUE(before);
    // A well-formed command of another kind: the row says zmien_limit, the content usun_konto. The
    // second text in the loop is not Base64 at all. In both cases signedContent gives nothing, so
    // nothing is signed or sent.
    const auto other = QByteArray(
        R"({"czas":1,"dane":{"urzadzenie":"x"},"id":"a","powod":"p","rodzaj":"usun_konto","serwer":"s","v":1})");
    for (const auto& tresc :
         {QString::fromLatin1(other.toBase64(QByteArray::Base64UrlEncoding)), QStringLiteral("%%%")}) {
        const auto polecenie = waiting("zmien_limit", tresc);
        EXPECT_FALSE(Reruvu::signedContent(polecenie));
        test::run(rig.model->cosign(polecenie));
        EXPECT_EQ(rig.chip->signatures, 1) << "only the login's";
        EXPECT_EQ(rig.model->komunikat(), before);
    }
    EXPECT_TRUE(rig.seen("/v1/polecenia/").empty());
}

TEST(Commands, ARejectionCarriesNoOperatorSignature)
{
    ModelRig rig;
    rig.answer("/v1/polecenia/7be2d95c04a1f3e8c6b0a9d8e7f61524/odrzuc", {200, bodyOf("polecenie-odrzucone.json")});
    rig.answer("/v1/polecenia", {200, bodyOf("polecenia.json")});
    rig.open();
    // The content is left empty because a rejection does not need it; the id alone selects the
    // command.
    auto polecenie = waiting("zmien_limit", {});
    polecenie.id = "7be2d95c04a1f3e8c6b0a9d8e7f61524";
    // Counted before the rejection, so that requests made while opening do not distort the
    // difference.
    const auto lists = rig.seen("/v1/polecenia").size();
    test::run(rig.model->reject(polecenie));
    const auto rejected = rig.seen("/v1/polecenia/7be2d95c04a1f3e8c6b0a9d8e7f61524/odrzuc");
    ASSERT_EQ(rejected.size(), 1u);
    // An operator's signature would stand in the body as "podpis"; the empty object shows there is
    // none.
    EXPECT_EQ(rejected[0].body, "{}");
    EXPECT_TRUE(rejected[0].signatureValid) << "signed by the session";
    EXPECT_EQ(rig.chip->signatures, 1) << "only the login's";
    EXPECT_EQ(rig.seen("/v1/polecenia").size(), lists + 2) << "the rejection, then the list again";
    EXPECT_EQ(rig.model->polecenia().size(), 2u);
}

} // namespace
} // namespace plivok
