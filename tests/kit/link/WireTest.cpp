/*
 * Checks the limits and layout of messages on the link: the four-byte length prefix, the JSON item
 * header, and the encoded request and reply. Sizes are tried at the largest value that passes and
 * at one more, so a limit that drifts by a byte fails a test. Refusals are compared as whole
 * WireError values through errorOf, including the number some of them carry. The tests share no
 * state and may run in any order.
 */
#include "kit/link/Wire.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plivok;

namespace {

// Nothing thrown gives nullopt, so one comparison covers both acceptance and the exact refusal.
// Only WireError is caught: another exception leaves this function and fails the test.
std::optional<WireError> errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const WireError& error) {
        return error;
    }
    return std::nullopt;
}

QByteArray prefix(std::uint32_t value)
{
    return Wire::lengthPrefix(value);
}

using Case = WireError::Case;

} // namespace

TEST(Wire, HeaderSizeLimits)
{
    // {"name":"…","kind":"file","size":0} is 34 bytes around the name.
    ItemHeader header{QString(16'350, 'a'), ItemKind::file, 0, std::nullopt, std::nullopt};
    // 34 + 16,350 = 16,384 bytes of JSON, the most a header may hold. The four bytes of prefix are
    // not counted in that limit.
    EXPECT_EQ(Wire::header(header).size(), 4 + 16'384);
    header.name += 'a';
    EXPECT_EQ(errorOf([&] { (void)Wire::header(header); }), WireError(Case::headerTooLarge, 16'385));

    EXPECT_EQ(prefix(300), QByteArray::fromHex("0000012c"));
    EXPECT_EQ(Wire::header({"a", ItemKind::text, 2, std::nullopt, std::nullopt}),
              prefix(35) + R"({"name":"a","kind":"text","size":2})");
}

TEST(Wire, LengthPrefixes)
{
    // Each row holds the bytes, then the error expected when they are read as a header length and
    // as a reply length. The same prefix can pass one and fail the other: 16,385 is too much for a
    // header but fits a reply. Zero is refused by both, and so are three or five bytes, since a
    // prefix is exactly four.
    const std::tuple<QByteArray, std::optional<WireError>, std::optional<WireError>> cases[] = {
        {prefix(0), WireError(Case::headerTooLarge, 0), WireError(Case::malformedMessage)},
        {prefix(1), std::nullopt, std::nullopt},
        {prefix(16'384), std::nullopt, std::nullopt},
        {prefix(16'385), WireError(Case::headerTooLarge, 16'385), std::nullopt},
        {prefix(4'194'304), WireError(Case::headerTooLarge, 4'194'304), std::nullopt},
        {prefix(4'194'305), WireError(Case::headerTooLarge, 4'194'305), WireError(Case::malformedMessage)},
        {prefix(0xFFFF'FFFF), WireError(Case::headerTooLarge, 0xFFFF'FFFF), WireError(Case::malformedMessage)},
        {QByteArray(3, '\0'), WireError(Case::truncated), WireError(Case::truncated)},
        {QByteArray(5, '\0'), WireError(Case::truncated), WireError(Case::truncated)},
    };
    for (const auto& [bytes, asHeader, asReply] : cases) {
        EXPECT_EQ(errorOf([&] { (void)Wire::headerLength(bytes); }), asHeader) << bytes.toHex().toStdString();
        EXPECT_EQ(errorOf([&] { (void)Wire::replyLength(bytes); }), asReply) << bytes.toHex().toStdString();
    }
    EXPECT_EQ(Wire::headerLength(prefix(300)), 300);
    EXPECT_EQ(Wire::replyLength(prefix(4'194'304)), 4'194'304);
}

TEST(Wire, RequestAndReplyLimits)
{
    PlivRequest request = PlivRequest::folders();
    request.prompt = QString();
    // The size with an empty prompt, so that each added ASCII letter is one more byte and the
    // encoded request lands exactly on the limit.
    const auto around = Json::encode(request).size();
    request.prompt = QString(qsizetype(Wire::maxRequest) - around, 'p');
    const auto [header, body] = Wire::request(request);
    EXPECT_EQ(header, (ItemHeader{"request", ItemKind::request, Wire::maxRequest, std::nullopt, std::nullopt}));
    EXPECT_EQ(body, Json::encode(request));
    request.prompt->append('p');
    EXPECT_EQ(errorOf([&] { (void)Wire::request(request); }), WireError(Case::requestTooLarge));

    PlivResponse reply;
    reply.error = QString();
    const auto replyAround = Json::encode(reply).size();
    reply.error = QString(Wire::maxReply - replyAround, 'e');
    EXPECT_EQ(Wire::reply(reply).size(), 4 + Wire::maxReply);
    reply.error->append('e');
    // An oversized reply is reported under the same case as an oversized request.
    EXPECT_EQ(errorOf([&] { (void)Wire::reply(reply); }), WireError(Case::requestTooLarge));
}

TEST(Wire, HeadersThatDoNotRead)
{
    // The flag says whether the header reads. Size spans the unsigned 64-bit range, so 2^64 - 1
    // passes and 2^64 does not. A batch needs a count from 1 to 100,000 and an index below it:
    // 99,999 of 100,000 reads, 1 of 1 does not.
    const std::pair<const char*, bool> cases[] = {
        {R"({"name":"x","kind":"agent-hello","size":0})", true},
        {R"({"name":"x","kind":"agentHello","size":0})", false},
        {R"({"name":"x","kind":"photo","size":-1})", false},
        {R"({"name":"x","kind":"photo","size":1.5})", false},
        {R"({"name":"x","kind":"photo","size":18446744073709551615})", true},
        {R"({"name":"x","kind":"photo","size":18446744073709551616})", false},
        {R"({"name":"x","kind":"photo"})", false},
        {R"({"kind":"photo","size":1})", false},
        {R"({"name":"x","kind":"photo","size":1,"extra":[1]})", true},
        {R"({"name":"x","kind":"photo","size":1,"attachment":null})", true},
        {R"({"name":"x","kind":"file","size":1,"batch":{"index":0,"count":1,"bytes":1}})", true},
        {R"({"name":"x","kind":"file","size":1,"batch":{"index":99999,"count":100000,"bytes":0}})", true},
        {R"({"name":"x","kind":"file","size":1,"batch":{"index":1,"count":1,"bytes":0}})", false},
        {R"({"name":"x","kind":"file","size":1,"batch":{"index":-1,"count":1,"bytes":0}})", false},
        {R"({"name":"x","kind":"file","size":1,"batch":{"index":0,"count":0,"bytes":0}})", false},
        {R"({"name":"x","kind":"file","size":1,"batch":{"index":0,"count":100001,"bytes":0}})", false},
        {"not json", false},
        {"", false},
    };
    for (const auto& [json, reads] : cases) {
        const auto error = errorOf([&] { (void)Wire::decodeHeader(QByteArray(json)); });
        EXPECT_EQ(!error, reads) << json;
        if (error)
            EXPECT_EQ(error->which(), Case::malformedHeader) << json;
    }
}
