/*
 * Checks the one-time move of secrets from a former keychain into the new store, and the similar
 * takeover of former settings. A run looks for its marker, reads the old items, copies those the
 * new store lacks, reads them back and writes the marker last, so an interrupted run can be
 * repeated. The fakes count listings, refuse single items or garble reads to stop a run at a
 * chosen step. Failures come back as outcomes, not as exceptions.
 */
#include "FakeSecretStore.h"

#include "kit/identity/KeyMove.h"

#include <gtest/gtest.h>

#include <chrono>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

// This instant is 2025-06-15T15:06:40Z, the text the marker is expected to hold.
const WallTime now{std::chrono::seconds{1'750'000'000}};
const QString marker = u"przeniesione.z-pliku"_s;

struct FakeOldKeychain final : OldKeychain {
    std::vector<std::pair<QString, QByteArray>> items;
    std::optional<QString> asksFor;
    // Mutable because accounts() is const but still has to count its calls.
    mutable int listed = 0;

    std::vector<QString> accounts() const override
    {
        ++listed;
        std::vector<QString> names;
        for (const auto& [name, bytes] : items)
            names.push_back(name);
        return names;
    }
    std::optional<QByteArray> read(const QString& account) const override
    {
        // Stands for an item the system would release only after asking the user. An unset asksFor
        // matches no account.
        if (account == asksFor)
            throw KeyMove::Refusal{-25308};
        for (const auto& [name, bytes] : items)
            if (name == account)
                return bytes;
        return std::nullopt;
    }
};

TEST(KeyMove, CopiesOnceAndMarksItDone)
{
    FakeOldKeychain former;
    // Of three items only pair.a is moved: pair.b already exists in the new store and keeps its
    // value there, and an old marker is not copied, since it would pass for the mark of this move.
    former.items = {{u"pair.a"_s, "A"}, {marker, "old marker"}, {u"pair.b"_s, "B"}};
    test::FakeSecretStore store;
    store.items[u"pair.b"_s] = "kept";

    EXPECT_EQ(KeyMove::run(former, store, now), KeyMove::Outcome::moved(1));
    EXPECT_EQ(store.items.at(u"pair.a"_s), "A");
    EXPECT_EQ(store.items.at(u"pair.b"_s), "kept");
    EXPECT_EQ(store.items.at(marker), "2025-06-15T15:06:40Z");

    EXPECT_EQ(KeyMove::run(former, store, now), KeyMove::Outcome::alreadyMoved());
    // The second run stops at the marker and does not list the old keychain again.
    EXPECT_EQ(former.listed, 1);
}

TEST(KeyMove, AnEmptyFormerStoreStillMarks)
{
    test::FakeSecretStore store;
    // Nothing to copy is still a finished move. Without the marker, each later start would search
    // the old keychain again.
    EXPECT_EQ(KeyMove::run(FakeOldKeychain{}, store, now), KeyMove::Outcome::moved(0));
    EXPECT_TRUE(store.items.contains(marker));
}

TEST(KeyMove, AnItemNeedingConsentStopsTheRunBeforeAnythingIsWritten)
{
    FakeOldKeychain former;
    former.items = {{u"pair.a"_s, "A"}, {u"pair.b"_s, "B"}};
    // The refusal comes at the second item, yet pair.a is not in the store either: all the items
    // are read before the first one is written.
    former.asksFor = u"pair.b"_s;
    test::FakeSecretStore store;
    const auto outcome = KeyMove::run(former, store, now);
    EXPECT_EQ(outcome, KeyMove::Outcome::failed(u"stary pęk: pytałby o hasło (-25308)"_s));
    EXPECT_FALSE(outcome.settled());
    EXPECT_TRUE(store.items.empty());
}

TEST(KeyMove, AFailedRunLeavesWhatItCopiedAndTheNextRunFinishes)
{
    FakeOldKeychain former;
    former.items = {{u"pair.a"_s, "A"}, {u"pair.b"_s, "B"}};
    test::FakeSecretStore store;
    // The copy of pair.b is written and then read back as "B!", which ends the run. The earlier
    // copy of pair.a stays, and without a marker the move remains open.
    store.garbleReadsOf = u"pair.b"_s;
    EXPECT_EQ(KeyMove::run(former, store, now), KeyMove::Outcome::failed(u"nowy pęk oddał co innego"_s));
    EXPECT_TRUE(store.items.contains(u"pair.a"_s));
    EXPECT_FALSE(store.items.contains(marker));

    store.garbleReadsOf.reset();
    // The fake holds the right bytes and garbled only the read, so the item is removed to leave
    // the next run one to copy. pair.a is already there and is not counted.
    store.items.erase(u"pair.b"_s);
    EXPECT_EQ(KeyMove::run(former, store, now), KeyMove::Outcome::moved(1));
    EXPECT_TRUE(store.items.contains(marker));
}

TEST(KeyMove, StoreFailuresAreOutcomes)
{
    FakeOldKeychain former;
    former.items = {{u"pair.a"_s, "A"}};
    test::FakeSecretStore locked;
    locked.failLoads = true;
    // The marker is the first thing loaded, so the message names that step and the old keychain
    // plays no part in the failure.
    EXPECT_EQ(KeyMove::run(former, locked, now), KeyMove::Outcome::failed(u"znacznik: the store refused"_s));
    EXPECT_FALSE(KeyMove::markDone(locked, now));

    test::FakeSecretStore full;
    // Here the copy itself succeeds and only the closing marker is refused. That must still count
    // as a failed run.
    full.failWritesOf = marker;
    EXPECT_EQ(KeyMove::run(former, full, now), KeyMove::Outcome::failed(u"nowy pęk: the store refused"_s));
}

TEST(KeyMove, OnlyTheFormerBuildMoves)
{
    EXPECT_TRUE(KeyMove::shouldMove(u"pl.vesmarick.mac"_s));
    EXPECT_FALSE(KeyMove::shouldMove(u"pl.vesmarick.plivok"_s));
    EXPECT_FALSE(KeyMove::shouldMove(std::nullopt));
    test::FakeSecretStore store;
    EXPECT_TRUE(KeyMove::markDone(store, now));
    // Marking twice succeeds but keeps the first time: an hour later the text still reads
    // 15:06:40.
    EXPECT_TRUE(KeyMove::markDone(store, now + std::chrono::hours{1}));
    EXPECT_EQ(store.items.at(marker), "2025-06-15T15:06:40Z");
}

struct FakeDefaults {
    std::map<QString, nlohmann::json> values;
    bool contains(const QString& key) const { return values.contains(key); }
    void setValue(const QString& key, const nlohmann::json& value) { values[key] = value; }
    void setText(const QString& key, const QString& text) { values[key] = text.toStdString(); }
};

TEST(FormerDefaults, TakenOverOnceAndOnlyWhenWorthIt)
{
    EXPECT_EQ(FormerDefaults::formerDomain(u"pl.vesmarick.plivok"_s), u"pl.vesmarick.mac");
    EXPECT_FALSE(FormerDefaults::formerDomain(u"pl.vesmarick.mac"_s));
    EXPECT_FALSE(FormerDefaults::formerDomain(std::nullopt));

    FakeDefaults defaults;
    // A lone "tab" is not worth taking over, and then not even the mark is written. With "macID"
    // present, both values are copied and the mark is set.
    EXPECT_FALSE(FormerDefaults::takeOver(std::map<QString, nlohmann::json>{{u"tab"_s, 2}}, defaults, now));
    EXPECT_TRUE(defaults.values.empty());
    const std::map<QString, nlohmann::json> former{{u"macID"_s, "m"}, {u"tab"_s, 2}};
    EXPECT_TRUE(FormerDefaults::takeOver(former, defaults, now));
    EXPECT_EQ(defaults.values.at(u"tab"_s), 2);
    EXPECT_EQ(defaults.values.at(u"przejeteUstawienia"_s), "2025-06-15T15:06:40Z");
    // The same input is refused now that the first takeover has left its mark, so settings changed
    // since are not overwritten.
    EXPECT_FALSE(FormerDefaults::takeOver(former, defaults, now));
}

} // namespace
} // namespace plivok
