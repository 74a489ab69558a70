/*
 * Runs NameDirectory against a relay on the loopback interface and checks both directions: the
 * requests it sends and the results or errors it makes of the replies. A test queues replies on
 * the relay, runs one directory call to its end, and then reads what the relay saw. Signed bodies
 * are verified with the person's public key, and looked-up cards are built and signed here, so
 * that each part can be made wrong on its own. A separate transport that only fails covers errors
 * that never reach a server.
 */
#include "kit/ownid/NameDirectory.h"
#include "kit/identity/DeviceIdentity.h"
#include "platform/HttpError.h"

#include "tests/kit/ownid/OwnTesting.h"
#include "tests/kit/relay/LoopbackRelay.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;
using Case = NameDirectoryError::Case;

template <class T>
std::optional<Case> failure(Task<T> task)
{
    // Only NameDirectoryError becomes a result. An HttpError or anything else passes through and
    // fails the test, so a match also proves that the error was translated.
    try {
        test::run(std::move(task));
    } catch (const NameDirectoryError& error) {
        return error.which();
    }
    return std::nullopt;
}

/// A person card with an @name, signed by `who`.
SignedPersonCard namedCard(const PersonIdentity& who, std::optional<QString> handle, std::int64_t seq = 4,
                           bool mainHasBox = true)
{
    PersonCard card;
    card.person = who.publicKey();
    card.seq = seq;
    card.at = startSecond;
    card.born = who.born();
    card.name = QStringLiteral("Ala");
    card.handle = std::move(handle);
    PersonCard::Device main = device(1, DeviceKind::iphone);
    // A main device without a server and a box cannot be reached, which the lookup test needs as a
    // reason for refusal.
    if (!mainHasBox) {
        main.server.reset();
        main.box.reset();
    }
    // The main device is deliberately not the first, so code that takes the first device instead
    // of the one named by the key is caught.
    card.devices = {device(2), main};
    card.main = main.pub;
    // Signing comes last because the signature covers the card as it stands; a later change to a
    // field would not be in the signed bytes.
    return SignedPersonCard::sign(card, who);
}

// The relay is declared first because the directory's initialiser asks it for its server and
// transport. Members are also destroyed in reverse, so the relay outlives the directory.
struct NameDirectoryTest : ::testing::Test {
    LoopbackRelay relay;
    NameDirectory directory{relay.server(), relay.http()};
    PersonIdentity ala = person(7);

    [[nodiscard]] Json::Value body(std::size_t index = 0) const
    {
        // An index beyond the requests seen throws, so a request that was never sent fails the
        // test instead of reading stray memory.
        return Json::parse(QByteArray::fromStdString(relay.seen().at(index).body));
    }
};

TEST_F(NameDirectoryTest, FreeNamesAskedInNormalForm)
{
    relay.then(LoopbackRelay::answer(204));
    EXPECT_TRUE(test::run(directory.isFree(QStringLiteral(" @Kot"), QStringLiteral("tok"))));
    const auto seen = relay.seen().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/api/name/free");
    // The name travels without its space, @ and capital, in a header and not in the path.
    EXPECT_EQ(seen.header("X-Pliv-Name"), "kot");
    EXPECT_EQ(seen.header("Authorization"), "Bearer tok");

    relay.then(LoopbackRelay::answer(409, R"({"error":"taken"})"));
    // Here a taken name is an answer and not an error; has_name with the same status is thrown.
    EXPECT_FALSE(test::run(directory.isFree(QStringLiteral("kot"), QStringLiteral("tok"))));
    relay.then(LoopbackRelay::answer(409, R"({"error":"has_name"})"));
    EXPECT_EQ(failure(directory.isFree(QStringLiteral("kot"), QStringLiteral("tok"))), Case::hasName);

    EXPECT_EQ(failure(directory.isFree(QStringLiteral("ab"), QStringLiteral("tok"))), Case::badName);
    // "ab" was refused before a request was made, so the relay has still seen only three.
    EXPECT_EQ(relay.count(), 3u);
}

