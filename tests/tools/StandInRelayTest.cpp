/*
 * Drives a StandInRelay over real HTTPS on the loopback address and checks the statuses, error
 * codes and bodies its clients depend on. The fixture starts a new relay for each test, with its
 * own certificate authority, account token and mailbox secrets; call() sends JSON requests and
 * upload() raw object bytes. Most mailbox tests follow one path: openBox() registers the mailbox,
 * parcel() announces a share to it, and upload() fills the share. Faults, claims and expiry are
 * set directly on the relay object, not through a route.
 */
#include "tools/relay/StandInRelay.h"
#include "base/Base64Url.h"
#include "base/Random.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SignedPersonCard.h"
#include "tools/relay/ThrowawayAuthority.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>

using namespace plivok;
using Reply = nlohmann::json;

namespace {

// The count is of random bytes, so the text that comes back is longer than it.
std::string id(qsizetype count)
{
    return Base64Url::encode(Random::bytes(count)).toStdString();
}

// The members are shared by the helpers and changed by some tests: replacing token changes what
// bearer() sends from then on, and replacing relay changes the port client() connects to.
class Relay : public testing::Test {
protected:
    // The authority is made first because the relay serves its certificate and client() trusts
    // nothing else. The relay is started before a test can ask for its port.
    void SetUp() override
    {
        const auto folder = test::freshFolder("relay");
        authority = ThrowawayAuthority::make(folder / "ca");
        StandInRelay::Options options{folder / "data", authority.certificate, authority.key};
        // Short enough for an empty listing to end well inside the client's read timeout of 10
        // seconds. HoldsAnEmptyListingUntilADeliveryArrives measures this very wait.
        options.listingWait = std::chrono::milliseconds(400);
        // RefusesAParcelToAFullMailbox fills the mailbox with exactly this many parcels.
        options.boxLimit = 2;
        relay = std::make_unique<StandInRelay>(options);
        relay->start();
        token = relay->addAccount();
    }

    // A new client and connection for each request, so a reply cut off on purpose leaves nothing
    // broken for the next one, and a held request can wait in another thread meanwhile.
    std::unique_ptr<httplib::SSLClient> client() const
    {
        auto made = std::make_unique<httplib::SSLClient>("127.0.0.1", relay->port());
        made->set_ca_cert_path(authority.authority.c_str());
        made->enable_server_certificate_verification(true);
        // In seconds. A relay that stops answering gives an empty result rather than a test that
        // hangs.
        made->set_read_timeout(10);
        return made;
    }

    // Without a body, DELETE sends none, while POST, PATCH and PUT send an empty one. Any method
    // not named below goes out as PUT. The result is empty when no answer came, so it has to be
    // tested before use wherever that can happen.
    httplib::Result call(const char* method, const char* path, const httplib::Headers& headers = {},
                         const Reply* body = nullptr)
    {
        auto c = client();
        const std::string text = body ? body->dump() : std::string();
        // Copied to a string because == on two char pointers would compare addresses, not text.
        const std::string m = method;
        if (m == "GET")
            return c->Get(path, headers);
        if (m == "DELETE")
            return body ? c->Delete(path, headers, text, "application/json") : c->Delete(path, headers);
        if (m == "POST")
            return c->Post(path, headers, text, "application/json");
        if (m == "PATCH")
            return c->Patch(path, headers, text, "application/json");
        return c->Put(path, headers, text, "application/json");
    }

    /// A member of an answer's JSON body, looked up first: the test fails, and it is null, when no answer
    /// came or the body lacks it.
    static Reply member(const httplib::Result& result, const char* name)
    {
        if (!result) {
            ADD_FAILURE() << "no answer for " << name << ": " << httplib::to_string(result.error());
            return nullptr;
        }
        // With exceptions off, text that isn't JSON gives a discarded value, which is no object
        // and so ends in the failure below.
        const Reply body = Reply::parse(result->body, nullptr, false);
        if (!body.is_object() || !body.contains(name)) {
            ADD_FAILURE() << "no " << name << " in the answer " << result->status << " " << result->body;
            return nullptr;
        }
        return body[name];
    }

