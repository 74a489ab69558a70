/*
 * Checks the rules a push registration keeps: how the device token and the signing profile are
 * read, when a stored registration still holds, how it passes through JSON and what the waiting
 * alert says. Most cases are tables of an input and its expected result, run in a loop that prints
 * the input on failure. The tests share no fixture, so they do not depend on each other's order.
 */
#include "kit/relay/PushRegistration.h"

#include "base/Language.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(PushRegistration, TokensAreLowerCaseHex)
{
    EXPECT_EQ(PushRegistration::hexToken(QByteArray::fromHex("00ab10")), u"00ab10");
    EXPECT_EQ(PushRegistration::hexToken(QByteArray()), QString());
}

TEST(PushRegistration, TheEnvironmentComesFromTheProfile)
{
    // Whitespace may stand between the key and its string, but an `x` there spoils the match.
    // Bytes that are not text ahead of the key do not hide it. No profile, another key or a
    // capital `D` gives production, so sandbox needs an exact match.
    const std::pair<std::optional<QByteArray>, PushEnvironment> cases[] = {
        {std::nullopt, PushEnvironment::production},
        {"<key>aps-environment</key><string>development</string>", PushEnvironment::sandbox},
        {"\xff\x01<key>aps-environment</key>\n\t  <string>development</string>", PushEnvironment::sandbox},
        {"<key>aps-environment</key><string>production</string>", PushEnvironment::production},
        {"<key>aps-environment</key><string>Development</string>", PushEnvironment::production},
        {"<key>other</key><string>development</string>", PushEnvironment::production},
        {"<key>aps-environment</key>x<string>development</string>", PushEnvironment::production},
    };
    for (const auto& [profile, environment] : cases)
        EXPECT_EQ(PushRegistration::environmentFromProfile(profile), environment)
            << profile.value_or("(none)").toStdString();
}

TEST(PushRegistration, CurrentForSevenDaysForTheSameTokenEnvironmentAndKind)
{
    // The registration is made at 1000 and the end of its span is exclusive: 1000 + 604799 is
    // current, 1000 + 604800 (7 × 86400) is not. A clock at 999, before the registration, does not
    // count as current either.
    const PushRegistration registration{"ab", PushEnvironment::sandbox, PushKind::alert, "h", ReferenceTime{1000}};
    const struct {
        QString token;
        PushEnvironment environment;
        PushKind kind;
        double now;
        bool current;
    } cases[] = {
        {"ab", PushEnvironment::sandbox, PushKind::alert, 1000, true},
        {"ab", PushEnvironment::sandbox, PushKind::alert, 1000 + 604799, true},
        {"ab", PushEnvironment::sandbox, PushKind::alert, 1000 + 604800, false},
        {"ab", PushEnvironment::sandbox, PushKind::alert, 999, false},
        {"ac", PushEnvironment::sandbox, PushKind::alert, 1001, false},
        {"ab", PushEnvironment::production, PushKind::alert, 1001, false},
        {"ab", PushEnvironment::sandbox, PushKind::background, 1001, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registration.isCurrent(c.token, c.environment, c.kind, ReferenceTime{c.now}), c.current) << c.now;
}

TEST(PushRegistration, AMissingKindReadsAsBackgroundAndIsWrittenBack)
{
    const auto read =
        Json::decode<PushRegistration>(R"({"token":"ab","environment":"sandbox","handle":"h","registeredAt":12.5})");
    EXPECT_EQ(read, (PushRegistration{"ab", PushEnvironment::sandbox, PushKind::background, "h", ReferenceTime{12.5}}));
    const auto written = Json::parse(Json::encode(read));
    EXPECT_EQ(written["kind"], "background");
    EXPECT_EQ(written["registeredAt"], 12.5);
    // The kind is the one field seen to have a fallback: an environment of `test`, or a missing
    // handle below, throws instead of being filled in.
    EXPECT_THROW(
        (void)Json::decode<PushRegistration>(R"({"token":"ab","environment":"test","handle":"h","registeredAt":1})"),
        JsonError);
    EXPECT_THROW((void)Json::decode<PushRegistration>(R"({"token":"ab","environment":"sandbox","registeredAt":1})"),
                 JsonError);
}

TEST(PushRegistration, TheWaitingAlertNamesTheSender)
{
    EXPECT_EQ(PushRegistration::waitingText(QStringLiteral("Ola")), u"Ola: paczka czeka na odebranie");
    const Language::Binding english{Language::en};
    // The name itself holds `%1`, which has to come out as typed and not be taken for a place to
    // fill in.
    EXPECT_EQ(PushRegistration::waitingText(QStringLiteral("Ola %1")), u"Ola %1: a parcel is waiting to be collected");
}

} // namespace
} // namespace plivok
