/*
 * Pins how PlivSession is read from and written to JSON, starting from one smallest valid session.
 * The tests encode it back, fill in the remaining fields, or edit its text to see what the decoder
 * refuses.
 */
#include "kit/model/PlivSession.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// The keys stand in alphabetical order so that encoding with sortedKeys can give back exactly
// these bytes. Changing the order or the spacing breaks that comparison.
const QByteArray minimal =
    R"({"attachments":[],"backgroundID":"bg-1","date":1.5,"folder":"/p","handedOff":false,"id":"s-1","name":"Fix","prompt":"fix it"})";

} // namespace

TEST(PlivSession, EmptyFieldsAreLeftOutAndReadBack)
{
    const auto session = Json::decode<PlivSession>(minimal);
    EXPECT_EQ(session.date.seconds, 1.5);
    EXPECT_FALSE(session.agent);
    EXPECT_FALSE(session.isCodex());
    EXPECT_EQ(Json::encode(session, {.sortedKeys = true}), minimal);
}

TEST(PlivSession, EveryFieldRoundTrips)
{
    PlivSession full = Json::decode<PlivSession>(minimal);
    full.link = QStringLiteral("https://example.test/s");
    full.attachments = {QStringLiteral("/a.jpg"), QStringLiteral("/b.png")};
    full.addedToClaude = true;
    full.turnsInClaude = 3;
    // A quarter is exact in binary, so the negative time survives the round trip without rounding.
    full.addedToClaudeAt = ReferenceTime{-0.25};
    full.agent = CodeAgent::codex;
    // The largest signed 32-bit value; one more is refused in the strict test below.
    full.pid = 2147483647;
    full.log = QStringLiteral("/l.jsonl");
    full.failed = true;
    EXPECT_EQ(Json::decode<PlivSession>(Json::encode(full)), full);
    // Having a pid is not enough to be live when the session is also marked failed, as here.
    EXPECT_FALSE(full.isLive());
}

TEST(PlivSession, ReadsStrictly)
{
    // The minimal text holds a single closing brace, so replacing it adds the extra key at the end
    // of the object.
    const auto with = [](const char* extra) { return QByteArray(minimal).replace("}", QByteArray(",") + extra + "}"); };
    const std::pair<QByteArray, bool> cases[] = {
        {with(R"("agent":"codex")"), true},
        {with(R"("agent":null,"link":null)"), true},
        {with(R"("unknown":[1])"), true},
        {with(R"("agent":"gemini")"), false},
        {with(R"("pid":2147483648)"), false},
        {with(R"("turnsInClaude":1.5)"), false},
        {with(R"("failed":"yes")"), false},
        {QByteArray(minimal).replace(R"("prompt":"fix it")", R"("other":1)"), false},
        {QByteArray(minimal).replace(R"("attachments":[])", R"("attachments":[1])"), false},
    };
    for (const auto& [json, reads] : cases) {
        if (reads)
            EXPECT_NO_THROW((void)Json::decode<PlivSession>(json)) << json.constData();
        else
            EXPECT_THROW((void)Json::decode<PlivSession>(json), JsonError) << json.constData();
    }
}
