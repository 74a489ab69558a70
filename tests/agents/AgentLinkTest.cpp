/*
 * Builds agent links by hand and checks which of them AgentLink::read() accepts. raw() gives a
 * valid JSON object, payloadOf() encodes it, and linkOf() puts it behind a prefix to make the URL.
 * A test changes one of these stages and leaves the rest valid, so the outcome can be put down to
 * that change. Further tests cover writing a link back as a URL, storing it as JSON and the moment
 * it expires.
 */
#include "agents/AgentLink.h"

#include "base/Base64Url.h"
#include "base/Sha256.h"
#include "kit/identity/ServerUrl.h"

#include <gtest/gtest.h>

#include <functional>

namespace plivok {
namespace {

const QString key = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8");

// A fixed value is enough here: reading a link ties its id to this public key and needs no private
// key.
QByteArray agentKey()
{
    return QByteArray(32, '\x07');
}

// The id is the first 8 bytes of the key's SHA-256 in unpadded base64url, which makes 11
// characters. A link whose id and key disagree is refused.
QString idOf(const QByteArray& pub)
{
    const auto digest = Sha256::hash(pub);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest.data()), 8)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

/// The JSON an agent would put in its link, written by hand here.
Json::Value raw()
{
    Json::Value value = Json::Value::object();
    value["v"] = 1;
    value["id"] = idOf(agentKey()).toStdString();
    value["name"] = "Agent w terminalu";
    value["pub"] = agentKey().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    value["server"] = "https://relay.example";
    value["box"] = "AAAAAAAAAAAAAAAAAAAAAA";
    value["key"] = key.toStdString();
    value["exp"] = 1'800'000'000;
    return value;
}

// The prefix has to include `?c=`, since the payload is appended as it stands. The text must parse
// as a URL, because the result is dereferenced unchecked.
UrlText linkOf(const QString& payload, const QString& prefix = QStringLiteral("vesmarick://agent?c="))
{
    return *UrlText::parse(prefix + payload);
}

QString payloadOf(const Json::Value& value)
{
    return QString::fromLatin1(QByteArray::fromStdString(value.dump())
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TEST(AgentLink, ReadsWhatAnAgentWrites)
{
    // The second argument is the allowance for plain http to the local machine. It stays false
    // except in the test about localhost.
    const auto link = AgentLink::read(linkOf(payloadOf(raw())), false);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->name, u"Agent w terminalu");
    EXPECT_EQ(bytesOf(link->pub), agentKey());
    EXPECT_EQ(link->exp.seconds, 1'800'000'000);
    // Writing the link out and reading it back must give an equal value, so no field may be lost
    // or altered on the way.
    EXPECT_EQ(AgentLink::read(link->url(), false), link);
    // The written payload is the JSON with sorted keys and nothing else.
    const auto written = Base64Url::decode(*link->url().queryValue(u"c"));
    // The start and the end are checked as exact bytes: `box` leads, `v` closes, and no blanks
    // stand between them.
    EXPECT_TRUE(written->startsWith("{\"box\":\"AAAAAAAAAAAAAAAAAAAAAA\",\"exp\":1800000000,\"id\":"));
    EXPECT_TRUE(written->contains("\"server\":\"https://relay.example\",\"v\":1}"));
}

TEST(AgentLink, ChecksEveryField)
{
    using Change = std::function<void(Json::Value&)>;
    // Each change spoils one field of a link that would otherwise be read. For the box, 21 and 23
    // characters miss the length of 22 on either side, while 21 plus `=` or `+` has the right
    // length but a character outside the alphabet. The id in capitals shows that its case counts.
    const std::pair<const char*, Change> refused[] = {
        {"version 2", [](Json::Value& v) { v["v"] = 2; }},
        {"missing key", [](Json::Value& v) { v.erase("box"); }},
        {"fraction", [](Json::Value& v) { v["exp"] = 1.5; }},
        {"id of another key", [](Json::Value& v) { v["id"] = idOf(QByteArray(32, 1)).toStdString(); }},
        {"id in capitals", [](Json::Value& v) { v["id"] = QString::fromStdString(v["id"]).toUpper().toStdString(); }},
        {"leading blank", [](Json::Value& v) { v["name"] = " Agent"; }},
        {"control character", [](Json::Value& v) { v["name"] = "Ag\u0007ent"; }},
        {"long name", [](Json::Value& v) { v["name"] = std::string(65, 'a'); }},
        {"empty name", [](Json::Value& v) { v["name"] = ""; }},
        {"plain http", [](Json::Value& v) { v["server"] = "http://relay.example"; }},
        {"query", [](Json::Value& v) { v["server"] = "https://relay.example/?a=1"; }},
        {"fragment", [](Json::Value& v) { v["server"] = "https://relay.example/#a"; }},
        {"user", [](Json::Value& v) { v["server"] = "https://u:p@relay.example"; }},
        {"short box", [](Json::Value& v) { v["box"] = std::string(21, 'A'); }},
        {"long box", [](Json::Value& v) { v["box"] = std::string(23, 'A'); }},
        {"box with =", [](Json::Value& v) { v["box"] = std::string(21, 'A') + "="; }},
        {"box with +", [](Json::Value& v) { v["box"] = std::string(21, 'A') + "+"; }},
        {"padded pub", [](Json::Value& v) { v["pub"] = std::string(v["pub"]) + "="; }},
        {"short key", [](Json::Value& v) { v["key"] = key.left(42).toStdString(); }},
    };
    for (const auto& [what, change] : refused) {
        // Taken fresh for each case, so one change can't carry over and hide what the next one
        // does.
        Json::Value value = raw();
        change(value);
        EXPECT_FALSE(AgentLink::read(linkOf(payloadOf(value)), false)) << what;
    }
    // A key the reader does not know is no reason to refuse, in contrast to a missing one.
    Json::Value extra = raw();
    extra["more"] = "ignored";
    EXPECT_TRUE(AgentLink::read(linkOf(payloadOf(extra)), false));
}

TEST(AgentLink, ReadsTheUrlLeniently)
{
    const QString payload = payloadOf(raw());
    const QByteArray json = QByteArray::fromStdString(raw().dump());
    // The same JSON in the standard alphabet with padding. In the URL below its `+`, `/` and `=`
    // are percent-encoded, so they arrive as data and not as query syntax.
    const QString standard = QString::fromLatin1(json.toBase64());
    // Scheme and host match in either case, but another scheme or host is refused. When `c`
    // appears twice the first one counts: a good payload followed by `AAAA` reads, and the reverse
    // order does not.
    const std::pair<UrlText, bool> cases[] = {
        {linkOf(payload, QStringLiteral("VESMARICK://AGENT?c=")), true},
        {linkOf(payload + QStringLiteral("&c=AAAA&x=1")), true},
        {linkOf(QStringLiteral("AAAA&c=") + payload), false},
        {*UrlText::parse(QStringLiteral("vesmarick://agent?x=1&c=")
                         + QString(standard)
                               .replace(u'+', QStringLiteral("%2B"))
                               .replace(u'/', QStringLiteral("%2F"))
                               .replace(u'=', QStringLiteral("%3D"))),
         true},
        {linkOf(payload, QStringLiteral("vesmarick://card?c=")), false},
        {linkOf(payload, QStringLiteral("https://agent?c=")), false},
    };
    for (const auto& [url, reads] : cases)
        EXPECT_EQ(AgentLink::read(url, false).has_value(), reads) << url.text().toStdString();
}

TEST(AgentLink, RefusesALongPayloadBeforeReadingIt)
{
    // 4,096 bytes of JSON are 5,462 characters; one more byte is 5,463.
    Json::Value value = raw();
    value["pad"] = "";
    // Measured with `pad` present but empty, so the key and its quotes are already counted and
    // each `x` adds exactly one byte.
    const auto size = value.dump().size();
    value["pad"] = std::string(4096 - size, 'x');
    // 4,096 bytes are 1,365 groups of three and one byte over: 1,365 × 4 + 2 = 5,462 characters.
    // With 4,097 bytes two are left over, which take three characters.
    ASSERT_EQ(payloadOf(value).size(), 5462);
    EXPECT_TRUE(AgentLink::read(linkOf(payloadOf(value)), false));
    value["pad"] = std::string(4097 - size, 'x');
    ASSERT_EQ(payloadOf(value).size(), 5463);
    EXPECT_FALSE(AgentLink::read(linkOf(payloadOf(value)), false));
}

TEST(AgentLink, LocalhostOnlyWhenAllowed)
{
    for (const char* server : {"http://localhost", "http://localhost:8080", "http://127.0.0.1:9"}) {
        Json::Value value = raw();
        value["server"] = server;
        EXPECT_FALSE(AgentLink::read(linkOf(payloadOf(value)), false)) << server;
        const auto link = AgentLink::read(linkOf(payloadOf(value)), true);
        ASSERT_TRUE(link) << server;
        // Stored, it reads again only where the document allows it.
        Json::Options allowing;
        // The allowance is not part of the stored link. Whoever decodes it has to grant it again,
        // and the plain decode further down must fail.
        allowing.flags[std::string(insecureLocalhostOption)] = true;
        EXPECT_EQ(Json::decode<AgentLink>(Json::encode(*link), allowing), *link);
        try {
            (void)Json::decode<AgentLink>(Json::encode(*link));
            ADD_FAILURE() << "a stored link to plain http read without the allowance";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.description(), u"zły link agenta");
        }
    }
}

TEST(AgentLink, ExpiresOnlyAfterItsTime)
{
    const auto link = *AgentLink::read(linkOf(payloadOf(raw())), false);
    const WallTime exp{std::chrono::seconds{1'800'000'000}};
    // The moment of expiry itself still counts as valid, and one millisecond later does not,
    // although the link holds whole seconds.
    EXPECT_FALSE(link.isExpired(exp));
    EXPECT_TRUE(link.isExpired(exp + std::chrono::milliseconds{1}));
}

} // namespace
} // namespace plivok