    // The code under "error", or an empty string when the body is not an object or lacks it.
    // Unlike member(), it needs a result that holds an answer.
    static std::string error(const httplib::Result& result)
    {
        const Reply body = Reply::parse(result->body, nullptr, false);
        return body.is_object() && body.contains("error") ? body["error"].get<std::string>() : std::string();
    }

    httplib::Headers bearer() const { return {{"Authorization", "Bearer " + token}}; }
    httplib::Headers mailbox() const { return {{"X-Pliv-Box", box}, {"X-Pliv-Box-Key", key}}; }

    // Has to run before parcel(), which names this box and its post secret. The ASSERT leaves only
    // this helper, so the test itself goes on after a failure.
    void openBox()
    {
        const Reply body{{"box", box}, {"key", key}, {"post", post}};
        ASSERT_EQ(call("PUT", "/api/box", bearer(), &body)->status, 200);
    }

    /// A parcel to the open mailbox; its share id, upload secret and delivery id.
    std::array<std::string, 3> parcel(int objects = 1)
    {
        const std::string share = id(16);
        // No account token goes with it: the box and its post secret are what the parcel shows.
        // With another post value the relay answers 403 unknown_poster, as the table of refusals
        // checks.
        const Reply body{{"share", share}, {"objects", objects}, {"box", box}, {"post", post},
                         {"from", id(32)}, {"sealed", id(80)},   {"bytes", 10}};
        const auto result = call("POST", "/api/parcel", {}, &body);
        // member() gives null when something is missing; turning that into an empty string lets
        // the failure it has recorded stand, where get() would throw.
        const auto text = [](const Reply& value) { return value.is_string() ? value.get<std::string>() : ""; };
        return {share, text(member(result, "upload")), text(member(result, "delivery"))};
    }

    // size is the length of the whole object and offset the place where these bytes begin, so
    // "456789" with size 10 and offset 4 sends the last six of ten. The body is raw bytes, which
    // is why this doesn't go through call().
    httplib::Result upload(const std::string& share, const std::string& secret, const std::string& bytes,
                           std::int64_t size, std::int64_t offset, int object = 0)
    {
        const httplib::Headers headers{{"X-Pliv-Upload", secret},
                                       {"X-Pliv-Share", share},
                                       {"X-Pliv-Object", std::to_string(object)},
                                       {"X-Pliv-Size", std::to_string(size)},
                                       {"X-Pliv-Offset", std::to_string(offset)}};
        return client()->Put("/api/object", headers, bytes, "application/octet-stream");
    }

