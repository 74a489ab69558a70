/*
 * Checks how a set of three relay keys is generated, encoded, read back from a secret store and
 * replaced when the stored record cannot be used. An in-memory store stands in for the keychain,
 * so a test can plant a bad record, lock the store or count writes. That count separates a set
 * that was kept from one that was made again, which the returned keys alone would not show.
 */
#include "kit/relay/BoxKeys.h"

#include "platform/Keychain.h"

#include <gtest/gtest.h>

#include <map>

namespace plivok {
namespace {

// A store that can be locked, and counts its writes.
class TestStore final : public SecretStore {
public:
    bool locked = false;
    int writes = 0;
    std::map<QString, QByteArray> items;

    // A locked store throws, while a missing key gives nullopt, so a caller can tell "cannot read"
    // from "nothing stored".
    std::optional<QByteArray> load(const QString& key) const override
    {
        if (locked)
            throw KeychainError(KeychainError::Case::locked, "locked");
        const auto found = items.find(key);
        return found == items.end() ? std::nullopt : std::optional(found->second);
    }
    void write(const QByteArray& value, const QString& key) override
    {
        if (locked)
            throw KeychainError(KeychainError::Case::locked, "locked");
        // Counted after the lock check, so a refused write leaves the count as it was.
        ++writes;
        items[key] = value;
    }
    void remove(const QString& key) noexcept override { items.erase(key); }
};

const QString box22 = "AAAAAAAAAAAAAAAAAAAAAA";
const QString key43 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

QByteArray record(const QString& box, const QString& readKey, const QString& ownPost)
{
    return QStringLiteral(R"({"box":"%1","readKey":"%2","ownPost":"%3"})").arg(box, readKey, ownPost).toUtf8();
}

TEST(BoxKeys, GeneratedSetsHaveTheirLengthsAndAlphabet)
{
    const BoxKeys keys = BoxKeys::generate();
    EXPECT_EQ(keys.box.size(), 22);
    EXPECT_EQ(keys.readKey.size(), 43);
    EXPECT_EQ(keys.ownPost.size(), 43);
    // The three characters that plain base64 has and its unpadded URL form lacks.
    for (const QString& text : {keys.box, keys.readKey, keys.ownPost})
        for (const char* bad : {"+", "/", "="})
            EXPECT_FALSE(text.contains(QLatin1StringView(bad))) << text.toStdString();
    EXPECT_TRUE(keys.isValid());
    EXPECT_NE(BoxKeys::generate(), keys);
    EXPECT_EQ(BoxKeys::decode(keys.encode()), keys);
}

TEST(BoxKeys, MalformedRecordsAreReplaced)
{
    const std::pair<const char*, QByteArray> rows[] = {
        {"box of 21", record(box22.left(21), key43, key43)},
        {"box of 23", record(box22 + "A", key43, key43)},
        {"box with +", record(box22.left(21) + "+", key43, key43)},
        {"box with =", record(box22.left(21) + "=", key43, key43)},
        {"read key of 31 bytes", record(box22, key43.left(41), key43)},
        {"read key of 33 bytes", record(box22, key43 + "AA", key43)},
        {"read key padded", record(box22, key43 + "=", key43)},
        {"own post of 31 bytes", record(box22, key43, key43.left(41))},
        {"not JSON", "box"},
        {"a field missing", R"({"box":"AAAAAAAAAAAAAAAAAAAAAA","readKey":"x"})"},
    };
    // load must turn each record down, and loadOrCreate must then write a valid set over it, once,
    // and return the same set it stored.
    for (const auto& [name, stored] : rows) {
        TestStore store;
        store.items["box"] = stored;
        EXPECT_FALSE(BoxKeys::load(store, "box")) << name;
        const BoxKeys made = BoxKeys::loadOrCreate(store, "box");
        EXPECT_TRUE(made.isValid()) << name;
        EXPECT_EQ(store.writes, 1) << name;
        EXPECT_EQ(BoxKeys::decode(store.items["box"]), made) << name;
    }
    // The counterpart of the rows: a record from the same builder with the right lengths loads, so
    // the builder's JSON shape is not what gets them refused.
    TestStore store;
    store.items["box"] = record(box22, key43, key43);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(BoxKeys::load(store, "box"), (BoxKeys{box22, key43, key43}));
}

TEST(BoxKeys, StoredSetsAreKeptAndWrittenOnce)
{
    TestStore store;
    const BoxKeys first = BoxKeys::loadOrCreate(store, "box");
    const BoxKeys second = BoxKeys::loadOrCreate(store, "box");
    EXPECT_EQ(first, second);
    EXPECT_EQ(store.writes, 1);
}

// Making new keys while the old ones are merely unreadable would lose the old ones. So
// loadOrCreate lets the store's error through, while load answers with nothing; after unlocking,
// the first set is still there and the count is still 1.
TEST(BoxKeys, ALockedKeyringNeverMakesNewKeys)
{
    TestStore store;
    const BoxKeys kept = BoxKeys::loadOrCreate(store, "box");
    store.locked = true;
    EXPECT_THROW((void)BoxKeys::loadOrCreate(store, "box"), KeychainError);
    EXPECT_FALSE(BoxKeys::load(store, "box"));
    store.locked = false;
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(BoxKeys::load(store, "box"), kept);
}

} // namespace
} // namespace plivok
