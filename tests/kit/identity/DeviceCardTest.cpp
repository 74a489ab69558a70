/*
 * Checks reading, writing and linking of device cards. Most tests take the valid JSON of
 * `cardValue`, change it through `after`, and ask `reads` whether it is still accepted or compare
 * the card that comes out. The link tests go the other way, from a card to `url` or `shareURL` and
 * back through `fromUrl` or `fromPasted`, to show which fields survive.
 */
#include "Vectors.h"

#include "base/Json.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/identity/ServerUrl.h"

#include <gtest/gtest.h>

#include <functional>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

using namespace vectors;

// The optional fields seed, proof, asks and who are left out, so a test that needs one adds it.
Json::Value cardValue()
{
    return Json::Value{{"v", 1},           {"id", phoneID},
                       {"kind", "iphone"}, {"name", "Telefon Zofii"},
                       {"pub", phoneKey},  {"server", server},
                       {"box", box},       {"post", Base64Url::encode(filled(3)).toStdString()}};
}

// Starts from a fresh value at each call, so changes made by one case never leak into the next.
QByteArray after(const std::function<void(Json::Value&)>& change)
{
    Json::Value value = cardValue();
    change(value);
    return Json::dump(value);
}

// Only `DeviceCardError` counts as a refusal. Any other exception escapes and fails the test,
// which holds `fromJson` to one error type even for text that is not JSON.
bool reads(const QByteArray& json, std::optional<bool> localhost = {})
{
    try {
        (void)DeviceCard::fromJson(json, localhost);
        return true;
    } catch (const DeviceCardError&) {
        return false;
    }
}

TEST(DeviceCard, ReadsItsJsonForm)
{
    const DeviceCard card = DeviceCard::fromJson(Json::dump(cardValue()));
    EXPECT_EQ(card.id, QString::fromLatin1(phoneID));
    EXPECT_EQ(card.pub, key(phoneKey));
    EXPECT_EQ(card.server->text(), QString::fromLatin1(server));
    EXPECT_TRUE(card.canReceive());
    EXPECT_EQ(DeviceCard::fromJson(card.canonicalJSON()), card);
}

TEST(DeviceCard, RefusesWhatDoesNotHoldTogether)
{
    using Change = std::function<void(Json::Value&)>;
    // Apart from "box without server", each case breaks a single field. "box with =" has the right
    // 22 characters, so its length cannot be what refuses it.
    const std::pair<const char*, Change> malformed[] = {
        {"version 2", [](Json::Value& v) { v["v"] = 2; }},
        {"id off by one character", [](Json::Value& v) { v["id"] = "gLRrqhF_0c1"; }},
        {"unknown kind", [](Json::Value& v) { v["kind"] = "watch"; }},
        {"no name", [](Json::Value& v) { v.erase("name"); }},
        {"name as number", [](Json::Value& v) { v["name"] = 5; }},
        {"pub padded", [](Json::Value& v) { v["pub"] = std::string(phoneKey) + "="; }},
        {"no post", [](Json::Value& v) { v.erase("post"); }},
        {"box without server",
         [](Json::Value& v) {
             // Server, box and post go together. The post is erased as well, so that the box alone
             // is left over.
             v.erase("server");
             v.erase("post");
         }},
        {"box with =", [](Json::Value& v) { v["box"] = "AbCdEfGhIjKlMnOpQrStU="; }},
        {"box of 21", [](Json::Value& v) { v["box"] = "AbCdEfGhIjKlMnOpQrStU"; }},
        {"box of 23", [](Json::Value& v) { v["box"] = "AbCdEfGhIjKlMnOpQrStUvw"; }},
        {"post of 31 bytes", [](Json::Value& v) { v["post"] = Base64Url::encode(QByteArray(31, 3)).toStdString(); }},
        {"http elsewhere", [](Json::Value& v) { v["server"] = "http://relay.example"; }},
        {"empty query", [](Json::Value& v) { v["server"] = "https://relay.example/?"; }},
        {"user name", [](Json::Value& v) { v["server"] = "https://me@relay.example/"; }},
        {"fragment", [](Json::Value& v) { v["server"] = "https://relay.example/#"; }},
        {"ftp", [](Json::Value& v) { v["server"] = "ftp://relay.example/"; }},
    };
    for (const auto& [what, change] : malformed)
        EXPECT_FALSE(reads(after(change))) << what;
    EXPECT_FALSE(reads("not json"));
    EXPECT_FALSE(reads("[]"));

    // With all three gone the card is whole again, but it has no address and so cannot receive.
    const QByteArray bare = after([](Json::Value& v) {
        v.erase("server");
        v.erase("box");
        v.erase("post");
    });
    ASSERT_TRUE(reads(bare));
    EXPECT_FALSE(DeviceCard::fromJson(bare).canReceive());
}