    // Kept beside the relay because client() reads its certificate path for each connection and
    // one test builds a second relay from it.
    ThrowawayAuthority authority;
    std::unique_ptr<StandInRelay> relay;
    std::string token;
    // Drawn anew for each test object: the mailbox's id, the key its owner shows, and the secret a
    // sender shows.
    std::string box = id(16), key = id(32), post = id(32);
};

// The rows share one mailbox and one parcel to which no bytes were uploaded, hence the 409
// incomplete when its object is fetched. All rows expect a refusal, so none should change what a
// later row relies on.
TEST_F(Relay, RefusesWhatTheClientsTellApart)
{
    openBox();
    const Reply posterBody{{"post", id(32)}};
    const auto [share, secret, delivery] = parcel();
    struct Case {
        const char* method;
        const char* path;
        httplib::Headers headers;
        std::optional<Reply> body;
        int status;
        const char* code;
    };
    // Neighbouring rows differ in one detail that changes the answer: a known box with a wrong key
    // gives 401, an unknown box with the right key 404. The ttl values 5 and 999 are refused here,
    // while 3600 and 86400 are accepted in AnswersWhatEveryRouteReturns.
    const Case cases[] = {
        {"GET", "/api/me", {{"Authorization", "Bearer nope"}}, {}, 401, "unauthorized"},
        {"POST", "/api/device", bearer(), Reply{{"kind", "toaster"}}, 400, "bad_request"},
        {"PUT",
         "/api/box",
         {{"Authorization", "Bearer " + relay->addAccount()}},
         Reply{{"box", box}, {"key", id(32)}, {"post", id(32)}},
         409,
         "taken"},
        {"DELETE", "/api/box", {{"X-Pliv-Box", box}, {"X-Pliv-Box-Key", id(32)}}, {}, 401, "unauthorized"},
        {"DELETE", "/api/box", {{"X-Pliv-Box", id(16)}, {"X-Pliv-Box-Key", key}}, {}, 404, "not_found"},
        {"DELETE", "/api/poster", {{"X-Pliv-Box", id(16)}, {"X-Pliv-Box-Key", key}}, posterBody, 404, "not_found"},
        {"PATCH", "/api/poster", mailbox(), Reply{{"post", post}, {"ttl", 3600}}, 404, "not_found"},
        {"POST", "/api/poster", mailbox(), Reply{{"post", id(32)}, {"kind", "link"}, {"ttl", 5}}, 400, "bad_request"},
        {"PUT", "/api/box/push", mailbox(), Reply::object(), 400, "bad_request"},
        {"POST",
         "/api/push/handle",
         {},
         Reply{{"token", "ab"}, {"env", "moon"}, {"kind", "alert"}},
         400,
         "bad_request"},
        {"POST",
         "/api/parcel",
         {},
         Reply{{"share", id(16)}, {"objects", 1}, {"box", box}, {"post", id(32)}, {"from", id(32)}, {"sealed", id(8)}},
         403,
         "unknown_poster"},
        {"POST",
         "/api/parcel",
         {},
         Reply{{"share", share}, {"objects", 1}, {"box", box}, {"post", post}, {"from", id(32)}, {"sealed", id(8)}},
         409,
         "taken"},
        {"POST", "/api/delivery/receipt", mailbox(), Reply{{"result", "received"}}, 404, "not_found"},
        {"GET", "/api/delivery", {{"X-Pliv-Delivery", delivery}, {"X-Pliv-Upload", "wrong"}}, {}, 401, "unauthorized"},
        {"PUT", "/api/delivery/activity", {{"X-Pliv-Delivery", id(16)}}, Reply{{"handle", nullptr}}, 404, "not_found"},
        {"GET", "/api/share", {{"X-Pliv-Share", id(16)}}, {}, 404, "not_found"},
        {"DELETE", "/api/share", {{"X-Pliv-Share", share}}, {}, 401, "unauthorized"},
        {"PUT",
         "/api/share/opens",
         {{"X-Pliv-Share", share}, {"X-Pliv-Upload", secret}},
         Reply::object(),
         400,
         "bad_request"},
        {"POST", "/api/share", bearer(), Reply{{"objects", 1}, {"ttl", 999}}, 400, "bad_request"},
        {"GET", "/api/object", {{"X-Pliv-Share", share}, {"X-Pliv-Object", "0"}}, {}, 409, "incomplete"},
        {"GET", "/api/name", {{"X-Pliv-Name", "nobody"}}, {}, 404, "not_found"},
        {"GET", "/api/name/free", {{"Authorization", "Bearer " + token}, {"X-Pliv-Name", "a"}}, {}, 400, "bad_name"},
        {"POST", "/api/name", bearer(), Reply{{"card", id(20)}, {"sig", id(64)}}, 400, "bad_request"},
        {"POST", "/api/name/proof", {}, Reply{{"handle", "nobody"}, {"at", 1}, {"sig", id(64)}}, 404, "not_found"},
        {"POST",
         "/api/account",
         {},
         Reply{{"challenge", id(32)}, {"key_id", "k"}, {"attestation", "AA=="}},
         400,
         "bad_request"},
    };
    for (const auto& c : cases) {
        // A row with no body passes null, whereas Reply::object() sends an actual `{}`, so those
        // rows test missing members and not a missing body.
        const auto result = call(c.method, c.path, c.headers, c.body ? &*c.body : nullptr);
        ASSERT_TRUE(result) << c.method << ' ' << c.path;
        EXPECT_EQ(result->status, c.status) << c.method << ' ' << c.path << ' ' << result->body;
        EXPECT_EQ(error(result), c.code) << c.method << ' ' << c.path;
    }
}

// One long run in which later requests use what earlier ones returned: a challenge, the account
// made from it, a mailbox, a share, a claim on that share, and at last the removal of share and
// account. Moving a step can break those after it.
TEST_F(Relay, AnswersWhatEveryRouteReturns)
{
    const auto challenge = call("POST", "/api/account/challenge", {}, nullptr);
    const std::string issued = Reply::parse(challenge->body)["challenge"];
    const Reply registration{{"challenge", issued}, {"key_id", "key"}, {"attestation", "AAEC"}};
    const auto created = call("POST", "/api/account", {}, &registration);
    ASSERT_EQ(created->status, 200);
    // From here bearer() speaks for the account just created, not the one from SetUp, so the
    // DELETE at the end removes this one.
    token = Reply::parse(created->body)["token"];
    EXPECT_EQ(call("POST", "/api/account", {}, &registration)->status, 400) << "a challenge serves once";

    const Reply kind{{"kind", "mac"}};
    const auto device = call("POST", "/api/device", bearer(), &kind);
    EXPECT_FALSE(Reply::parse(device->body)["token"].get<std::string>().empty());
    EXPECT_TRUE(Reply::parse(call("GET", "/api/me", bearer())->body)["device"].is_string());

    const auto health = Reply::parse(call("GET", "/api/health")->body);
    // Two plain numbers in braces make the JSON array [1,2]; an object would need pairs that begin
    // with a string.
    EXPECT_EQ(health["formats"], Reply({1, 2}));
    EXPECT_EQ(health["names"], true);

    openBox();
    const Reply handle{{"token", "00ab10"}, {"env", "sandbox"}, {"kind", "alert"}};
    EXPECT_EQ(Reply::parse(call("POST", "/api/push/handle", {}, &handle)->body)["handle"].get<std::string>().size(),
              22u);
    const Reply link{{"post", id(32)}, {"kind", "link"}, {"ttl", 3600}};
    const auto poster = call("POST", "/api/poster", mailbox(), &link);
    EXPECT_TRUE(Reply::parse(poster->body)["expires_at"].is_number()) << poster->body;
    // Serves two requests: PATCH reads the new ttl from it, and DELETE finds the same poster by
    // its post value, with the ttl merely carried along.
    const Reply renew{{"post", link["post"]}, {"ttl", 86400}};
    EXPECT_EQ(call("PATCH", "/api/poster", mailbox(), &renew)->status, 200);
    EXPECT_EQ(call("DELETE", "/api/poster", mailbox(), &renew)->status, 200);

    // Nothing is uploaded to either object, so the share still reports "uploading" below.
    const Reply newShare{{"objects", 2}, {"ttl", 3600}};
    const auto made = Reply::parse(call("POST", "/api/share", bearer(), &newShare)->body);
    // What the owner of a share shows: the account token and the share's id. The later header sets
    // are copies of this with one more entry.
    const httplib::Headers own{{"Authorization", "Bearer " + token}, {"X-Pliv-Share", made["id"]}};
    EXPECT_EQ(made["ttl"], 3600);
    const auto status = Reply::parse(call("GET", "/api/share", own)->body);
    EXPECT_EQ(status["state"], "uploading");
    EXPECT_EQ(status["objects"].size(), 2u);
    const Reply longer{{"ttl", 86400}};
    EXPECT_EQ(Reply::parse(call("PATCH", "/api/share", own, &longer)->body)["ttl"], 86400);
    const Reply password{{"salt", id(16)}, {"iterations", 1000}, {"verifier", id(32)}};
    EXPECT_EQ(call("PUT", "/api/share/password", own, &password)->status, 200);
    EXPECT_EQ(call("DELETE", "/api/share/password", own)->status, 200);
    const Reply ask{{"ask", true}};
    EXPECT_EQ(call("PUT", "/api/share/ask", own, &ask)->status, 200);
    // An explicit null is accepted, while the same route refuses a body with no "at" at all, as
    // the table of refusals shows.
    const Reply opens{{"at", nullptr}};
    EXPECT_TRUE(Reply::parse(call("PUT", "/api/share/opens", own, &opens)->body)["expires_at"].is_number());

    // The claim is placed in the relay directly, because this test plays only the owner who lists
    // and answers it.
    const std::string claim = relay->addClaim(made["id"], id(65), "safari", "ios", id(16));
    auto waitless = own;
    // Asks for the listing without a wait; the claim is already there to be returned.
    waitless.emplace("X-Pliv-Wait", "0");
    const auto claims = Reply::parse(call("GET", "/api/claims", waitless)->body)["claims"];
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["id"], claim);
    auto answering = own;
    answering.emplace("X-Pliv-Claim", claim);
    const Reply answer{{"approve", true}, {"sender_pub", id(65)}, {"wrapped", id(60)}};
    EXPECT_EQ(call("POST", "/api/claim/answer", answering, &answer)->status, 200);
    // A claim is answered once: the identical answer sent again is a conflict.
    EXPECT_EQ(call("POST", "/api/claim/answer", answering, &answer)->status, 409);
    EXPECT_EQ(call("DELETE", "/api/share", own)->status, 200);
    // A deleted share is 410, which a client can tell from the 404 for an id the relay never knew.
    EXPECT_EQ(call("GET", "/api/share", own)->status, 410);