TEST_F(NameDirectoryTest, RefusalsMapToTheirCases)
{
    // The seq of 9 is above the default of 4, so this is the newer card a server would send along
    // with a stale reply.
    const SignedPersonCard newer = namedCard(ala, QStringLiteral("kot"), 9);
    const std::string stale = R"({"error":"stale","card":")" + Base64Url::encode(newer.bytes).toStdString()
                              + R"(","sig":")" + Base64Url::encode(newer.sig).toStdString() + "\"}";
    // The same card with 64 bytes that are no signature of it. The reply must not be believed, so
    // it counts as unavailable and not as stale.
    const std::string forged = R"({"error":"stale","card":")" + Base64Url::encode(newer.bytes).toStdString()
                               + R"(","sig":")" + Base64Url::encode(QByteArray(64, 'x')).toStdString() + "\"}";
    // The status is weighed before the error word: 404 with bad_name is still notFound, and 500
    // with taken is unavailable. A word that is unknown for its status falls back to the plain
    // meaning. Among the 200 replies, one proof is a byte short and another has the right 72 bytes
    // but a padding sign, which this Base64 form does not take.
    const std::tuple<int, std::string, Case> cases[] = {
        {409, R"({"error":"taken"})", Case::taken},
        {409, R"({"error":"has_name"})", Case::hasName},
        {409, R"({"error":"other"})", Case::unavailable},
        {409, stale, Case::stale},
        {409, forged, Case::unavailable},
        {404, "", Case::notFound},
        {404, R"({"error":"bad_name"})", Case::notFound},
        {400, R"({"error":"bad_name"})", Case::badName},
        {400, "", Case::unavailable},
        {429, "", Case::rateLimited},
        {429, R"({"error":"too_soon"})", Case::tooSoon},
        {500, R"({"error":"taken"})", Case::unavailable},
        {200, R"({"proof":")" + Base64Url::encode(QByteArray(71, 'p')).toStdString() + "\"}", Case::unavailable},
        {200, R"({"proof":")" + Base64Url::encode(QByteArray(72, 'p')).toStdString() + "=\"}", Case::unavailable},
        {200, "[]", Case::unavailable},
    };
    for (const auto& [status, reply, expected] : cases) {
        relay.then(LoopbackRelay::answer(status, reply));
        try {
            // Each call is given a copy of the identity, so the one in the fixture can still be
            // used for the next row.
            test::run(directory.renewProof(QStringLiteral("kot"), ala.copy(), at(startSecond)));
            ADD_FAILURE() << status << " " << reply;
        } catch (const NameDirectoryError& error) {
            EXPECT_EQ(error.which(), expected) << status << " " << reply;
            // A stale error carries the server's card, so the caller can go on from it without
            // asking again.
            if (expected == Case::stale)
                EXPECT_EQ(error.card(), newer);
        }
    }
}

/// A transport that fails every exchange with what it is given.
class FailingHttp final : public HttpClient {
public:
    explicit FailingHttp(std::function<void()> fail) : fail_(std::move(fail)) {}
    Task<HttpResponse> send(HttpRequest) override
    {
        // The co_return below makes this a coroutine, so what is thrown here goes into the task
        // and comes out where it is awaited, as with a real exchange.
        fail_();
        co_return HttpResponse{};
    }

private:
    std::function<void()> fail_;
};

TEST(NameDirectoryTransport, EveryFailureButACancellationIsUnavailable)
{
    // The last two are not HttpError at all; they stand for failures raised by code that runs
    // during the exchange.
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"offline", [] { throw HttpError(HttpError::Code::offline, {}); }},
        {"too large", [] { throw HttpError(HttpError::Code::tooLarge, {}); }},
        {"a sink's failure", [] { throw std::runtime_error("disk full"); }},
        {"a body reader's failure", [] { throw JsonError(JsonError::Case::corrupted, {}); }},
    };
    for (const auto& [what, fail] : rows) {
        FailingHttp http{fail};
        NameDirectory directory{*UrlText::parse(u"https://relay.example"), http};
        EXPECT_EQ(failure(directory.isFree(QStringLiteral("kot"), QStringLiteral("tok"))), Case::unavailable) << what;
    }

    // Cancellation must come through unchanged, as HttpError. Turned into unavailable, it would
    // look like a server problem to a caller who stopped the call on purpose.
    FailingHttp cancelled{[] { throw HttpError(HttpError::Code::cancelled, {}); }};
    NameDirectory directory{*UrlText::parse(u"https://relay.example"), cancelled};
    try {
        test::run(directory.isFree(QStringLiteral("kot"), QStringLiteral("tok")));
        ADD_FAILURE() << "a cancelled exchange gave an answer";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.code(), HttpError::Code::cancelled);
    }
}