TEST(DeviceCard, PlainHttpOnlyToLocalhostAndOnlyWhenAsked)
{
    // The capitals check that the host is compared without regard to case.
    const QByteArray localhost = after([](Json::Value& v) { v["server"] = "http://LOCALHOST:8080"; });
    const QByteArray loopback = after([](Json::Value& v) { v["server"] = "http://127.0.0.1:9/"; });
    const QByteArray elsewhere = after([](Json::Value& v) { v["server"] = "http://relay.example:8080"; });
    EXPECT_FALSE(reads(localhost));
    EXPECT_TRUE(reads(localhost, true));
    EXPECT_TRUE(reads(loopback, true));
    // The option opens plain http to the local machine only; another host stays refused with it.
    EXPECT_FALSE(reads(elsewhere, true));
    // Https needs no option, and a port, a path and a scheme in capitals are all fine.
    EXPECT_TRUE(reads(after([](Json::Value& v) { v["server"] = "HTTPS://relay.example:444/a/b"; })));
}

TEST(DeviceCard, AMalformedSenderProofRefusesTheCard)
{
    // Dropped, it would make the card one without a proof, which the intake takes where a failed one is refused.
    const std::pair<const char*, Json::Value> malformed[] = {
        {"a number where a text belongs", Json::Value{{"s", 5}}},
        {"an empty object", Json::Value::object()},
        {"not an object", Json::Value("who")},
    };
    for (const auto& [what, who] : malformed)
        EXPECT_FALSE(reads(after([&](Json::Value& v) { v["who"] = who; }))) << what;
    EXPECT_TRUE(reads(after([](Json::Value& v) { v["who"] = nullptr; }))) << "null counts as absent";
}

TEST(DeviceCard, BadOptionalPartsAreDroppedNotFatal)
{
    // These fields may be bad without harm to the card: a proof that is too short and an `asks`
    // that is not a boolean are read as absent.
    const DeviceCard card = DeviceCard::fromJson(after([](Json::Value& v) {
        v["seed"] = Base64Url::encode(filled(9)).toStdString();
        v["proof"] = "short";
        v["asks"] = "yes";
    }));
    // The seed stays although it was not made to fit the post. Reading looks at its form; whether
    // it derives the post is for `verifiedSeed` to say.
    EXPECT_TRUE(card.seed);
    EXPECT_FALSE(card.proof);
    EXPECT_FALSE(card.asks);

    const DeviceCard noPost = DeviceCard::fromJson(after([](Json::Value& v) {
        v.erase("server");
        v.erase("box");
        v.erase("post");
        v["seed"] = Base64Url::encode(filled(9)).toStdString();
    }));
    // Without a post there is nothing the seed could be checked against, so it is dropped.
    EXPECT_FALSE(noPost.seed);
}

