/*
 * Pins the JSON form of ItemHeader and its BatchPosition: which keys are written, which kinds and
 * numbers are accepted, and what error a bad batch gives. Good input is decoded directly, while
 * bad input goes through a helper that turns the thrown JsonError into a value to inspect.
 */
#include "kit/model/ItemHeader.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

std::optional<JsonError> failure(const QByteArray& json)
{
    // Only JsonError is turned into a result; any other exception leaves the helper and fails the
    // test. An empty result means the header was read.
    try {
        (void)Json::decode<ItemHeader>(json);
    } catch (const JsonError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(ItemHeader, WritesOnlyTheKeysThatAreSet)
{
    EXPECT_EQ(Json::encode(ItemHeader{u"IMG_1.HEIC"_qs, ItemKind::photo, 300}),
              R"({"name":"IMG_1.HEIC","kind":"photo","size":300})");
    // The size is the largest unsigned 64-bit number, which would lose digits if it passed through
    // a double on the way.
    const ItemHeader full{u"a"_qs, ItemKind::file, 18446744073709551615u, true, BatchPosition{2, 3, 9}};
    EXPECT_EQ(Json::encode(full), R"({"name":"a","kind":"file","size":18446744073709551615,"attachment":true,)"
                                  R"("batch":{"index":2,"count":3,"bytes":9}})");
    EXPECT_EQ(Json::decode<ItemHeader>(Json::encode(full)), full);
}

TEST(ItemHeader, KindsAreTheirRawValues)
{
    // The text is spelled out for each kind because it need not match the enumerator: agentHello
    // is "agent-hello" in JSON, and the list below shows that "agentHello" is refused.
    const std::pair<const char*, ItemKind> kinds[] = {
        {"photo", ItemKind::photo},
        {"video", ItemKind::video},
        {"file", ItemKind::file},
        {"text", ItemKind::text},
        {"request", ItemKind::request},
        {"card", ItemKind::card},
        {"agent-hello", ItemKind::agentHello},
        {"hold", ItemKind::hold},
        {"ask", ItemKind::ask},
    };
    for (const auto& [raw, kind] : kinds) {
        const auto json = QByteArray(R"({"name":"","size":0,"kind":")") + raw + "\"}";
        EXPECT_EQ(Json::decode<ItemHeader>(json).kind, kind) << raw;
    }
    for (const char* raw : {"agentHello", "Photo", "folder", ""}) {
        const auto json = QByteArray(R"({"name":"","size":0,"kind":")") + raw + "\"}";
        EXPECT_TRUE(failure(json)) << raw;
    }
}

TEST(ItemHeader, RefusesSizesThatAreNotCounts)
{
    // The pieces are pasted in as raw JSON, so the third is a string and not a number. The fourth
    // is one more than the largest 64-bit count.
    for (const char* size : {"-1", "1.5", "\"7\"", "18446744073709551616", "null"}) {
        const auto json = QByteArray(R"({"name":"a","kind":"file","size":)") + size + "}";
        EXPECT_TRUE(failure(json)) << size;
    }
    EXPECT_TRUE(failure(R"({"kind":"file","size":1})"));
    // An optional key set to null reads as absent, and an unknown key is skipped; the required
    // size above may not be null.
    EXPECT_EQ(Json::decode<ItemHeader>(R"({"name":"a","kind":"file","size":1,"attachment":null,"x":{}})").attachment,
              std::nullopt);
}

TEST(ItemHeader, BatchPositionsOutOfRangeAreRefusedWhole)
{
    // The count runs from 1 to 100000 and the index from 0 to count - 1, so index 1 of 1 is
    // already outside.
    const std::pair<const char*, bool> cases[] = {
        {R"({"index":0,"count":1,"bytes":0})", true},   {R"({"index":99999,"count":100000,"bytes":0})", true},
        {R"({"index":1,"count":1,"bytes":0})", false},  {R"({"index":-1,"count":1,"bytes":0})", false},
        {R"({"index":0,"count":0,"bytes":0})", false},  {R"({"index":0,"count":100001,"bytes":0})", false},
        {R"({"index":0,"count":-5,"bytes":0})", false},
    };
    for (const auto& [batch, accepted] : cases) {
        const auto json = QByteArray(R"({"name":"a","kind":"file","size":1,"batch":)") + batch + "}";
        const auto error = failure(json);
        EXPECT_EQ(!error, accepted) << batch;
        if (error) {
            // The path names the count even when the index is at fault, as with index -1 of 1.
            EXPECT_EQ(error->path(), u"batch.count") << batch;
            EXPECT_EQ(error->description(), u"batch out of range") << batch;
        }
    }
}

TEST(ItemHeader, LastOfABatch)
{
    // Positions built in code are not range checked, so isLast() must also cope with impossible
    // ones: 5 of 3 and 0 of 0 both count as last.
    const std::tuple<std::int64_t, std::int64_t, bool> cases[] = {
        {0, 1, true}, {0, 2, false}, {1, 2, true}, {0, 0, true}, {5, 3, true},
    };
    for (const auto& [index, count, last] : cases)
        EXPECT_EQ((BatchPosition{index, count, 0}.isLast()), last) << index << "/" << count;
}
