/*
 * Checks the Polish expiry texts and the derivation of a share's password key against fixed
 * values. The expiry cases pin how seconds round to minutes; the password cases pin a key computed
 * elsewhere, the accepted range of rounds and the treatment of differently typed passwords.
 */
#include "kit/shares/ShareExpiry.h"
#include "kit/shares/SharePassword.h"

#include "base/CryptoError.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;

TEST(ShareExpiry, CountsDownWholeMinutesInTheLastHour)
{
    const UnixTime expiry{1'000'000};
    // Minutes round up: 61 s left reads as 2 min and 0.2 s as 1 min. Exactly 3600 s still counts
    // as the last hour, while 0 is already past the end.
    const std::pair<double, std::optional<QString>> cases[] = {
        {3600, u"Wygasa za 60\u00a0min"_s},
        {3600.5, std::nullopt},
        {61, u"Wygasa za 2\u00a0min"_s},
        {60, u"Wygasa za 1\u00a0min"_s},
        {0.2, u"Wygasa za 1\u00a0min"_s},
        {0, std::nullopt},
        {-5, std::nullopt},
    };
    for (const auto& [left, text] : cases)
        EXPECT_EQ(ShareExpiry::countdown(expiry, UnixTime{expiry.seconds - left}), text) << left;
}

TEST(ShareExpiry, StepsStartAWholeNumberOfMinutesBeforeTheEnd)
{
    const UnixTime expiry{1'000'000};
    // With 90 s left the text says 2 min, and that text began 120 s before the end. After the end
    // the step stays at the expiry itself.
    const std::pair<double, double> cases[] = {
        {90, expiry.seconds - 120}, {120, expiry.seconds - 120}, {0, expiry.seconds}, {-30, expiry.seconds}};
    for (const auto& [left, start] : cases)
        EXPECT_EQ(ShareExpiry::stepStart(expiry, UnixTime{expiry.seconds - left}).seconds, start) << left;
    EXPECT_EQ(ShareExpiry::text(ShareTTL::hour), u"Wygasa 1 h po wgraniu");
    EXPECT_EQ(ShareExpiry::text(ShareTTL::day), u"Wygasa 24 h po wgraniu");
}

QByteArray hex(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex();
}

TEST(SharePassword, DerivesTheKeyAnotherImplementationDerives)
{
    // PBKDF2-HMAC-SHA256, 1000 rounds, then HKDF-SHA256 with "pliv v1 password", from Python's hashlib.
    QByteArray salt;
    for (char i = 0; i < 16; ++i)
        salt.append(i);
    EXPECT_EQ(hex(SharePassword::key(u" zażółć\n"_s, salt, 1000).view()),
              "6acf4d34a8a4e0c41245d084bf82224013d58ac3f9f11b831cf9ca822e507961");
    EXPECT_THROW((void)SharePassword::key(u"x"_s, salt, 0), CryptoError);
    // 2^32 is one more than an unsigned 32-bit count can hold; it has to be refused, not cut down
    // to 0.
    EXPECT_THROW((void)SharePassword::key(u"x"_s, salt, std::int64_t(1) << 32), CryptoError);
    EXPECT_NE(hex(SharePassword::key(u"zażółć"_s, salt, 1001).view()),
              "6acf4d34a8a4e0c41245d084bf82224013d58ac3f9f11b831cf9ca822e507961");
}

TEST(SharePassword, ComposedAndDecomposedPasswordsAgree)
{
    const QByteArray salt = SharePassword::newSalt();
    ASSERT_EQ(salt.size(), 16);
    const auto composed = SharePassword::setting(u"\tZażółć gęślą\u00a0"_s, salt);
    const auto decomposed = SharePassword::setting(u"Zaz\u0307o\u0301\u0142c\u0301 ge\u0328s\u0301la\u0328"_s, salt);
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(composed.iterations, 600'000);
    EXPECT_EQ(composed.verifier.size(), 32);
    // Trimming must not reach inside: a space between letters is part of the password.
    EXPECT_NE(SharePassword::normalize(u"a b"_s), SharePassword::normalize(u"ab"_s));
}

} // namespace
} // namespace plivok
