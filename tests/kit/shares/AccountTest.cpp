/*
 * Covers getting an account on a relay and sharing it between devices. The first test runs the
 * whole path against a relay in the same process: fetch a challenge, register with it, then use
 * the returned token. The second scripts the relay's answers to pin down which challenges and
 * statuses are refused. The last one saves accounts to a shared store in memory and checks which
 * servers are let through, both on writing and on reading.
 */
#include "kit/shares/PublicAccount.h"
#include "kit/shares/SyncedAccount.h"

#include "base/Base64Url.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayClient.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySharedStore.h"
#include "tests/kit/shares/ShareTesting.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;

TEST(PublicAccount, AChallengeAndAnAttestationGiveAWorkingToken)
{
    test::InProcessRelay relay;
    SystemClock clock;
    CurlHttpClient curl{clock};
    test::RecordingHttp http{curl};
    const QByteArray challenge = test::run(PublicAccount::challenge(relay.url(), http));
    ASSERT_EQ(challenge.size(), 32);
    // The length is given explicitly: three raw bytes, a space and eight letters make 12. The raw
    // bytes are picked to tell the two base64 alphabets apart, as they become +//+ in the standard
    // one and would be -__- in base64url.
    const QByteArray attestation("\xfb\xff\xfe attested", 12);
    const RelayAccount account =
        test::run(PublicAccount::registerAccount(relay.url(), challenge, u"key-1"_s, attestation, http));
    EXPECT_EQ(account.server, relay.url());
    // This client talks through curl directly, not through the recorder, so the last recorded
    // request below is still the registration.
    RelayClient client{account, curl};
    EXPECT_FALSE(test::run(client.currentDevice()).isEmpty());

    const auto body = Json::parse(std::get<QByteArray>(http.requests.back().body));
    EXPECT_EQ(body["challenge"], Base64Url::encode(challenge).toStdString());
    EXPECT_EQ(body["attestation"], "+//+IGF0dGVzdGVk");
    // Registration is what yields the token, so the request has none to send.
    EXPECT_TRUE(test::headerOf(http.requests.back(), "Authorization").isEmpty());
    // A challenge is good for one registration only.
    EXPECT_THROW(test::run(PublicAccount::registerAccount(relay.url(), challenge, u"key-1"_s, attestation, http)),
                 RelayAPIError);
}

TEST(PublicAccount, RefusesChallengesThatAreNotExactlyThirtyTwoBytes)
{
    test::ScriptedHttp http;
    const UrlText server = *UrlText::parse(u"https://relay.example"_s);
    const QString good = Base64Url::encode(QByteArray(32, 'c'));
    // The last two cases have the right bytes in the wrong spelling: padding is refused, and so is
    // a + in text of the correct length.
    const std::pair<QString, bool> cases[] = {
        {good, true},
        {Base64Url::encode(QByteArray(31, 'c')), false},
        {Base64Url::encode(QByteArray(33, 'c')), false},
        {good + u'=', false},
        {QString(good).replace(0, 1, u'+'), false},
    };
    for (const auto& [text, accepted] : cases) {
        http.answer = [&](const HttpRequest&) {
            return HttpResponse{200, {}, Json::dump(Json::Value{{"challenge", text.toStdString()}}), {}};
        };
        if (accepted)
            EXPECT_EQ(test::run(PublicAccount::challenge(server, http)).size(), 32) << text.toStdString();
        else
            EXPECT_THROW(test::run(PublicAccount::challenge(server, http)), RelayAPIError) << text.toStdString();
    }
    // The relay's status has to reach the caller unchanged, so that a 401 can be told from a
    // malformed answer.
    http.answer = [](const HttpRequest&) { return HttpResponse{401, {}, {}, {}}; };
    try {
        test::run(PublicAccount::registerAccount(server, QByteArray(32, 'c'), u"k"_s, "a", http));
        ADD_FAILURE();
    } catch (const RelayAPIError& refused) {
        EXPECT_EQ(refused, RelayAPIError::server(401));
    }
}

TEST(SyncedAccount, SharesOnlyAnAccountOnTheServicesRelay)
{
    MemorySharedStore shared;
    SyncedAccount synced{shared, UrlText::parse(u"https://relay.example"_s)};
    // Neither save may write anything: the first has another host, the second the right host on
    // another port.
    synced.save({*UrlText::parse(u"https://other.example"_s), u"t"_s});
    synced.save({*UrlText::parse(u"https://relay.example:8443"_s), u"t"_s});
    EXPECT_FALSE(shared.read(u"relay.account"_s));
    // Host case and the default https port do not matter for the comparison, but the account is
    // read back as it was given.
    const RelayAccount mine{*UrlText::parse(u"https://RELAY.example:443"_s), u"token"_s};
    synced.save(mine);
    EXPECT_EQ(synced.load(), mine);
    // The server is checked on loading as well, so an account already in the store stays hidden
    // from a different service address.
    EXPECT_FALSE(SyncedAccount(shared, UrlText::parse(u"https://other.example"_s)).load());
    shared.write("not json", u"relay.account"_s);
    EXPECT_FALSE(synced.load());
    synced.remove();
    EXPECT_FALSE(shared.read(u"relay.account"_s));
}

} // namespace
} // namespace plivok