    EXPECT_EQ(call("DELETE", "/api/account", bearer())->status, 200);
    // The token ends with its account, so it now gets the same 401 as an invented one.
    EXPECT_EQ(call("GET", "/api/me", bearer())->status, 401);
}

// Follows one delivery from both ends. The sender sees its state go from "uploading" to "waiting"
// to "received", while the recipient lists it, fetches the object and posts the receipt.
TEST_F(Relay, CarriesAParcelFromPostToReceipt)
{
    openBox();
    const auto [share, secret, delivery] = parcel();
    const httplib::Headers sender{{"X-Pliv-Delivery", delivery}, {"X-Pliv-Upload", secret}};
    EXPECT_EQ(member(call("GET", "/api/delivery", sender), "state"), "uploading");

    const std::string bytes = "0123456789";
    // Ten bytes from offset 0 of a ten-byte object complete it, and it is the parcel's only
    // object, so the delivery and the share both move on.
    EXPECT_EQ(upload(share, secret, bytes, 10, 0)->status, 200);
    EXPECT_EQ(member(call("GET", "/api/delivery", sender), "state"), "waiting");
    EXPECT_EQ(member(call("GET", "/api/share", {{"X-Pliv-Share", share}}), "state"), "ready");

    auto listing = mailbox();
    listing.emplace("X-Pliv-After", "0");
    const auto listed = member(call("GET", "/api/deliveries", listing), "deliveries");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], delivery);
    EXPECT_EQ(listed[0]["share"], share);

    // The share id and the object's number are enough to fetch it; neither account nor mailbox key
    // is sent.
    const auto object = call("GET", "/api/object", {{"X-Pliv-Share", share}, {"X-Pliv-Object", "0"}});
    EXPECT_EQ(object->status, 200);
    EXPECT_EQ(object->body, bytes);

    // The receipt needs the delivery id beside the mailbox headers; without it the route answers
    // 404.
    auto receipt = mailbox();
    receipt.emplace("X-Pliv-Delivery", delivery);
    const Reply received{{"result", "received"}};
    EXPECT_EQ(call("POST", "/api/delivery/receipt", receipt, &received)->status, 200);
    EXPECT_EQ(member(call("GET", "/api/delivery", sender), "state"), "received");
    // The receipt takes the delivery off the list. Since an empty listing is held, this call lasts
    // the 400 ms set in SetUp.
    EXPECT_EQ(member(call("GET", "/api/deliveries", listing), "deliveries"), Reply::array());
}