TEST_F(NameDirectoryTest, CardBodiesSignTheFindValue)
{
    const QByteArray proof(72, 'p');
    const std::string reply = R"({"proof":")" + Base64Url::encode(proof).toStdString() + "\"}";
    const SignedPersonCard card = namedCard(ala, QStringLiteral("kot"));
    relay.always(LoopbackRelay::answer(200, reply));

    EXPECT_EQ(test::run(directory.claim(card, std::nullopt, ala.copy(), QStringLiteral("tok"))), proof);
    EXPECT_EQ(relay.seen().at(0).method, "POST");
    EXPECT_EQ(relay.seen().at(0).header("Authorization"), "Bearer tok");
    // The whole body is compared, so a claim without a find value must not carry extra keys such
    // as an empty find.
    EXPECT_EQ(body(0), Json::parse(R"({"card":")" + Base64Url::encode(card.bytes).toUtf8() + R"(","sig":")"
                                   + Base64Url::encode(card.sig).toUtf8() + "\"}"));

    const QByteArray post(32, 'f');
    // Both forms are tried: no find value, which is still sent as an empty string, and one of 32
    // bytes.
    const std::pair<QString, QByteArray> finds[] = {{QString(), {}}, {Base64Url::encode(post), post}};
    for (const auto& [find, bytes] : finds) {
        test::run(directory.update(card, find, ala.copy()));
        const Json::Value sent = body(relay.count() - 1);
        EXPECT_EQ(relay.seen().back().method, "PUT");
        // An update has no bearer token; its signature is what ties it to the person.
        EXPECT_FALSE(relay.seen().back().has("Authorization"));
        EXPECT_EQ(sent["find"], find.toStdString());
        // The signed bytes are the handle, a zero byte and the card's seq of 4 as eight bytes,
        // highest first. The length of 12 has to be given, because the text would otherwise end at
        // the first zero. The find value follows as raw bytes, not as its Base64 text.
        QByteArray payload("kot\0\0\0\0\0\0\0\0\x04", 12);
        payload.append(bytes);
        const auto sig = Base64Url::decode(QString::fromStdString(sent["find_sig"].get<std::string>()));
        EXPECT_TRUE(PersonIdentity::verify(*sig, SigningLabel::find, payload, bytesOf(ala.publicKey())));
    }

    // A find value of 31 bytes and a card without a handle are both refused locally, so the count
    // of requests must not move.
    const auto before = relay.count();
    EXPECT_EQ(failure(directory.claim(card, Base64Url::encode(QByteArray(31, 'f')), ala.copy(), {})),
              Case::unavailable);
    EXPECT_EQ(failure(directory.update(namedCard(ala, std::nullopt), QString(), ala.copy())), Case::unavailable);
    EXPECT_EQ(relay.count(), before);
}

TEST_F(NameDirectoryTest, TimedBodiesCutToWholeSeconds)
{
    relay.always(LoopbackRelay::answer(200));
    // 1900 ms becomes second 1 by cutting; rounding would give 2. The body and the signed bytes
    // must hold the same number.
    test::run(directory.release(QStringLiteral("kot"), ala.copy(), WallTime{std::chrono::milliseconds{1900}}));
    const auto seen = relay.seen().at(0);
    EXPECT_EQ(seen.method, "DELETE");
    EXPECT_EQ(seen.path, "/api/name");
    const Json::Value sent = body();
    EXPECT_EQ(sent["handle"], "kot");
    EXPECT_EQ(sent["at"], 1);
    const auto sig = Base64Url::decode(QString::fromStdString(sent["sig"].get<std::string>()));
    EXPECT_TRUE(PersonIdentity::verify(*sig, SigningLabel::release, QByteArray("kot\0\0\0\0\0\0\0\0\x01", 12),
                                       bytesOf(ala.publicKey())));
}

