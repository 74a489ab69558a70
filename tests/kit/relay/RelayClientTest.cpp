/*
 * Runs the relay client against a loopback relay and checks both directions: what a call puts on
 * the wire, and how a status or body becomes a value or a RelayAPIError. A test queues a reply
 * with `then`, runs one call to its end with `test::run` or `test::refusalOf`, and reads the
 * request back from `seen`. Replies go out in the order they were queued, one for each request, so
 * a reply has to be queued before the call it is meant for. When the queue is empty the standing
 * reply answers: 200 with `{}`, unless `always` has replaced it. The tests that build requests or
 * decode replies directly need no relay.
 */
#include "kit/relay/RelayClient.h"
#include "kit/relay/RelayRequest.h"

#include "base/Base64Url.h"

#include "tests/kit/relay/LoopbackRelay.h"
#include "tests/kit/relay/RelayTesting.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using test::LoopbackRelay;
using Case = RelayAPIError::Case;

// The relay has to be declared before the client, whose initializer asks it for its address and
// its HTTP client; the reverse order of destruction also lets the client go first. GoogleTest
// makes a new fixture for each test, so script and record start out empty.
struct RelayClientTest : ::testing::Test {
    LoopbackRelay relay;
    RelayClient client{RelayAccount{relay.server(), "tok_abc"}, relay.http()};
};

TEST(RelayRequest, EndpointKeepsOnlySchemeAndAuthority)
{
    // The path `/base/path`, the query and the fragment give way to the endpoint's path, while the
    // port 8443 and the capitals of the host stay as they were given.
    const std::pair<const char*, const char*> cases[] = {
        {"https://relay.example:8443/base/path?q=1#frag", "https://relay.example:8443/api/share"},
        {"https://relay.example", "https://relay.example/api/share"},
        {"https://Relay.Example/", "https://Relay.Example/api/share"},
    };
    for (const auto& [server, expected] : cases)
        EXPECT_EQ(RelayRequest::endpointURL(*UrlText::parse(QString(server)), u"/api/share").text(), expected);
}

TEST(RelayRequest, ErrorsAreEqualByCaseAndPayload)
{
    EXPECT_EQ(RelayAPIError::server(500), RelayAPIError::server(500));
    EXPECT_NE(RelayAPIError::server(500), RelayAPIError::server(502));
    // The second argument takes part in the comparison, and having none is different from having
    // `x`.
    EXPECT_NE(RelayAPIError::status(404, std::nullopt), RelayAPIError::status(404, "x"));
    EXPECT_EQ(RelayAPIError::status(404, "x"), RelayAPIError::status(404, "x"));
    EXPECT_NE(RelayAPIError(Case::gone), RelayAPIError(Case::locked));
}

TEST(RelayRequest, RepliesReadSnakeCaseAndUnixSeconds)
{
    // 86400.5 seconds must give 86,400,500 milliseconds, so the half second is not rounded away.
    // Both spellings of the key have to read the same.
    for (const char* reply : {R"({"expires_at":86400.5})", R"({"expiresAt":86400.5})"}) {
        const auto deadline = RelayRequest::decode<ShareDeadline>(QByteArray(reply));
        EXPECT_EQ(deadline.expiresAt.wall(), WallTime{std::chrono::milliseconds{86'400'500}}) << reply;
    }
}

TEST_F(RelayClientTest, StatusesMapToTheirCases)
{
    // For 410 the body decides: JSON with the error `locked` gives locked, while `expired`, an
    // empty body and the bare word `locked`, which is not JSON, all give gone. For 404 and 429 the
    // error text in the body changes nothing. 400, 403, 409 and 503 have no case of their own here
    // and keep their number in `server`.
    const std::tuple<int, const char*, RelayAPIError> rows[] = {
        {401, "", RelayAPIError(Case::unauthorized)},
        {404, R"({"error":"whatever"})", RelayAPIError(Case::notFound)},
        {404, "", RelayAPIError(Case::notFound)},
        {410, R"({"error":"locked"})", RelayAPIError(Case::locked)},
        {410, R"({"error":"expired"})", RelayAPIError(Case::gone)},
        {410, "", RelayAPIError(Case::gone)},
        {410, "locked", RelayAPIError(Case::gone)},
        {413, "", RelayAPIError(Case::tooLarge)},
        {429, R"({"error":"box_full"})", RelayAPIError(Case::rateLimited)},
        {507, "", RelayAPIError(Case::quota)},
        {400, R"({"error":"bad_request"})", RelayAPIError::server(400)},
        {403, "", RelayAPIError::server(403)},
        {409, "", RelayAPIError::server(409)},
        {503, "", RelayAPIError::server(503)},
    };
    for (const auto& [status, body, expected] : rows) {
        relay.then(LoopbackRelay::answer(status, body));
        EXPECT_EQ(test::refusalOf(client.deleteShare("s1")), expected) << status << " " << body;
    }
}

