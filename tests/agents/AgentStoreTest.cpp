/*
 * Checks how AgentStore keeps agents in a shared key-value store, under "agent." plus the id, and
 * how AgentDoneFile keeps mailbox records in a JSON file. The store tests run over an in-memory
 * SharedStore, so they can plant raw values beside saved ones and see what survives. Times are
 * passed in as arguments, which lets a purge happen thirty days later without waiting. The file
 * tests compare exact JSON text as well as loaded records, so key order and left-out fields
 * matter.
 */
#include "agents/AgentStore.h"
#include "agents/AgentDoneFile.h"

#include "base/PrivateFile.h"
#include "kit/identity/DeviceIdentity.h"
#include "platform/Keychain.h"
#include "platform/MemorySharedStore.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

const QString k43 = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8");
// Both time scales below derive from this: 1,800,000,000 seconds since 1970 is 821,692,800 seconds
// since the start of 2001.
const WallTime t0{std::chrono::seconds{1'800'000'000}};

// The id comes from a key filled with n, so two calls with the same n describe the same agent and
// a save of one replaces the other. The last field, the removal time, is left empty.
AgentEntry entry(std::uint8_t n, std::int64_t at, QString by = QStringLiteral("mac-id"))
{
    Key32 pub{};
    pub.fill(n);
    return {DeviceIdentity::shortID(bytesOf(pub)),
            QStringLiteral("Agent %1").arg(n),
            pub,
            *UrlText::parse(u"https://relay.example"),
            QString(22, QChar(u'A' + n % 26)),
            k43,
            k43,
            k43,
            std::move(by),
            UnixTime{double(at)}};
}

TEST(AgentStore, ListsOnlyEntriesOfTheirOwnKeyInOrder)
{
    MemorySharedStore shared;
    const AgentStore store{shared};
    // Two entries share the time 100, so their order has to come from something else, the id. The
    // ids are derived from the keys, so the expected order is worked out at run time below.
    const AgentEntry late = entry(1, 300), a = entry(2, 100), b = entry(3, 100);
    for (const auto& e : {late, a, b})
        store.save(e);
    shared.write("{broken", "agent.zzz");
    // The value itself is well formed. It is left out of the listing only because its id differs
    // from the one in its key.
    shared.write(AgentStore::encode(entry(4, 50)), "agent." + entry(5, 0).id); // another id's key
    std::vector<AgentEntry> expected{a, b};
    if (b.id < a.id)
        std::swap(expected[0], expected[1]);
    expected.push_back(late);
    EXPECT_EQ(store.entries(), expected);
    EXPECT_THROW(store.markRemoved(entry(4, 50).id, t0), AgentStoreError);
    // A year is far past the thirty days, so age cannot be what spares the two planted values.
    store.purgeRemoved(t0 + std::chrono::days{365});
    EXPECT_TRUE(shared.read("agent.zzz")) << "what the store cannot read is never deleted";
    EXPECT_TRUE(shared.read("agent." + entry(5, 0).id));
}

TEST(AgentStore, RemovalIsMarkedThenPurgedAfterThirtyDays)
{
    MemorySharedStore shared;
    const AgentStore store{shared};
    const AgentEntry one = entry(1, 100), two = entry(2, 200);
    store.save(one);
    store.save(two);
    // If the second call kept this earlier mark, the purge at t0 plus thirty days would already
    // drop the entry and the size check below would fail.
    store.markRemoved(one.id, t0 - std::chrono::days{5});
    store.markRemoved(one.id, t0); // a second removal restarts the thirty days
    EXPECT_EQ(store.activeEntries(), std::vector{two});
    EXPECT_EQ(store.entries()[0].removed, UnixTime{1'800'000'000});

    store.purgeRemoved(t0 + AgentStore::keepRemoved);
    EXPECT_EQ(store.entries().size(), 2u) << "exactly thirty days is kept";
    store.purgeRemoved(t0 + AgentStore::keepRemoved + std::chrono::seconds{1});
    EXPECT_EQ(store.entries(), std::vector{two});
}

TEST(AgentStore, RefusesAnEntryOverTheLimit)
{
    MemorySharedStore shared;
    const AgentStore store{shared};
    AgentEntry big = entry(1, 100);
    big.by = {};
    // Fills the entry to the byte: the size with an empty name is measured first, and each plain
    // letter then adds one byte. The assertion after it confirms that the encoding adds nothing
    // else.
    big.by = QString(int(AgentStore::maxEntryBytes - AgentStore::encode(big).size()), u'b');
    ASSERT_EQ(AgentStore::encode(big).size(), AgentStore::maxEntryBytes);
    store.save(big);
    AgentEntry bigger = big;
    bigger.by += u'b';
    try {
        store.save(bigger);
        ADD_FAILURE();
    } catch (const AgentStoreError& error) {
        EXPECT_EQ(error.which(), AgentStoreError::Case::tooLarge);
    }
    // Both versions share one id, so this also shows that a refused save leaves the earlier value
    // in place.
    EXPECT_EQ(store.entries(), std::vector{big});
}

// Stands for a locked keychain: listing throws, while a single read just finds nothing.
class Unlistable final : public SharedStore {
public:
    std::optional<QByteArray> read(const QString&) const override { return std::nullopt; }
    void write(const QByteArray&, const QString&) override {}
    void remove(const QString&) noexcept override {}
    std::vector<QString> keys(QStringView) const override
    {
        throw KeychainError(KeychainError::Case::locked, "locked");
    }
};

TEST(AgentStore, AStoreThatCannotListHoldsNoAgents)
{
    Unlistable shared;
    const AgentStore store{shared};
    EXPECT_TRUE(store.entries().empty());
    // The caller sees the store's own error here, not the KeychainError, because the entry cannot
    // be found.
    EXPECT_THROW(store.markRemoved("x", t0), AgentStoreError);
}

TEST(AgentStore, ReadsAgainOnlyForAKnownSender)
{
    MemorySharedStore shared;
    const AgentStore store{shared};
    const AgentEntry known = entry(1, 100);
    store.save(entry(2, 200));
    // The caller's list is deliberately out of date: it holds agent 1 while the store holds agent
    // 2. A sender key of nines matches nothing in the list, so the list comes back as it was. A
    // key of ones matches agent 1, so the store is read again and its current content is returned.
    const std::vector<AgentEntry> list{known};
    EXPECT_EQ(store.refreshedEntries(QByteArray(32, 9), list), list);
    EXPECT_EQ(store.refreshedEntries(QByteArray(32, 1), list), std::vector{entry(2, 200)});
}

TEST(AgentDoneFile, NotesAGoneMailboxKeepingTheFirstSighting)
{
    // The folder "deeper" is not created here, so noteGone has to make it before it can write.
    const AgentDoneFile file{test::freshFolder("done") / "deeper" / "agents.json"};
    EXPECT_TRUE(file.load().empty());
    file.noteGone("A", "box1", t0);
    EXPECT_EQ(*PrivateFile::read(file.path()), R"({"A":{"box":"box1","gone":true,"goneAt":821692800}})")
        << "dates count from 2001";

    // Starts from a record that is not gone but has other fields set. Noting box2 gone changes the
    // mailbox, clears the fourth and sixth fields and keeps the third. Noting box3 a minute later
    // changes the mailbox again but leaves the time at t0.
    file.save({{"A", {"box1", std::nullopt, true, true, std::nullopt, ReferenceTime{5}}}});
    file.noteGone("A", "box2", t0);
    file.noteGone("A", "box3", t0 + std::chrono::seconds{60});
    const auto record = file.load().at("A");
    EXPECT_EQ(record,
              (AgentDoneFile::Record{"box3", true, true, std::nullopt, ReferenceTime{821'692'800}, std::nullopt}));
}

TEST(AgentDoneFile, AFileThatDoesNotReadIsEmpty)
{
    const auto folder = test::freshFolder("bad");
    // A wrong root, a missing box or a wrongly typed value gives no records. An unknown key and a
    // null are tolerated, and saving again drops both.
    const std::pair<const char*, std::size_t> cases[] = {
        {"[]", 0},
        {R"({"A":{"gone":true}})", 0},
        {R"({"A":{"box":"b","gone":"yes"}})", 0},
        {R"({"A":{"box":"b","gone":false,"odd":1,"asks":null}})", 1},
    };
    for (const auto& [content, count] : cases) {
        const AgentDoneFile file{folder / "agents.json"};
        PrivateFile::write(content, file.path());
        const auto records = file.load();
        EXPECT_EQ(records.size(), count) << content;
        if (count) {
            EXPECT_FALSE(records.at("A").isGone());
            file.save(records);
            EXPECT_EQ(*PrivateFile::read(file.path()), R"({"A":{"box":"b","gone":false}})");
        }
    }
}

} // namespace
} // namespace plivok
