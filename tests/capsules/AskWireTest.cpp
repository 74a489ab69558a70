/*
 * Covers the small JSON messages that carry a request or its answer, the parcels they travel in,
 * and the deadline of a request that arrives late. Decoding is lenient about optional fields and
 * strict about version, id, text and size, while encoding writes one fixed form. Parcel reading
 * finds the single ask file among the received items and turns it into a request, an answer or a
 * refusal.
 */
#include "capsules/AskWire.h"
#include "capsules/AskClock.h"
#include "capsules/AskParcel.h"

#include "tests/capsules/CapsuleFixtures.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

const QString id = "AAAAAAAAAAAAAAAAAAAAAA";

// Gives nothing both for a message that does not decode and for one that decodes to a reply.
std::optional<AskNote> note(const QByteArray& json)
{
    const auto message = AskWire::decode(json);
    if (!message || !std::holds_alternative<AskNote>(*message))
        return std::nullopt;
    return std::get<AskNote>(*message);
}

// Writes a real file and records its true size, since parcel reading looks at both.
ReceivedParcel::Item askItem(const AskWire::Message& message)
{
    const auto source = AskWire::write(message, test::freshFolder("ask"));
    return {source.url, source.name, ItemKind::ask, std::int64_t(std::filesystem::file_size(source.url))};
}

} // namespace