TEST_F(NameDirectoryTest, RepliesAreCappedAtTheLimit)
{
    const auto padded = [](std::size_t size) {
        std::string body = R"({"names":true,"x":")";
        // The two bytes taken off are the closing quote and brace, so the text is exactly the size
        // asked for. A size below that of the fixed parts would wrap around.
        body += std::string(size - body.size() - 2, 'x');
        return body + "\"}";
    };
    relay.then(LoopbackRelay::answer(200, padded(262'144)));
    EXPECT_TRUE(test::run(directory.namesAvailable()));
    // One byte over the limit makes the whole reply unusable, although its JSON is valid and says
    // true.
    relay.then(LoopbackRelay::answer(200, padded(262'145)));
    EXPECT_FALSE(test::run(directory.namesAvailable()));

    // The text "true" is not the boolean, a missing key means no, and a 503 outweighs what its
    // body says.
    const std::pair<int, std::string> unavailable[] = {
        {200, R"({"names":"true"})"}, {200, R"({})"}, {503, R"({"names":true})"}};
    for (const auto& [status, reply] : unavailable) {
        relay.then(LoopbackRelay::answer(status, reply));
        EXPECT_FALSE(test::run(directory.namesAvailable())) << reply;
    }
    EXPECT_EQ(relay.seen().at(0).path, "/api/health");
}

TEST_F(NameDirectoryTest, LookupGivesOnlyAProvenReachableCard)
{
    // The name in the proof is given apart from the one on the card, so that the two can disagree.
    const auto reply = [&](const SignedPersonCard& card, const char* handle, bool withFind) {
        Json::Value object = Json::Value::object();
        object["card"] = Base64Url::encode(card.bytes).toStdString();
        object["sig"] = Base64Url::encode(card.sig).toStdString();
        object["proof"] = Base64Url::encode(nameProof(QString::fromLatin1(handle), ala.publicKey(), startSecond + 1000))
                              .toStdString();
        if (withFind)
            object["find"] = Base64Url::encode(QByteArray(32, 'f')).toStdString();
        return Json::dump(object).toStdString();
    };
    relay.then(LoopbackRelay::answer(200, reply(namedCard(ala, QStringLiteral("kot")), "kot", true)));
    const auto found = test::run(directory.lookUp(QStringLiteral("@kot"), trustedKeys(), at(startSecond)));
    // The result is addressed to the main device, key 1, although device 2 comes first in the
    // card.
    EXPECT_EQ(found.card.pub, keyOf(1));
    // The find value from the reply becomes the post of the card.
    EXPECT_EQ(found.card.post, Base64Url::encode(QByteArray(32, 'f')));
    EXPECT_EQ(found.card.name, u"Ala");
    EXPECT_EQ(found.card.provenPerson(trustedKeys(), at(startSecond))->handle, u"kot");
    EXPECT_EQ(relay.seen().at(0).header("X-Pliv-Name"), "kot");

    // One thing is wrong in each: no find value, a consistent card and proof for a name that was
    // not asked for, a main device that cannot be reached, and a proof for a different name than
    // the card's. All give the same notFound.
    const std::string refused[] = {
        reply(namedCard(ala, QStringLiteral("kot")), "kot", false),
        reply(namedCard(ala, QStringLiteral("kotek")), "kotek", true),
        reply(namedCard(ala, QStringLiteral("kot"), 4, false), "kot", true),
        reply(namedCard(ala, QStringLiteral("kot")), "kit", true),
    };
    for (const auto& each : refused) {
        relay.then(LoopbackRelay::answer(200, each));
        EXPECT_EQ(failure(directory.lookUp(QStringLiteral("kot"), trustedKeys(), at(startSecond))), Case::notFound);
    }
    // The reply that succeeded above fails when no key is trusted, so the proof really is checked
    // against the keys passed in.
    relay.then(LoopbackRelay::answer(200, reply(namedCard(ala, QStringLiteral("kot")), "kot", true)));
    EXPECT_EQ(failure(directory.lookUp(QStringLiteral("kot"), {}, at(startSecond))), Case::notFound);
}

TEST(SameServer, ComparesSchemeHostAndPortOnly)
{
    // A missing port counts as the default of the scheme, 443 or 80, and an escaped letter in the
    // host is decoded first, so "%6C" equals "l". The scheme has to match even when the ports do.
    // An address without a host is no server, so it is not even the same as itself.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"HTTPS://Relay.Example/some/path", "https://relay.example:443/other", true},
        {"https://relay.example", "https://relay.example:8443", false},
        {"http://relay.example", "http://relay.example:443", false},
        {"http://relay.example", "http://relay.example:80/x", true},
        {"https://re%6Cay.example", "https://relay.example", true},
        {"https://relay.example", "http://relay.example:443", false},
        {"mailto:a@relay.example", "mailto:a@relay.example", false},
    };
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(sameServer(*UrlText::parse(QString::fromLatin1(a)), *UrlText::parse(QString::fromLatin1(b))), same)
            << a << " " << b;
}

} // namespace
} // namespace plivok