TEST_F(RelayClientTest, RepliesAreCappedAt256KiB)
{
    // With `announced` the reply carries its length in a header, so its size can be known before
    // the body arrives. Without it the body goes out chunked with no total, and the size shows
    // only as the bytes are counted. The cap has to hold on both paths.
    auto sized = [](std::size_t length, bool announced) {
        return [=](const httplib::Request&, httplib::Response& response) {
            if (announced) {
                response.set_content(std::string(length, 'x'), "application/octet-stream");
                return;
            }
            response.set_chunked_content_provider("application/octet-stream",
                                                  [=](std::size_t, httplib::DataSink& sink) {
                                                      const std::string chunk(length, 'x');
                                                      sink.write(chunk.data(), chunk.size());
                                                      // Ends the chunked body after this one chunk;
                                                      // without it httplib would call the provider again
                                                      // for more.
                                                      sink.done();
                                                      return true;
                                                  });
        };
    };
    auto get = [&] { return RelayRequest::make("GET", relay.server(), u"/api/health", {RelayRequest::bearer("t")}); };
    // 262,144 is 256 × 1024, and a body of exactly that size still passes. One byte more is
    // refused in both forms, and as an invalid reply, not under a case of its own for size.
    relay.then(sized(262'144, true));
    EXPECT_EQ(test::run(client.send(get())).first.size(), 262'144);
    relay.then(sized(262'144, false));
    EXPECT_EQ(test::run(client.send(get())).first.size(), 262'144);
    relay.then(sized(262'145, true));
    EXPECT_EQ(test::refusalOf(client.send(get())), RelayAPIError(Case::invalidResponse));
    relay.then(sized(262'145, false));
    EXPECT_EQ(test::refusalOf(client.send(get())), RelayAPIError(Case::invalidResponse));
    relay.then(sized(300'000, true));
    EXPECT_EQ(test::refusalOf(client.send(get())), RelayAPIError(Case::invalidResponse));
}

TEST_F(RelayClientTest, StreamResponseWithNoRoomTakesOnlyAnEmptyBody)
{
    relay.then(LoopbackRelay::answer(200, ""));
    EXPECT_EQ(test::run(RelayRequest::streamResponse(relay.http(), RelayRequest::make("GET", relay.server(), u"/x"), 0))
                  .status,
              200);
    // A single byte is already over a room of 0. At this level the caller gets ResponseTooLarge
    // itself, whereas `client.send` above reports an oversized reply as a RelayAPIError.
    relay.then(LoopbackRelay::answer(200, "x"));
    EXPECT_THROW(
        test::run(RelayRequest::streamResponse(relay.http(), RelayRequest::make("GET", relay.server(), u"/x"), 0)),
        ResponseTooLarge);
}

TEST_F(RelayClientTest, CreatesSharesWithTheBodyItNeeds)
{
    // A standing reply, because two shares are created and both may get the same answer.
    relay.always(LoopbackRelay::answer(200, R"({"id":"s1","code":"ABC123","expires_at":1000,"ttl":3600})"));
    const CreatedShare created = test::run(client.createShare(3, ShareTTL::hour));
    EXPECT_EQ(created, (CreatedShare{"s1", "ABC123", UnixTime{1000}, 3600, false}));
    (void)test::run(client.createShare(3, ShareTTL::hour, 10));

    const auto seen = relay.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/share");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok_abc");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(test::bodyOf(seen[0].body), (Json::Value{{"objects", 3}, {"ttl", 3600}}));
    // The byte count is sent only when the caller gives one: the first body has no `bytes` member
    // at all, not a null or a zero.
    EXPECT_EQ(test::bodyOf(seen[1].body), (Json::Value{{"objects", 3}, {"ttl", 3600}, {"bytes", 10}}));
}

TEST_F(RelayClientTest, CreatedShareReplies)
{
    // A missing `ttl` reads as none and a missing `after_upload` as false. The code and the
    // deadline have no such fallback: without `code`, or with `soon` as the deadline, the whole
    // reply is refused.
    const std::pair<const char*, std::optional<CreatedShare>> rows[] = {
        {R"({"id":"a","code":"C","expires_at":5})", CreatedShare{"a", "C", UnixTime{5}, std::nullopt, false}},
        {R"({"id":"a","code":"C","expires_at":5,"after_upload":false})",
         CreatedShare{"a", "C", UnixTime{5}, {}, false}},
        {R"({"id":"a","code":"C","expires_at":5,"after_upload":true,"ttl":300})",
         CreatedShare{"a", "C", UnixTime{5}, 300, true}},
        {R"({"id":"a","expires_at":5})", std::nullopt},
        {R"({"id":"a","code":"C","expires_at":"soon"})", std::nullopt},
    };
    for (const auto& [reply, expected] : rows) {
        relay.then(LoopbackRelay::answer(200, reply));
        if (expected)
            EXPECT_EQ(test::run(client.createShare(1, ShareTTL::day)), *expected) << reply;
        else
            EXPECT_EQ(test::refusalOf(client.createShare(1, ShareTTL::day)), RelayAPIError(Case::invalidResponse))
                << reply;
    }
}

// Builds a status reply with the given number of objects, the first of them without a size. For 2
// the list is `{"received":4},{"size":9,"received":9}`.
std::string statusReply(int objects)
{
    std::string list;
    for (int i = 0; i < objects; ++i)
        list += std::string(i ? "," : "") + (i == 0 ? R"({"received":4})" : R"({"size":9,"received":9})");
    return R"({"state":"uploading","expires_at":7,"ttl":60,"objects":[)" + list + "]}";
}

TEST_F(RelayClientTest, ShareStatusTakesAtMost256Objects)
{
    relay.then(LoopbackRelay::answer(200, statusReply(256)));
    const ShareStatus status = test::run(client.shareStatus("s1"));
    ASSERT_EQ(status.objects.size(), 256u);
    // An object whose size the relay does not state is kept, with the size empty and the 4
    // received bytes intact.
    EXPECT_EQ(status.objects[0], (ShareStatus::Object{std::nullopt, 4}));
    EXPECT_EQ(status.ttl, 60);
    EXPECT_EQ(relay.seen().back().header("X-Pliv-Share"), "s1");
    EXPECT_FALSE(relay.seen().back().has("Content-Type"));
    // One object over the limit refuses the reply as a whole; the list is not cut down to 256.
    relay.then(LoopbackRelay::answer(200, statusReply(257)));
    EXPECT_EQ(test::refusalOf(client.shareStatus("s1")), RelayAPIError(Case::invalidResponse));
}

TEST_F(RelayClientTest, OpeningTimes)
{
    relay.then(LoopbackRelay::answer(200, R"({"expires_at":90000})"));
    EXPECT_EQ(test::run(client.setOpens("s1", UnixTime{100.2})), UnixTime{90000});
    // The time goes out in whole seconds, rounded up: 100.2 becomes 101, so the share does not
    // open before the moment asked for. A whole 100 stays 100, as the last accepted call shows.
    EXPECT_EQ(test::bodyOf(relay.seen().back().body), (Json::Value{{"at", 101}}));

    // A deadline sent as text counts as no deadline, not as a failed call, and so does the empty
    // 204 below. Having no opening time is sent as an explicit null, so `at` is in the body either
    // way.
    relay.then(LoopbackRelay::answer(200, R"({"expires_at":"90000"})"));
    EXPECT_EQ(test::run(client.setOpens("s1", std::nullopt)), std::nullopt);
    EXPECT_EQ(test::bodyOf(relay.seen().back().body), (Json::Value{{"at", nullptr}}));

    relay.then(LoopbackRelay::answer(204, ""));
    EXPECT_EQ(test::run(client.setOpens("s1", UnixTime{100})), std::nullopt);
    EXPECT_EQ(test::bodyOf(relay.seen().back().body), (Json::Value{{"at", 100}}));

    // The leniency covers only the body of a successful reply; a refusing status still comes
    // through as an error.
    relay.then(LoopbackRelay::answer(404, R"({"error":"not_found"})"));
    EXPECT_EQ(test::refusalOf(client.setOpens("s1", std::nullopt)), RelayAPIError(Case::notFound));
}

TEST_F(RelayClientTest, ExtrasReadWhatTheRelayOffers)
{
    using enum ShareTTL;
    const ServerExtras defaults;
    // In the first row the repeated 3600 counts once, the unknown 999 is dropped, and five minutes
    // and an hour remain. A list that is empty, is not a list or holds one entry of the wrong type
    // leaves the defaults. Links need both `link` and `link_ttls`; either alone changes nothing.
    // `ask` sent as 1 is not a boolean and keeps its default, while the other members of that
    // reply still count.
    const std::pair<const char*, ServerExtras> rows[] = {
        {R"({"ttls":[3600,300,3600,999]})", {.ttls = {fiveMinutes, hour}}},
        {R"({"ttls":[]})", defaults},
        {R"({"ttls":"3600"})", defaults},
        {R"({"ttls":[300,"x"]})", defaults},
        {R"({"link":true,"link_ttls":[604800,3600]})", {.link = true, .linkTTLs = {LinkTTL::hour, LinkTTL::week}}},
        {R"({"link":true})", defaults},
        {R"({"link_ttls":[3600]})", defaults},
        {R"({"password":true,"ask":1,"opens":true,"after_upload":true,"ttls":[300]})",
         {.password = true, .opens = true, .ttls = {fiveMinutes}, .afterUpload = true}},
        {"[]", defaults},
        {"nonsense", defaults},
    };
    for (const auto& [reply, expected] : rows) {
        relay.then(LoopbackRelay::answer(200, reply));
        EXPECT_EQ(test::run(client.extras()), expected) << reply;
    }
    EXPECT_TRUE((ServerExtras{.ttls = {fiveMinutes}, .afterUpload = true}.fiveMinutesAfterUpload()));
    // Here a failing status gives the defaults, where other calls would report a refusal.
    relay.then(LoopbackRelay::answer(503, ""));
    EXPECT_EQ(test::run(client.extras()), defaults);
    EXPECT_EQ(relay.seen().back().path, "/api/health");
}

TEST_F(RelayClientTest, UnreachableRelayOffersNothingExtra)
{
    // Port 1 on this machine is expected to have no listener, so the call fails without any HTTP
    // status. Both questions must still come back with an answer, since `test::run` would let an
    // exception through and fail the test.
    RelayClient nowhere{RelayAccount{*UrlText::parse(u"https://127.0.0.1:1"), "t"}, relay.http()};
    EXPECT_EQ(test::run(nowhere.extras()), ServerExtras{});
    EXPECT_FALSE(test::run(nowhere.supportsFormat(2)));
}

TEST_F(RelayClientTest, SupportedFormats)
{
    // The list has to be sound as a whole: the text `"2"` spoils it even though the number 2
    // follows. A 401 means no, whatever its body says.
    const std::pair<LoopbackRelay::Reply, bool> rows[] = {
        {LoopbackRelay::answer(200, R"({"formats":[1,2]})"), true},
        {LoopbackRelay::answer(200, R"({"formats":[1]})"), false},
        {LoopbackRelay::answer(200, R"({"formats":[1,"2",2]})"), false},
        {LoopbackRelay::answer(401, R"({"formats":[2]})"), false},
    };
    for (const auto& [reply, expected] : rows) {
        relay.then(reply);
        EXPECT_EQ(test::run(client.supportsFormat(2)), expected);
    }
}

TEST_F(RelayClientTest, UploadRequestsCarryOneKindOfAuthorisation)
{
    const HttpRequest byUpload =
        RelayClient::uploadRequest(relay.server(), UploadAuth::upload("up-secret"), "s1", 0, 65552, 0);
    const HttpHeaders expected = {{"X-Pliv-Upload", "up-secret"}, {"X-Pliv-Share", "s1"},
                                  {"X-Pliv-Object", "0"},         {"X-Pliv-Size", "65552"},
                                  {"X-Pliv-Offset", "0"},         {"Content-Type", "application/octet-stream"}};
    // Comparing the complete list, not single headers, also proves that no Authorization header
    // goes along with the upload secret.
    EXPECT_EQ(byUpload.headers, expected);
    EXPECT_EQ(byUpload.method, "PUT");
    EXPECT_TRUE(byUpload.url.endsWith("/api/object"));

    // The member form takes server and credentials from the client's account, so the account token
    // goes first and the upload header must be absent.
    const HttpRequest byToken = client.uploadRequest("s1", 2, 10, 4);
    EXPECT_EQ(byToken.headers.front(), (std::pair<QByteArray, QByteArray>{"Authorization", "Bearer tok_abc"}));
    EXPECT_EQ(std::ranges::count(byToken.headers, QByteArray("X-Pliv-Upload"), &HttpHeaders::value_type::first), 0);
}

TEST_F(RelayClientTest, SimpleRequests)
{
    relay.then(LoopbackRelay::answer(200, R"({"device":"d-1"})"));
    EXPECT_EQ(test::run(client.currentDevice()), "d-1");
    // Nothing is queued for this call, so the standing 200 with `{}` answers it, as it does for
    // `setAsk` and `removePassword` below.
    test::run(client.deleteAccount());
    relay.then(LoopbackRelay::answer(200, R"({"expires_at":9,"ready":false})"));
    EXPECT_EQ(test::run(client.setShareTTL("s1", ShareTTL::day)), (ShareDeadline{UnixTime{9}, std::nullopt, false}));
    test::run(client.setAsk("s1", true));
    test::run(client.removePassword("s1"));
    // A 200 whose JSON lacks `device` is an invalid reply, not an empty device name.
    relay.then(LoopbackRelay::answer(200, R"({"other":1})"));
    EXPECT_EQ(test::refusalOf(client.currentDevice()), RelayAPIError(Case::invalidResponse));

    const auto seen = relay.seen();
    const std::tuple<const char*, const char*, const char*> expected[] = {
        {"GET", "/api/me", ""},
        {"DELETE", "/api/account", ""},
        {"PATCH", "/api/share", R"({"ttl":86400})"},
        {"PUT", "/api/share/ask", R"({"ask":true})"},
        {"DELETE", "/api/share/password", ""},
    };
    // The loop runs over the expected rows, so the sixth request, the refused `currentDevice`, is
    // recorded but not compared. The bodies are compared as exact text.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& [method, path, body] = expected[i];
        EXPECT_EQ(seen[i].method, method);
        EXPECT_EQ(seen[i].path, path);
        EXPECT_EQ(seen[i].body, body);
        EXPECT_EQ(seen[i].header("Authorization"), "Bearer tok_abc");
        // Content-Type must be there exactly when a body is: the two requests with JSON carry it,
        // the three without a body do not.
        EXPECT_EQ(seen[i].has("Content-Type"), *body != '\0') << path;
    }
}

TEST_F(RelayClientTest, ClaimsAreReadWhole)
{
    // 65 bytes, chosen so that the two alphabets differ: three bytes of 0xfb are `+/v7` in
    // standard base64 and `-_v7` in the URL form. With 0xfb replaced by plain letters the test
    // might not tell them apart.
    const QByteArray key = QByteArray("\x04") + QByteArray(64, '\xfb');
    const std::string unpadded = Base64Url::encode(key).toStdString();
    const std::string standard = key.toBase64().toStdString(); // with "=", "+" and "/"
    const std::string salt = Base64Url::encode(QByteArray(16, 's')).toStdString();
    const auto claim = [](const std::string& pub, const Json::Value& extra = Json::Value::object()) {
        Json::Value item{{"id", "c"}, {"pub", pub}, {"browser", "safari"}, {"os", "ios"}, {"created_at", 5}};
        // Members of `extra` replace those of the same name or are added, so a case can swap the
        // key, null a field or bring in a salt.
        item.update(extra);
        return item;
    };
    const auto listing = [](std::vector<Json::Value> items) {
        return LoopbackRelay::answer(200, Json::Value{{"claims", items}}.dump());
    };

    // The same key comes once in each alphabet and must give the same bytes. The third claim has a
    // null `created_at` beside `createdAt` 7, and the 7 has to win.
    relay.then(listing({claim(unpadded), claim(standard, {{"salt", salt}}),
                        claim(unpadded, {{"createdAt", 7}, {"created_at", nullptr}})}));
    const auto claims = test::run(client.pendingClaims("s1", false));
    ASSERT_EQ(claims.size(), 3u);
    EXPECT_EQ(claims[0].publicKey, key);
    EXPECT_EQ(claims[1].publicKey, key);
    EXPECT_FALSE(claims[0].salt);
    EXPECT_EQ(claims[1].salt, QByteArray(16, 's'));
    EXPECT_EQ(claims[1].emoji.size(), 4);
    EXPECT_EQ(claims[0].deviceLabel, u"Safari na iPhonie");
    EXPECT_EQ(claims[2].createdAt, UnixTime{7});
    const auto asked = relay.seen().back();
    EXPECT_EQ(asked.path, "/api/claims");
    EXPECT_EQ(asked.header("X-Pliv-Share"), "s1");
    // Not waiting is said with an explicit 0; when waiting is wanted the header is left out, as
    // checked below.
    EXPECT_EQ(asked.header("X-Pliv-Wait"), "0");

    relay.then(listing({}));
    EXPECT_TRUE(test::run(client.pendingClaims("s1", true)).empty());
    EXPECT_FALSE(relay.seen().back().has("X-Pliv-Wait"));

    // One salt that does not read, or a key that is not base64 at all, fails the whole list.
    const Json::Value unreadable[] = {
        {{"salt", nullptr}},      {{"salt", Base64Url::encode(QByteArray(15, 's')).toStdString()}},
        {{"salt", salt + "="}},   {{"salt", "+" + salt.substr(1)}},
        {{"pub", "not base64!"}},
    };
    // The salt is held to a stricter form than the key: 16 bytes in unpadded URL base64. So 15
    // bytes, a trailing `=`, a `+` from the other alphabet and a null are all refused, although a
    // claim with no salt at all is fine. The sound claim placed first shows that the list is not
    // trimmed to its good entries.
    for (const Json::Value& extra : unreadable) {
        relay.then(listing({claim(unpadded), claim(unpadded, extra)}));
        EXPECT_EQ(test::refusalOf(client.pendingClaims("s1", false)), RelayAPIError(Case::invalidResponse))
            << extra.dump();
    }
}

TEST_F(RelayClientTest, ClaimAnswersAndPasswordsTravelInBase64Url)
{
    // No answer stands for a refusal, and the body then holds `approve` alone, with no key
    // members.
    test::run(client.answerClaim("s1", "c1", std::nullopt));
    test::run(client.answerClaim("s1", "c1", ClaimAnswer{QByteArray(65, '\xfb'), QByteArray(60, '\xff')}));
    test::run(client.setPassword("s1", {QByteArray(16, '\xfe'), 600'000, QByteArray(32, 'v')}));

    const auto seen = relay.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/api/claim/answer");
    EXPECT_EQ(seen[0].header("X-Pliv-Claim"), "c1");
    EXPECT_EQ(test::bodyOf(seen[0].body), (Json::Value{{"approve", false}}));
    const Json::Value approved = test::bodyOf(seen[1].body);
    EXPECT_EQ(approved["approve"], true);
    // 65 bytes are 21 groups of three and two bytes over: 84 + 3 = 87 characters, where padding
    // would make 88. The 60 bytes of `wrapped` fill 20 groups exactly and give 80.
    EXPECT_EQ(approved["sender_pub"].get<std::string>().size(), 87u);
    EXPECT_EQ(approved["wrapped"].get<std::string>().size(), 80u);
    // The bytes are all 0xff, which standard base64 would write as nothing but `/`, so the wrong
    // alphabet cannot slip through here.
    EXPECT_EQ(approved["wrapped"].get<std::string>().find_first_of("+/="), std::string::npos);
    const Json::Value password = test::bodyOf(seen[2].body);
    EXPECT_EQ(seen[2].method, "PUT");
    EXPECT_EQ(seen[2].path, "/api/share/password");
    // Three bytes of 0xfe encode to `_v7-`. Sixteen bytes make five such groups and one byte over,
    // which gives `_g`: 22 characters and no padding.
    EXPECT_EQ(password["salt"], "_v7-_v7-_v7-_v7-_v7-_g");
    EXPECT_EQ(password["iterations"], 600'000);
}

} // namespace
} // namespace plivok
