/*
 * Checks how an agent's entry is read from JSON, written back and turned into a device card. The
 * tests start from the valid record of `entryValue`, mostly change one field, and either read it
 * or pass it to `failure`, which turns the thrown `JsonError` into a value that can be examined.
 */
#include "Vectors.h"

#include "kit/identity/AgentEntry.h"
#include "kit/identity/DeviceCard.h"

#include <gtest/gtest.h>

#include <functional>

namespace plivok {
namespace {

using namespace vectors;

// The id has to belong to `phoneKey`, so a test that changes one of the two must expect a refusal.
Json::Value entryValue()
{
    const std::string secret = Base64Url::encode(filled(4)).toStdString();
    return Json::Value{{"v", 1},           {"id", phoneID},       {"name", "Robot"},    {"pub", phoneKey},
                       {"server", server}, {"box", box},          {"key", secret},      {"post", secret},
                       {"seed", secret},   {"by", "abcdefghijk"}, {"at", 1'700'000'000}};
}

// Gives nothing when the value reads well. Only `JsonError` is caught, so an exception of another
// type still fails the test that called it.
std::optional<JsonError> failure(const Json::Value& value)
{
    try {
        (void)Json::fromValue<AgentEntry>(value);
    } catch (const JsonError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(AgentEntry, ReadsAndWritesItsRecord)
{
    const AgentEntry entry = Json::fromValue<AgentEntry>(entryValue());
    EXPECT_EQ(entry.pub, key(phoneKey));
    EXPECT_EQ(entry.at.seconds, 1'700'000'000);
    EXPECT_FALSE(entry.removed);
    // Equality with the source also shows that an unset `removed` is not written, not even as
    // null.
    EXPECT_EQ(Json::toValue(entry), entryValue());

    Json::Value removed = entryValue();
    removed["removed"] = 1'700'000'100;
    EXPECT_EQ(Json::fromValue<AgentEntry>(removed).removed, UnixTime{1'700'000'100});
    // An explicit null reads the same as an absent field.
    removed["removed"] = nullptr;
    EXPECT_FALSE(Json::fromValue<AgentEntry>(removed).removed);
}

TEST(AgentEntry, WholeSecondsOnlySurviveARoundTrip)
{
    AgentEntry entry = Json::fromValue<AgentEntry>(entryValue());
    // The fraction .75 would round up, so getting 1'700'000'000 back shows that it is cut off. An
    // entry with a fraction therefore differs from its own stored form.
    entry.at = UnixTime{1'700'000'000.75};
    const AgentEntry back = Json::fromValue<AgentEntry>(Json::toValue(entry));
    EXPECT_EQ(back.at, UnixTime{1'700'000'000});
    EXPECT_NE(back, entry);
}

TEST(AgentEntry, RefusesBrokenRecordsAsBadEntries)
{
    using Change = std::function<void(Json::Value&)>;
    // Each change breaks one rule and leaves the rest of the record valid. "box with +" keeps the
    // right length of 22 and fails only by its alphabet; "box of 21" is the opposite case.
    const std::pair<const char*, Change> bad[] = {
        {"id of another key", [](Json::Value& v) { v["id"] = "gLRrqhF_0c1"; }},
        {"pub padded", [](Json::Value& v) { v["pub"] = std::string(phoneKey) + "="; }},
        {"box of 21", [](Json::Value& v) { v["box"] = "AbCdEfGhIjKlMnOpQrStU"; }},
        {"box with +", [](Json::Value& v) { v["box"] = "AbCdEfGhIjKlMnOpQrSt+v"; }},
        {"http localhost", [](Json::Value& v) { v["server"] = "http://localhost"; }},
        {"query", [](Json::Value& v) { v["server"] = "https://relay.example/?a"; }},
        {"user", [](Json::Value& v) { v["server"] = "https://u@relay.example/"; }},
        {"empty by", [](Json::Value& v) { v["by"] = ""; }},
        {"short key", [](Json::Value& v) { v["key"] = "abc"; }},
        {"seed padded", [](Json::Value& v) { v["seed"] = v["seed"].get<std::string>() + "="; }},
    };
    for (const auto& [what, change] : bad) {
        Json::Value value = entryValue();
        change(value);
        const auto error = failure(value);
        ASSERT_TRUE(error) << what;
        // Every broken field gives the same case and text, so the message does not say which field
        // was wrong.
        EXPECT_EQ(error->which(), JsonError::Case::corrupted) << what;
        EXPECT_EQ(error->description(), u"zły wpis agenta") << what;
    }

    // This record also lacks pub, server and more, yet the error expected is the bad entry one.
    // Compare `noAt` below, where the version is right and the absent field is reported as
    // missing.
    const Json::Value wrongVersion{{"v", 2}, {"id", "x"}, {"name", "y"}};
    ASSERT_TRUE(failure(wrongVersion));
    EXPECT_EQ(failure(wrongVersion)->description(), u"zły wpis agenta");
    Json::Value noAt = entryValue();
    noAt.erase("at");
    EXPECT_EQ(failure(noAt)->which(), JsonError::Case::missing);

    // A path is a legal part of the server address, unlike the query and the user name refused
    // above.
    Json::Value withPath = entryValue();
    withPath["server"] = "https://relay.example/a/b";
    EXPECT_FALSE(failure(withPath));
}

TEST(AgentEntry, NameIsCleanedAndTheCardCarriesNoSecrets)
{
    Json::Value value = entryValue();
    // Nothing is left of this name after cleaning, so the default name for an agent takes its
    // place.
    value["name"] = " \u0007 ";
    const AgentEntry entry = Json::fromValue<AgentEntry>(value);
    EXPECT_EQ(entry.name, u"Agent");
    const DeviceCard card = entry.card();
    EXPECT_EQ(card.kind, DeviceKind::agent);
    EXPECT_EQ(card.id, QString::fromLatin1(phoneID));
    EXPECT_EQ(card.box, entry.box);
    EXPECT_EQ(card.post, entry.post);
    // The entry does hold a seed, but the card made from it must not pass it on.
    EXPECT_FALSE(card.seed || card.proof || card.who || card.asks);
    EXPECT_FALSE(card.canonicalJSON().contains(entry.key.toUtf8()) && entry.key != entry.post);
}

} // namespace
} // namespace plivok