TEST_F(Relay, AnswersARangeToTheByte)
{
    openBox();
    const auto [share, secret, delivery] = parcel();
    std::string bytes(5000, '\0');
    // Neighbouring bytes differ, so a wrong start shows: byte 1000 is 7000 mod 256 = 88, while
    // byte 0 is 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    ASSERT_EQ(upload(share, secret, bytes, 5000, 0)->status, 200);

    // An open range runs to the last byte, whose index is 4999, so 5000 - 1000 = 4000 bytes are
    // due.
    const httplib::Headers asked{{"X-Pliv-Share", share}, {"X-Pliv-Object", "0"}, {"Range", "bytes=1000-"}};
    const auto part = call("GET", "/api/object", asked);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 1000-4999/5000");
    EXPECT_EQ(part->get_header_value("Content-Length"), "4000");
    EXPECT_EQ(part->body, bytes.substr(1000));

    // 5000 is the first position past the end; not one byte can be served from there.
    const httplib::Headers beyond{{"X-Pliv-Share", share}, {"X-Pliv-Object", "0"}, {"Range", "bytes=5000-"}};
    EXPECT_EQ(call("GET", "/api/object", beyond)->status, 416);
}

TEST_F(Relay, ResumesAnUploadWhereItsBytesEnd)
{
    openBox();
    const auto [share, secret, delivery] = parcel();
    // The relay keeps "0123" and breaks off. The fault is used up by the next upload, so the later
    // ones, also longer than four bytes, get through.
    relay->faults().cutAfter("/api/object", 4);
    const auto cut = upload(share, secret, "0123456789", 10, 0);
    // Depending on when the connection ends, the client has either no answer or a server error;
    // both count as a cut.
    EXPECT_TRUE(!cut || cut->status >= 500) << "the sender must not take the cut for a success";
    EXPECT_EQ(relay->received(share, 0), 4);

    // These bytes agree with the object, yet offset 2 is not where the stored bytes end. The
    // refusal names that place, 4, so a sender can go on from there without asking again.
    const auto mismatch = upload(share, secret, "23456789", 10, 2);
    EXPECT_EQ(mismatch->status, 409);
    const Reply reply = Reply::parse(mismatch->body);
    EXPECT_EQ(reply["error"], "offset_mismatch");
    EXPECT_EQ(reply["received"], 4);

    // Six bytes from offset 4 reach the declared size of 10 and complete the object.
    EXPECT_EQ(upload(share, secret, "456789", 10, 4)->status, 200);
    EXPECT_EQ(call("GET", "/api/object", {{"X-Pliv-Share", share}, {"X-Pliv-Object", "0"}})->body, "0123456789");
    EXPECT_EQ(upload(share, secret, "0123456789", 11, 0)->status, 400) << "the size of an object never changes";
}