TEST(DeviceCard, NamesAreCleaned)
{
    // A name left empty gets the default of its kind. The at sign goes in its plain, full-width
    // and small forms. Trimming comes before the cut to 64: 63 letters, a space and b lose the b
    // and keep the space at the end.
    const std::tuple<QString, DeviceKind, QString> cases[] = {
        {QStringLiteral(" \u0007\t\u200e\n"), DeviceKind::iphone, QStringLiteral("iPhone")},
        {QStringLiteral(""), DeviceKind::agent, QStringLiteral("Agent")},
        {QStringLiteral("ko@t"), DeviceKind::mac, QStringLiteral("kot")},
        {QStringLiteral("ko\uFF20t\uFE6B"), DeviceKind::mac, QStringLiteral("kot")},
        {QStringLiteral("  Łódź\u2028 "), DeviceKind::mac, QStringLiteral("Łódź")},
        {QString(63, u'a') + u" b"_s, DeviceKind::mac, QString(63, u'a') + u" "_s},
        {QString(100, u'x'), DeviceKind::mac, QString(64, u'x')},
    };
    for (const auto& [name, kind, cleaned] : cases)
        EXPECT_EQ(DeviceCard::cleanName(name, kind), cleaned) << name.toStdString();
    // The constructor cleans names too, not only the JSON reader.
    EXPECT_EQ(DeviceCard(key(phoneKey), DeviceKind::ipad, u"\u0000").name, u"iPad");
}