TEST(AskWire, ReadsRequestsByItsRules)
{
    struct Case {
        QByteArray json;
        std::optional<AskNote> read;
    };
    // Left open after the id, so that each row can add its own remaining fields.
    const QByteArray head = R"({"v":1,"id":"AAAAAAAAAAAAAAAAAAAAAA",)";
    // A wrong version, id or empty text rejects the message, but bad optional fields are repaired:
    // ttl is held between 60 and 900 (30 becomes 60) and falls back to 300 when it is a string.
    // Seconds are kept for video alone, between 1 and 60, so 90.7 becomes 60. Version 1.0 equals
    // 1, while "1" and true do not.
    const Case cases[] = {
        {head + R"("text":"  Zdjęcie \n\n na\tMaca ","want":"photo","ttl":300})",
         AskNote{id, "Zdjęcie na Maca", AskWant::photo, 300, {}}},
        {R"({"v":1.0,"id":"AAAAAAAAAAAAAAAAAAAAAA","text":"a"})", AskNote{id, "a", AskWant::any, 300, {}}},
        {head + R"("text":"a","want":"drone","ttl":30})", AskNote{id, "a", AskWant::any, 60, {}}},
        {head + R"("text":"a","ttl":5000})", AskNote{id, "a", AskWant::any, 900, {}}},
        {head + R"("text":"a","ttl":"10"})", AskNote{id, "a", AskWant::any, 300, {}}},
        {head + R"("text":"a","want":"video","seconds":0})", AskNote{id, "a", AskWant::video, 300, 1}},
        {head + R"("text":"a","want":"video","seconds":90.7})", AskNote{id, "a", AskWant::video, 300, 60}},
        {head + R"("text":"a","want":"photo","seconds":5})", AskNote{id, "a", AskWant::photo, 300, {}}},
        {head + R"("text":" \t\n\u0007 "})", std::nullopt},
        {R"({"v":2,"id":"AAAAAAAAAAAAAAAAAAAAAA","text":"a"})", std::nullopt},
        {R"({"v":"1","id":"AAAAAAAAAAAAAAAAAAAAAA","text":"a"})", std::nullopt},
        {R"({"v":true,"id":"AAAAAAAAAAAAAAAAAAAAAA","text":"a"})", std::nullopt},
        {R"({"v":1,"id":"AAAAAAAAAAAAAAAAAAAAA","text":"a"})", std::nullopt},
        {R"({"v":1,"id":"AAAAAAAAAAAAAAAAAAAA+A","text":"a"})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const auto& [json, read] : cases)
        EXPECT_EQ(note(json), read) << json.toStdString();
    // Overlong text is cut to 240 characters; the request is not refused.
    EXPECT_EQ(note(head + R"("text":")" + QByteArray(300, 'x') + R"("})")->text.size(), 240);
}

TEST(AskWire, AReplyKeyMakesAnAnswer)
{
    using M = std::optional<AskWire::Message>;
    // The reply key decides, so the malformed id beside it does no harm. Only a JSON true counts
    // as declined; the string "true" and the number 1 do not.
    EXPECT_EQ(AskWire::decode(R"({"v":1,"reply":"AAAAAAAAAAAAAAAAAAAAAA","id":"x","declined":true})"),
              M(AskReply{id, true}));
    EXPECT_EQ(AskWire::decode(R"({"v":1,"reply":"AAAAAAAAAAAAAAAAAAAAAA","declined":"true"})"), M(AskReply{id, false}));
    EXPECT_EQ(AskWire::decode(R"({"v":1,"reply":"AAAAAAAAAAAAAAAAAAAAAA","declined":1})"), M(AskReply{id, false}));
    // A bad reply id ends the matter: the message is not read as a request, although its id and
    // text would be enough for one.
    EXPECT_EQ(AskWire::decode(R"({"v":1,"reply":"short","id":"AAAAAAAAAAAAAAAAAAAAAA","text":"a"})"), std::nullopt);
}

TEST(AskWire, WritesCompactSortedMessages)
{
    EXPECT_EQ(AskWire::encode(AskNote{id, "a/b", AskWant::video, 300, 5}),
              R"({"id":"AAAAAAAAAAAAAAAAAAAAAA","seconds":5,"text":"a/b","ttl":300,"v":1,"want":"video"})");
    // The seconds set on a photo request are dropped in writing, just as they are in reading.
    EXPECT_EQ(AskWire::encode(AskNote{id, "a", AskWant::photo, 300, 5}),
              R"({"id":"AAAAAAAAAAAAAAAAAAAAAA","text":"a","ttl":300,"v":1,"want":"photo"})");
    // An answer that is not a refusal leaves the declined key out instead of writing false.
    EXPECT_EQ(AskWire::encode(AskReply{id, false}), R"({"reply":"AAAAAAAAAAAAAAAAAAAAAA","v":1})");
    EXPECT_EQ(AskWire::encode(AskReply{id, true}), R"({"declined":true,"reply":"AAAAAAAAAAAAAAAAAAAAAA","v":1})");
}

TEST(AskWire, RefusesMoreThanFourKilobytesUnread)
{
    const QByteArray start = R"({"v":1,"id":"AAAAAAAAAAAAAAAAAAAAAA","text":"a"})";
    // Trailing spaces keep the JSON valid, so the one extra byte on the second try can only fail
    // because of the size.
    const QByteArray exact = start + QByteArray(AskWire::maxBytes - start.size(), ' ');
    EXPECT_TRUE(AskWire::decode(exact));
    EXPECT_FALSE(AskWire::decode(exact + ' '));
}

TEST(AskWire, MakesFreshIds)
{
    const auto first = randomID();
    EXPECT_TRUE(isBase64URLID(first));
    EXPECT_NE(first, randomID());
}

TEST(AskParcel, ReadsOneAskFileAmongTheItems)
{
    const auto request = askItem(AskNote{id, "a", AskWant::photo, 300, {}});
    const auto answer = askItem(AskReply{id, false});
    const auto refusal = askItem(AskReply{id, true});
    const ReceivedParcel::Item photo{test::staged("x"), "x.jpg", ItemKind::photo, 1};
    using Items = std::vector<ReceivedParcel::Item>;
    using P = std::optional<AskParcel>;
    EXPECT_EQ(AskParcel::read(Items{request}), P(AskParcel{AskNote{id, "a", AskWant::photo, 300, {}}}));
    // A request has to travel alone, whereas an answer may come along with the items it brings.
    EXPECT_EQ(AskParcel::read(Items{request, photo}), std::nullopt);
    EXPECT_EQ(AskParcel::read(Items{photo, answer, photo}), P(AskParcel{AskParcel::Answer{id}}));
    EXPECT_EQ(AskParcel::read(Items{refusal}), P(AskParcel{AskParcel::Declined{id}}));
    // With two ask files it would be unclear which one counts, so neither is read.
    EXPECT_EQ(AskParcel::read(Items{answer, answer}), std::nullopt);
    EXPECT_EQ(AskParcel::read(Items{photo}), std::nullopt);
    auto big = answer;
    // Only the stated size grows; the file on disk stays small and would decode.
    big.size = 4097;
    EXPECT_EQ(AskParcel::read(Items{big}), std::nullopt);
    EXPECT_EQ(AskParcel::otherItems(Items{photo, answer, photo}), (Items{photo, photo}));
}

TEST(AskClock, GivesALateRequestALittleTimeButNotMuch)
{
    const UnixTime arrived{10'000};
    // Each row holds the age, the sending time and the expected deadline relative to arrival, for
    // a ttl of 300. An age of 290 leaves 10 seconds and is given 20. An age of 400 ends 50 seconds
    // before arrival, so the request is already over. Sent at 9,710 means the same 290 seconds,
    // and with neither value known the full time is granted.
    const std::tuple<std::optional<double>, std::optional<double>, double> cases[] = {
        {0, {}, 300}, {290, {}, 20}, {400, {}, -50}, {{}, {}, 300}, {{}, 9'900, 200}, {{}, 9'710, 20},
    };
    for (const auto& [age, sent, after] : cases) {
        const auto sentAt = sent ? std::optional(UnixTime{*sent}) : std::nullopt;
        EXPECT_EQ(AskClock::deadline(300, arrived, age, sentAt).seconds, arrived.seconds + after);
    }
}