// The uploader gives up on 413 as too large but on 507 as a full account; a body longer than the
// object it names is the first, and none of it counts as received.
TEST_F(Relay, RefusesABodyLongerThanItsObjectAsTooLarge)
{
    openBox();
    const auto [share, secret, delivery] = parcel();
    // Ten bytes for an object declared as five. Even the first five, which would fit, must not be
    // kept.
    const auto longer = upload(share, secret, "0123456789", 5, 0);
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->status, 413);
    EXPECT_EQ(error(longer), "too_large");
    EXPECT_EQ(relay->received(share, 0), 0);
}

TEST_F(Relay, StreamsObjectsBeyondTheLimitOfBodiesReadWhole)
{
    openBox();
    const auto [share, secret, delivery] = parcel();
    // 3 << 20 is 3,145,728 bytes, three times the megabyte allowed for a JSON body.
    std::string bytes(3 << 20, '\0');
    // The pattern repeats every 251 bytes, which doesn't line up with blocks of a power of two, so
    // a block lost, repeated or swapped on the way would show in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    const auto whole = upload(share, secret, bytes, std::int64_t(bytes.size()), 0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200) << whole->body;
    EXPECT_EQ(call("GET", "/api/object", {{"X-Pliv-Share", share}, {"X-Pliv-Object", "0"}})->body, bytes);

    // JSON is still held to a megabyte: refused unread, so the client may see the connection end instead.
    const Reply big{{"box", id(16)}, {"key", key}, {"post", std::string(std::size_t(1) << 20, 'a')}};
    const auto refused = call("PUT", "/api/box", bearer(), &big);
    // The message reads the status only when the check fails, and it can fail only if an answer
    // came.
    EXPECT_TRUE(!refused || refused->status == 413) << refused->status;
}

