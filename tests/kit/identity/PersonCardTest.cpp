/*
 * Checks person cards, which list a person's devices and are signed by that person. Signing covers
 * the exact bytes, so verification works on the bytes as received and only then parses them and
 * applies the card rules. Most tests change a known card in its wire form and sign the result
 * again, so that a refusal comes from the rule under test and not from a broken signature. The
 * last test covers the JSON envelope that carries the bytes and the signature as text.
 */
#include "Vectors.h"

#include "base/Json.h"
#include "kit/identity/ServerUrl.h"
#include "kit/identity/SignedPersonCard.h"

#include <gtest/gtest.h>

#include <functional>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

using namespace vectors;

// The values have to match cardJson field by field, since tests compare this card both with those
// bytes and with what verification returns.
PersonCard sample()
{
    PersonCard card;
    card.person = key(personKey);
    card.seq = 3;
    card.at = 1'700'000'000;
    card.born = 1'600'000'000;
    card.name = QStringLiteral("Zofia Ł.");
    card.handle = QStringLiteral("zofia");
    card.devices = {
        {key(phoneKey), DeviceKind::iphone, UrlText::parse(QString::fromLatin1(server)), QString::fromLatin1(box)}};
    card.main = key(phoneKey);
    return card;
}

Json::Value wire()
{
    return Json::parse(QByteArray(cardJson));
}

/// The wire form after `change`, compact but in the order given, signed by the person.
SignedPersonCard signedAfter(const std::function<void(Json::Value&)>& change)
{
    Json::Value value = wire();
    change(value);
    // The signature is made over this very dump. Dumping again later could give other bytes and
    // void it.
    const QByteArray bytes = Json::dump(value);
    return {bytes, person().signature("plivok v1 person", bytes)};
}

// Different fill bytes give different keys, which keeps the rule against repeated keys out of
// tests about the number of devices. No server or box is set, and both may be absent together.
Json::Value device(char fill, const char* kind = "ipad")
{
    return Json::Value{{"pub", Base64Url::encode(QByteArray(32, fill)).toStdString()}, {"kind", kind}};
}

TEST(PersonCard, CanonicalBytesAndSignatureMatchAnOutsideSigner)
{
    EXPECT_EQ(sample().canonicalJSON(), QByteArray(cardJson));
    const SignedPersonCard made = SignedPersonCard::sign(sample(), person());
    // Comparing the signature itself works because Ed25519 is deterministic: the same key and
    // message give the same 64 bytes.
    EXPECT_EQ(made.sig, b64(cardSig));
    EXPECT_EQ(SignedPersonCard::verify(QByteArray(cardJson), b64(cardSig)), sample());
}