TEST(DeviceCard, CanonicalJsonSortsKeysAndLeavesSlashesAlone)
{
    const DeviceCard bare{key(phoneKey), DeviceKind::iphone, u"Telefon"};
    // The text is compared byte for byte: keys in alphabetical order, no spaces, and absent fields
    // left out instead of written as null.
    EXPECT_EQ(bare.canonicalJSON(),
              QByteArray(R"({"id":"gLRrqhF_0c0","kind":"iphone","name":"Telefon","pub":")") + phoneKey + R"(","v":1})");
    const DeviceCard full = DeviceCard::fromJson(Json::dump(cardValue()));
    // A slash written as \/ would be equal JSON but different bytes.
    EXPECT_TRUE(full.canonicalJSON().contains(R"("server":"https://relay.example/pl")"));
}

TEST(DeviceCard, LinksCarryNeitherSeedNorProof)
{
    const DeviceCard card = DeviceCard::fromJson(after([](Json::Value& v) {
        v["seed"] = Base64Url::encode(filled(9)).toStdString();
        v["proof"] = Base64Url::encode(filled(8)).toStdString();
        v["asks"] = true;
    }));
    // Makes sure both fields were really read; otherwise their absence after the link would prove
    // nothing.
    ASSERT_TRUE(card.seed && card.proof);
    ASSERT_TRUE(card.url().startsWith(u"vesmarick://card?c="));

    auto back = DeviceCard::fromUrl(*UrlText::parse(card.url()));
    ASSERT_TRUE(back);
    DeviceCard expected = card;
    expected.seed.reset();
    expected.proof.reset();
    // Everything but the seed and the proof survives `url`, including `asks`.
    EXPECT_EQ(*back, expected);

    auto shared = DeviceCard::fromUrl(*UrlText::parse(card.shareURL()));
    ASSERT_TRUE(shared);
    // The share link goes one step further and drops `asks` as well.
    EXPECT_FALSE(shared->asks);
}

TEST(DeviceCard, ShareLinkDropsOnlyAnEmbeddedPersonCard)
{
    const DeviceCard card = DeviceCard::fromJson(Json::dump(cardValue()));
    const Who shortWho = Who::make(person(), card.pub, card.server, card.box);
    const Who fullWho = Who::full(QByteArray(cardJson), b64(cardSig));
    // A short proof of the sender stays in the share link. The full form, which carries the whole
    // person card, is left out there and travels only in `url`.
    EXPECT_EQ(DeviceCard::fromUrl(*UrlText::parse(card.withWho(shortWho).shareURL()))->who, shortWho);
    EXPECT_FALSE(DeviceCard::fromUrl(*UrlText::parse(card.withWho(fullWho).shareURL()))->who);
    EXPECT_EQ(DeviceCard::fromUrl(*UrlText::parse(card.withWho(fullWho).url()))->who, fullWho);
}

TEST(DeviceCard, LinkReading)
{
    const DeviceCard card{key(phoneKey), DeviceKind::iphone, u"Telefon"};
    const QString value = Base64Url::encode(card.canonicalJSON());
    const QString standard = QString::fromLatin1(card.canonicalJSON().toBase64());
    // Scheme and host ignore case, but the parameter name does not, so C is not c. Any path, other
    // parameters and a fragment are skipped, and standard base64 with its padding is read like the
    // url form.
    const std::pair<QString, bool> links[] = {
        {u"vesmarick://card?c="_s + value, true},
        {u"VESMARICK://CARD?c="_s + value, true},
        {u"vesmarick://card/any/path?x=1&c="_s + value + u"#frag"_s, true},
        {u"vesmarick://card?c="_s + standard, true},
        {u"vesmarick://card?C="_s + value, false},
        {u"vesmarick://card?c"_s, false},
        {u"vesmarick://cards?c="_s + value, false},
        {u"https://card?c="_s + value, false},
    };
    for (const auto& [link, good] : links)
        EXPECT_EQ(DeviceCard::fromUrl(*UrlText::parse(link)).has_value(), good) << link.left(40).toStdString();
}

TEST(DeviceCard, LinkSizeLimits)
{
    // One character with many combining marks makes a name of any size.
    const auto cardOfSize = [](qsizetype size) {
        // Measures the JSON with an empty name first; what is missing to `size` is the number of
        // bytes the name must fill.
        Json::Value value = cardValue();
        value["name"] = "";
        const qsizetype rest = size - Json::dump(value).size();
        std::string name = "a";
        // Each mark takes two bytes in UTF-8, so the loop can end one byte short and a single b
        // fills the gap. For 4 bytes: a, one mark, b. For 5 bytes: a and two marks.
        while (qsizetype(name.size()) + 2 <= rest)
            name += "\xcc\x81";
        name.append(std::size_t(rest) - name.size(), 'b');
        value["name"] = name;
        return Json::dump(value);
    };
    const QByteArray largest = cardOfSize(4096);
    ASSERT_EQ(largest.size(), 4096);
    const QString unpadded = Base64Url::encode(largest);
    // 4096 bytes are 1365 groups of three and one byte over, so 1365 * 4 + 2 characters.
    ASSERT_EQ(unpadded.size(), 5462);
    EXPECT_TRUE(DeviceCard::fromUrl(*UrlText::parse(u"vesmarick://card?c="_s + unpadded)));
    // The same JSON padded is two characters longer than a link value may be.
    EXPECT_FALSE(DeviceCard::fromUrl(*UrlText::parse(u"vesmarick://card?c="_s + unpadded + u"=="_s)));
    // One byte more of JSON makes a value of 5463 characters, just past the limit.
    EXPECT_FALSE(DeviceCard::fromUrl(*UrlText::parse(u"vesmarick://card?c="_s + Base64Url::encode(cardOfSize(4097)))));
}

TEST(DeviceCard, PastedText)
{
    const DeviceCard card{key(phoneKey), DeviceKind::iphone, u"Telefon"};
    // Copied text often brings spaces and line breaks along, so they are trimmed around the link.
    EXPECT_EQ(DeviceCard::fromPasted(u"\n  "_s + card.url() + u" \t "_s), card);
    EXPECT_FALSE(DeviceCard::fromPasted(QString::fromUtf8(card.canonicalJSON())));
    // An unknown parameter is ignored in a link, as x=1 shows above, so it is the length of the
    // text that is refused here.
    EXPECT_FALSE(DeviceCard::fromPasted(card.url() + u"&z="_s + QString(8193, u'z')));
}

TEST(DeviceCard, NestedCardsFollowTheDocumentsLocalhostOption)
{
    // A card inside another document is read through `Json::fromValue`, with no localhost argument
    // to pass, so the permission has to travel in the options.
    const Json::Value nested{{"card", Json::parse(after([](Json::Value& v) { v["server"] = "http://localhost"; }))}};
    Json::Options allow;
    allow.flags.emplace(std::string(insecureLocalhostOption), true);
    EXPECT_NO_THROW((void)Json::fromValue<DeviceCard>(nested["card"], allow));
    // Without the flag the same card fails, and the error is a `JsonError`, as for other parts of
    // a document, not the `DeviceCardError` of `fromJson`.
    EXPECT_THROW((void)Json::fromValue<DeviceCard>(nested["card"]), JsonError);
}

} // namespace
} // namespace plivok