TEST_F(Relay, HoldsAnEmptyListingUntilADeliveryArrives)
{
    openBox();
    // box and key stay the same through the whole test, so these headers also fit the second relay
    // below.
    auto listing = mailbox();
    listing.emplace("X-Pliv-After", "0");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(member(call("GET", "/api/deliveries", listing), "deliveries"), Reply::array());
    // The lower bound is the listingWait from SetUp: an empty list must not come back early.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));

    relay.reset(); // a long wait, so that only the delivery can end the held listing
    const auto folder = test::freshFolder("held");
    StandInRelay::Options options{folder, authority.certificate, authority.key};
    options.listingWait = std::chrono::seconds(30);
    relay = std::make_unique<StandInRelay>(options);
    relay->start();
    // The new relay starts from an empty folder and knows neither the old token nor the mailbox,
    // so both are set up again before the listing is asked for.
    token = relay->addAccount();
    openBox();
    // Runs in a second thread so that this one can post the parcel. The two share no connection,
    // as call() makes its own client.
    auto held = std::async(std::launch::async, [&] { return call("GET", "/api/deliveries", listing); });
    // Still waiting after 300 ms shows that the listing is held and was not answered at once with
    // an empty list.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // No bytes are uploaded: announcing the parcel is enough to end the wait and to be listed.
    const auto [share, secret, delivery] = parcel();
    // Far below the 30 seconds of listingWait, so an answer in this time can't come from the wait
    // running out.
    ASSERT_EQ(held.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto listed = member(held.get(), "deliveries");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], delivery);
}