TEST(PersonCard, CanonicalFormWithoutHandleLeavesTheKeyOut)
{
    PersonCard card = sample();
    card.handle.reset();
    card.devices.front().server.reset();
    card.devices.front().box.reset();
    const QByteArray bytes = card.canonicalJSON();
    // Keys are written in alphabetical order without blanks. An absent value drops its key instead
    // of writing null, so "kind" is followed directly by "pub" here, with no "box" between them.
    EXPECT_TRUE(bytes.startsWith(R"({"at":1700000000,"born":1600000000,"devices":[{"kind":"iphone","pub":")"));
    EXPECT_TRUE(bytes.contains(R"(],"main":")"));
    EXPECT_FALSE(bytes.contains("handle"));
}

TEST(PersonCard, VerifiesTheBytesAsReceivedNotTheirCanonicalForm)
{
    // Keys out of order and blanks between them: not what this code writes, but what was signed.
    const QByteArray loose = QByteArray(cardJson).replace(",\"seq\":3", ", \"seq\" : 3").replace("{\"at\"", "{ \"at\"");
    EXPECT_TRUE(SignedPersonCard::verify(loose, person().signature("plivok v1 person", loose)));

    // Walks the object backwards, so the same members are signed in reverse order and must still
    // read as the same card.
    const SignedPersonCard reordered = signedAfter([](Json::Value& value) {
        Json::Value copy = Json::Value::object();
        for (auto it = value.rbegin(); it != value.rend(); ++it)
            copy[it.key()] = it.value();
        value = copy;
    });
    EXPECT_EQ(reordered.verified(), sample());

    // The canonical bytes under a signature over the loose ones, and one changed byte.
    EXPECT_FALSE(SignedPersonCard::verify(QByteArray(cardJson), person().signature("plivok v1 person", loose)));
    QByteArray changed{cardJson};
    changed.replace("\"seq\":3", "\"seq\":4");
    EXPECT_FALSE(SignedPersonCard::verify(changed, b64(cardSig)));
    QByteArray sig = b64(cardSig);
    // Flips the lowest bit of one byte; the length stays right, so only the signature check itself
    // can refuse it.
    sig[10] = char(sig[10] ^ 1);
    EXPECT_FALSE(SignedPersonCard::verify(QByteArray(cardJson), sig));
}

TEST(PersonCard, RefusesSignedBytesThatNoCanonicalWriterMakes)
{
    // Each signed as it stands: a reader that keeps the first of two values would see another card.
    const QByteArray canonical{cardJson};
    const std::pair<const char*, QByteArray> refused[] = {
        {"handle twice, the last one winning",
         QByteArray(canonical).replace("\"handle\":\"zofia\"", "\"handle\":\"ktos\",\"handle\":\"zofia\"")},
        {"handle twice, one of them escaped",
         QByteArray(canonical).replace("\"handle\":\"zofia\"", "\"handle\":\"ktos\",\"hand\\u006ce\":\"zofia\"")},
        {"a device's kind twice",
         QByteArray(canonical).replace("\"kind\":\"iphone\"", "\"kind\":\"ipad\",\"kind\":\"iphone\"")},
        {"a byte-order mark in front", "\xEF\xBB\xBF" + canonical},
    };
    for (const auto& [what, bytes] : refused) {
        // A replacement whose pattern is not found changes nothing. Without this check the row
        // would then test the unchanged card.
        ASSERT_NE(bytes, canonical) << what;
        EXPECT_FALSE(SignedPersonCard::verify(bytes, person().signature("plivok v1 person", bytes))) << what;
    }
    // The same member name in two different objects is no repetition.
    const SignedPersonCard nested = signedAfter([](Json::Value& v) { v["later"] = Json::Value{{"v", 1}}; });
    EXPECT_TRUE(nested.verified());
}

TEST(PersonCard, VerificationRefusesCardsThatBreakTheRules)
{
    using Change = std::function<void(Json::Value&)>;
    const std::pair<const char*, Change> refused[] = {
        {"version 2", [](Json::Value& v) { v["v"] = 2; }},
        {"seq 0", [](Json::Value& v) { v["seq"] = 0; }},
        {"seq -1", [](Json::Value& v) { v["seq"] = -1; }},
        {"at -1", [](Json::Value& v) { v["at"] = -1; }},
        {"born -1", [](Json::Value& v) { v["born"] = -1; }},
        {"seq as text", [](Json::Value& v) { v["seq"] = "3"; }},
        {"person padded", [](Json::Value& v) { v["person"] = std::string(personKey) + "="; }},
        {"main not listed", [](Json::Value& v) { v["main"] = device(1)["pub"]; }},
        {"no devices", [](Json::Value& v) { v["devices"] = Json::Value::array(); }},
        {"same key twice",
         [](Json::Value& v) {
             // The twin has another kind, so the repeated key alone must be enough for a refusal.
             Json::Value twin = v["devices"][0];
             twin["kind"] = "ipad";
             v["devices"].push_back(twin);
         }},
        {"nine devices",
         [](Json::Value& v) {
             // Eight more devices beside the one already on the card make nine, one over the
             // limit. The accepted table below adds seven and lands exactly on eight.
             for (char fill = 1; fill <= 8; ++fill)
                 v["devices"].push_back(device(fill));
         }},
        {"server without box", [](Json::Value& v) { v["devices"][0].erase("box"); }},
        {"plain http server", [](Json::Value& v) { v["devices"][0]["server"] = "http://localhost:8080"; }},
        {"handle with a capital", [](Json::Value& v) { v["handle"] = "Zofia"; }},
        {"handle with @", [](Json::Value& v) { v["handle"] = "@zofia"; }},
        {"handle with a blank", [](Json::Value& v) { v["handle"] = " zofia"; }},
        {"handle of two letters", [](Json::Value& v) { v["handle"] = "zo"; }},
    };
    for (const auto& [what, change] : refused)
        EXPECT_FALSE(signedAfter(change).verified()) << what;

    const std::pair<const char*, Change> accepted[] = {
        {"at and born 0",
         [](Json::Value& v) {
             v["at"] = 0;
             v["born"] = 0;
         }},
        {"eight devices",
         [](Json::Value& v) {
             for (char fill = 1; fill <= 7; ++fill)
                 v["devices"].push_back(device(fill));
         }},
        {"device without relay", [](Json::Value& v) { v["devices"].push_back(device(1)); }},
        {"unknown key", [](Json::Value& v) { v["later"] = true; }},
    };
    for (const auto& [what, change] : accepted)
        EXPECT_TRUE(signedAfter(change).verified()) << what;
}

TEST(PersonCard, LocalhostServersPassOnlyWhenTheProcessAllowsThem)
{
    const SignedPersonCard card =
        signedAfter([](Json::Value& v) { v["devices"][0]["server"] = "http://localhost:8080"; });
    // The setting holds for the whole process and is read at verification, so the same card passes
    // and then fails. The result is stored first so that the setting can be put back before
    // anything is reported, as later tests rely on it being off.
    allowInsecureLocalhostByDefault(true);
    const bool allowed = card.verified().has_value();
    allowInsecureLocalhostByDefault(false);
    EXPECT_TRUE(allowed);
    EXPECT_FALSE(card.verified());
}

TEST(PersonCard, SizeLimitIsCheckedBeforeAnythingElse)
{
    const auto ofSize = [](qsizetype size) {
        return signedAfter([size](Json::Value& v) {
            // The name is emptied before measuring, so the dump gives the size of everything else,
            // and each x then adds one byte. The requested size must not be smaller than that
            // rest.
            v["name"] = "";
            const qsizetype rest = size - Json::dump(v).size();
            v["name"] = std::string(std::size_t(rest), 'x');
        });
    };
    const SignedPersonCard exact = ofSize(4096);
    // Confirms that the padding hit the limit exactly. Otherwise the two results would say nothing
    // about the step from 4096 to 4097 bytes.
    ASSERT_EQ(exact.bytes.size(), 4096);
    EXPECT_TRUE(exact.verified());
    const SignedPersonCard over = ofSize(4097);
    ASSERT_EQ(over.bytes.size(), 4097);
    EXPECT_FALSE(over.verified());
}

TEST(PersonCard, VerifiedNameIsCleanedButTheSignatureCoversItAsWritten)
{
    const SignedPersonCard card = signedAfter([](Json::Value& v) {
        // Cleaning leaves nothing of this name, so the reader falls back to one made from the
        // device kind, here "Mac".
        v["name"] = "\u200b \t\x01 ";
        v["devices"][0]["kind"] = "mac";
    });
    const auto verified = card.verified();
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->name, u"Mac");
    // The signed bytes still hold the escaped control character: cleaning touches the returned
    // card, not the bytes that others have to verify.
    EXPECT_TRUE(card.bytes.contains("\\u0001"));
}

TEST(SignedPersonCard, JsonChecksOnlyTheEncodings)
{
    const QString bytes = Base64Url::encode(QByteArray(cardJson));
    const QString sig = QString::fromLatin1(cardSig);
    // Builds the envelope from two texts. Reading it decodes them and checks their lengths, but
    // does not look at the card or the signature's validity.
    const auto read = [](const QString& bytes, const QString& sig) {
        Json::Value object{{"bytes", bytes.toStdString()}, {"sig", sig.toStdString()}};
        return Json::fromValue<SignedPersonCard>(object);
    };
    EXPECT_EQ(read(bytes, sig).verified(), sample());
    EXPECT_EQ(Json::decode<SignedPersonCard>(Json::encode(read(bytes, sig))), read(bytes, sig));

    // In order: padding, a blank inside the text, 4097 decoded bytes, and a signature text one
    // character too short or too long.
    const std::pair<QString, QString> malformed[] = {
        {Base64Url::encode(QByteArray("{}x")) + u"="_s, sig},
        {bytes.left(10) + u" "_s + bytes.mid(10), sig},
        {Base64Url::encode(QByteArray(4097, ' ')), sig},
        {bytes, sig.chopped(1)},
        {bytes, sig + u"A"_s},
    };
    for (const auto& [b, s] : malformed) {
        try {
            (void)read(b, s);
            // Reached only if the read did not throw, and that is the failure here.
            ADD_FAILURE() << b.left(20).toStdString();
        } catch (const JsonError& error) {
            EXPECT_EQ(error.which(), JsonError::Case::corrupted);
        }
    }
    EXPECT_THROW((void)Json::fromValue<SignedPersonCard>(Json::Value{{"bytes", bytes.toStdString()}}), JsonError);

    // Well-encoded bytes that are no JSON pass the read and are refused only on verification, so
    // holding an envelope does not mean holding a valid card.
    const SignedPersonCard notJson = read(Base64Url::encode(QByteArray("not json")), sig);
    EXPECT_FALSE(notJson.verified());
}

} // namespace
} // namespace plivok