// Sets one kind of fault after another on the route of a single uploaded object and checks its
// effect on a download, then lets the delivery expire. The order matters, because the plain 200
// after the two failures shows that failNext is used up before the cut is set.
TEST_F(Relay, InjectsFaults)
{
    openBox();
    const auto [share, secret, delivery] = parcel();
    const std::string bytes(200'000, 'x');
    ASSERT_EQ(upload(share, secret, bytes, std::int64_t(bytes.size()), 0)->status, 200);
    const httplib::Headers object{{"X-Pliv-Share", share}, {"X-Pliv-Object", "0"}};

    relay->faults().failNext("/api/object", 2, 503);
    EXPECT_EQ(call("GET", "/api/object", object)->status, 503);
    EXPECT_EQ(call("GET", "/api/object", object)->status, 503);
    EXPECT_EQ(call("GET", "/api/object", object)->status, 200) << "only the next two fail";

    relay->faults().cutAfter("/api/object", 1000);
    std::string got;
    // Collects the bytes as they arrive, because a failed request returns an empty result and
    // whatever its body had held would be lost with it.
    const auto cut = client()->Get("/api/object", object, [&](const char* data, std::size_t length) {
        got.append(data, length);
        return true;
    });
    EXPECT_FALSE(cut) << "a cut reply never looks complete";
    EXPECT_EQ(got, bytes.substr(0, 1000));

    relay->faults().slowBody("/api/object", std::chrono::milliseconds(100));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(call("GET", "/api/object", object)->body, bytes);
    // Three times the 100 ms set above, so a single pause before the body would not be enough to
    // pass.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

    // Expiring the delivery closes its share too: the object, which is asked for by share id
    // alone, is gone along with the delivery's state.
    relay->expireDelivery(delivery);
    EXPECT_EQ(call("GET", "/api/object", object)->status, 410);
    EXPECT_EQ(call("GET", "/api/delivery", {{"X-Pliv-Delivery", delivery}, {"X-Pliv-Upload", secret}})->status, 410);
}

TEST_F(Relay, RefusesAParcelToAFullMailbox)
{
    openBox();
    // These two reach the boxLimit of 2 set in SetUp. Parcels count from the moment they are
    // announced, since neither has any bytes yet.
    parcel();
    parcel();
    // Valid in itself, with a share id not used before, so that the full mailbox is the only
    // reason left to refuse it and not 409 taken.
    const Reply body{{"share", id(16)}, {"objects", 1},   {"box", box},
                     {"post", post},    {"from", id(32)}, {"sealed", id(8)}};
    const auto full = call("POST", "/api/parcel", {}, &body);
    EXPECT_EQ(full->status, 429);
    EXPECT_EQ(error(full), "box_full");
}

} // namespace

namespace {

// Claims a name with a signed card and hands the returned proof to NameProof, the code the
// application checks proofs with. It shows that the relay's proofs fit that code in form, key and
// content.
TEST_F(Relay, IssuesNameProofsThatTheApplicationAccepts)
{
    const PersonIdentity person = PersonIdentity::make(1'700'000'000);
    PersonCard card;
    card.person = person.publicKey();
    card.seq = 1;
    card.name = "Ola";
    card.handle = "ola";
    card.main = Random::array<32>();
    // The card lists its own main device, under the same id as card.main.
    card.devices.push_back({card.main, DeviceKind::mac, std::nullopt, std::nullopt});
    const SignedPersonCard signedCard = SignedPersonCard::sign(card, person);
    // Checked here first, so that a refusal by the relay can't be put down to a badly signed card.
    ASSERT_TRUE(signedCard.verified());

    const Reply body{{"card", Base64Url::encode(signedCard.bytes).toStdString()},
                     {"sig", Base64Url::encode(signedCard.sig).toStdString()}};
    const auto claimed = call("POST", "/api/name", bearer(), &body);
    ASSERT_EQ(claimed->status, 200) << claimed->body;
    const auto proof = Base64Url::decode(QString::fromStdString(Reply::parse(claimed->body)["proof"]), 72);
    ASSERT_TRUE(proof);
    // The trusted set is built from this relay's own name key, which is what lets its proof be
    // accepted.
    const auto trusted = NameProof::trustedKeys(QString::fromStdString(relay->nameKey()));
    // Hides the fixture's mailbox key of the same name. It must be a local variable, because
    // personKey below only points into it and owns no bytes.
    const auto key = person.publicKey();
    const QByteArrayView personKey(reinterpret_cast<const char*>(key.data()), 32);
    EXPECT_TRUE(NameProof::verify(*proof, u"ola", personKey, trusted, std::chrono::system_clock::now()));
    // The same proof with one letter of the handle changed must fail: it vouches for "ola" and for
    // no other name.
    EXPECT_FALSE(NameProof::verify(*proof, u"ala", personKey, trusted, std::chrono::system_clock::now()));

    // The name counts as taken even when the account that claimed it is the one asking.
    const auto taken = call("GET", "/api/name/free", {{"Authorization", "Bearer " + token}, {"X-Pliv-Name", "ola"}});
    EXPECT_EQ(taken->status, 409);
    EXPECT_EQ(error(taken), "taken");
}

} // namespace
