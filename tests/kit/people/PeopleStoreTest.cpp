#include "Cards.h"
#include "Stores.h"

#include "base/PrivateFile.h"
#include "kit/people/PeopleFile.h"
#include "kit/people/PeopleStore.h"
#include "platform/KeyringWorker.h"
#include "tests/support/QueueHold.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plivok {
namespace {

using namespace test;

/// One of the owner's devices: its people file, its own secret store, and the shared store.
struct Device {
    std::filesystem::path file = freshFolder("people") / "people.json";
    FakeLocal local;
    std::int64_t clock = nowSeconds;

    std::unique_ptr<PeopleStore> open(SharedStore* shared)
    {
        return std::make_unique<PeopleStore>(file, shared, local, [this] { return at(clock); });
    }
};

void addOla(PeopleStore& store, const Someone& ola, std::int64_t seq, const QString& name)
{
    store.change([&](People& people) {
        const DeviceCard card = ola.fullProof(device(1, u"Telefon"_s, 'A'), seq, name);
        (void)people.admit(card, now, keys());
        if (auto id = people.list.empty() ? std::nullopt : std::optional{people.list.back().id()})
            (void)people.accept(*id, box('Z'), now);
    });
}

/// Two of the owner's devices over one shared store, and Ola, whom they list.
struct TwoDevices : testing::Test {
    FakeShared shared;
    Device one, two;
    std::unique_ptr<PeopleStore> first = one.open(&shared);
    std::unique_ptr<PeopleStore> second = two.open(&shared);
    const Someone ola;
};

TEST_F(TwoDevices, StoresExchangeAdditionsEditsAndRemovals)
{
    addOla(*first, ola, 5, u"Ola"_s);
    ASSERT_EQ(first->people().list.size(), 1u);
    EXPECT_TRUE(shared.items.contains(PeopleStore::itemKey(ola.key())));
    EXPECT_FALSE(first->writeProblem());

    const PeopleStore::Reloaded arrived = second->reload();
    ASSERT_EQ(arrived.arrived.size(), 1u);
    EXPECT_EQ(second->people(), first->people());

    second->change([&](People& people) {
        (void)people.admit(ola.fullProof(device(1, u"Telefon"_s, 'A'), 6, u"Ola Nowak"_s), now, keys());
    });
    EXPECT_TRUE(first->reload().arrived.empty());
    EXPECT_EQ(first->people().list[0].card.name, u"Ola Nowak"_s);

    first->change([&](People& people) { (void)people.remove(people.list[0].id()); });
    const PeopleStore::Reloaded gone = second->reload();
    ASSERT_EQ(gone.removed.size(), 1u);
    EXPECT_EQ(gone.removed[0].pin->person, ola.key());
    EXPECT_TRUE(second->people().list.empty());
    // Met again, the same removal is not applied twice, and nothing needed the people files.
    EXPECT_EQ(second->reload(), PeopleStore::Reloaded{});
    EXPECT_FALSE(std::filesystem::exists(one.file));
    EXPECT_FALSE(std::filesystem::exists(two.file));
}

// A card that reaches one device after another removed the person must not write the person back over
// the removal: the save finds the item changed since it read it, and leaves it to the merge.
TEST_F(TwoDevices, ASaveNeverWritesOverAnItemChangedSinceItWasRead)
{
    const QString key = PeopleStore::itemKey(ola.key());
    addOla(*first, ola, 5, u"Ola"_s);
    (void)second->reload();
    second->change([&](People& people) { (void)people.remove(people.list[0].id()); });
    const QByteArray removal = shared.items.at(key);

    first->change([&](People& people) {
        (void)people.admit(ola.fullProof(device(1, u"Telefon"_s, 'A'), 6, u"Ola Nowak"_s), now, keys());
    });
    EXPECT_EQ(shared.items.at(key), removal);
    (void)first->reload();
    EXPECT_TRUE(first->people().list.empty());
    EXPECT_EQ(second->reload(), PeopleStore::Reloaded{});
    EXPECT_TRUE(second->people().list.empty());
}

// The other way round: a removal made here while another device wrote a newer card of the person
// still stands, on both devices.
TEST_F(TwoDevices, ARemovalStandsOverAnItemChangedSinceItWasRead)
{
    addOla(*first, ola, 5, u"Ola"_s);
    (void)second->reload();
    second->change([&](People& people) {
        (void)people.admit(ola.fullProof(device(1, u"Telefon"_s, 'A'), 6, u"Ola Nowak"_s), now, keys());
    });

    first->change([&](People& people) { (void)people.remove(people.list[0].id()); });
    (void)first->reload();
    EXPECT_TRUE(first->people().list.empty());
    (void)second->reload();
    EXPECT_TRUE(second->people().list.empty());
}

TEST(PeopleStore, ACorruptPeopleFileStaysByteForByteAndSaysSo)
{
    FakeShared shared;
    Device one;
    const QByteArray corrupt = "{\"list\":[{\"card\":";
    PrivateFile::write(corrupt, one.file);
    auto store = one.open(&shared);
    EXPECT_EQ(store->problem(), u"format"_s);
    EXPECT_TRUE(store->people().list.empty());

    addOla(*store, Someone{}, 5, u"Ola"_s);
    EXPECT_FALSE(store->writeProblem()) << "the contact is whole in the shared store";
    // A contact only the file could hold is not kept, and that is reported.
    store->change([](People& people) { (void)people.admit(device(2, u"Jan"_s, 'B'), now, {}); });
    EXPECT_EQ(store->writeProblem(), u"plik"_s);
    EXPECT_EQ(PrivateFile::read(one.file), corrupt);
}

TEST(PeopleStore, AFailedItemWriteDoesNotLetTheOlderItemWinAtTheNextStart)
{
    FakeShared shared;
    Device one;
    const Someone ola;
    auto store = one.open(&shared);
    addOla(*store, ola, 5, u"Ola"_s);

    shared.failWrites.insert(PeopleStore::itemKey(ola.key()));
    store->change([&](People& people) {
        (void)people.admit(ola.fullProof(device(1, u"Telefon"_s, 'A'), 6, u"Ola Nowak"_s), now, keys());
    });
    EXPECT_EQ(store->writeProblem(), u"wpisy"_s);
    store.reset();

    // The next start reads the newer contact from the file and keeps it over the older item.
    auto again = one.open(&shared);
    ASSERT_EQ(again->people().list.size(), 1u);
    EXPECT_EQ(again->people().list[0].pin->seq, 6);
    EXPECT_EQ(again->reload(), PeopleStore::Reloaded{});
    EXPECT_EQ(again->people().list[0].card.name, u"Ola Nowak"_s);

    // Once the item can be written again, it carries the newer contact.
    shared.failWrites.clear();
    again->change([](People&) {});
    EXPECT_FALSE(again->writeProblem());
    const auto entry = PeopleStore::readEntry(shared.items[PeopleStore::itemKey(ola.key())], ola.key());
    ASSERT_TRUE(entry && entry->person);
    EXPECT_EQ(entry->person->pin->seq, 6);
}

TEST(PeopleStore, RejectedPeopleSurviveSwitchingTheSharedStore)
{
    FakeShared shared;
    Device one;
    const Someone ola, jan;
    auto withShared = one.open(&shared);
    withShared->block(ola.key());
    withShared->block(jan.key());
    withShared->block(ola.key());
    EXPECT_EQ(withShared->blocked(), (std::vector<QString>{PeopleStore::fingerprint(bytesOf(jan.key())),
                                                           PeopleStore::fingerprint(bytesOf(ola.key()))}));

    auto alone = one.open(nullptr);
    EXPECT_FALSE(alone->isBlocked(ola.key()));
    alone->carryRejected(*withShared);
    EXPECT_TRUE(alone->isBlocked(ola.key()) && alone->isBlocked(jan.key()));
    EXPECT_TRUE(one.local.items.contains(u"odrzuceni"_s));
    EXPECT_TRUE(one.open(nullptr)->isBlocked(ola.key()));

    FakeShared other;
    auto back = one.open(&other);
    back->carryRejected(*alone);
    EXPECT_TRUE(back->isBlocked(jan.key()));
    EXPECT_TRUE(other.items.contains(u"odrzuceni"_s));
}

// While its stores are still being read, a store writes nothing; what was added and rejected in it
// meanwhile lands in the store opened after, next to what that one read.
TEST(PeopleStore, AWaitingStoreHandsItsChangesToTheStoreOpenedAfter)
{
    FakeShared shared;
    Device one;
    const Someone ola, jan, ewa;
    addOla(*one.open(&shared), ewa, 1, u"Ewa"_s);
    const auto before = shared.items;

    auto early = PeopleStore::waiting(one.local, [&] { return at(one.clock); });
    early->change([&](People& people) {
        (void)people.admit(ola.fullProof(device(2, u"Tablet"_s, 'B'), 2, u"Ola"_s), now, keys());
        (void)people.accept(people.list.back().id(), box('Y'), now);
    });
    early->block(jan.key());
    EXPECT_EQ(early->people().list.size(), 1u);
    EXPECT_EQ(shared.items, before);
    EXPECT_TRUE(one.local.items.empty());
    EXPECT_TRUE(early->reload(PeopleStore::read(&shared, one.local)).arrived.empty());

    PeopleStore opened{one.file, &shared, one.local, [&] { return at(one.clock); },
                       PeopleStore::open(one.file, &shared, one.local)};
    opened.takeEarly(*early);
    EXPECT_EQ(opened.people().list.size(), 2u);
    EXPECT_TRUE(opened.isBlocked(jan.key()));
    // And it is stored; a store reads the shared items in the order of their keys.
    const auto reopened = one.open(&shared);
    EXPECT_EQ(reopened->people().list.size(), 2u);
    for (const Person& person : opened.people().list)
        EXPECT_TRUE(PeopleStore::isListed(person, reopened->people().list));
    EXPECT_TRUE(reopened->isBlocked(jan.key()));
}

TEST(PeopleStore, ARejectedListThatCannotBeStoredIsTriedAgain)
{
    FakeShared shared;
    Device one;
    auto store = one.open(&shared);
    shared.failWrites.insert(u"odrzuceni"_s);
    store->block(filled(1));
    EXPECT_EQ(store->writeProblem(), u"odrzuceni"_s);
    EXPECT_TRUE(store->isBlocked(filled(1)));
    shared.failWrites.clear();
    (void)store->reload();
    EXPECT_FALSE(store->writeProblem());
    EXPECT_TRUE(shared.items.contains(u"odrzuceni"_s));

    for (int i = 0; i < 300; ++i) {
        Key32 key = filled(2);
        key[0] = std::uint8_t(i);
        key[1] = std::uint8_t(i >> 8);
        store->block(key);
    }
    EXPECT_EQ(store->blocked().size(), PeopleStore::maxBlocked);
    EXPECT_FALSE(store->isBlocked(filled(1)));
}

TEST(PeopleStore, WithoutASharedStoreEverythingLivesInAPrivateFile)
{
    Device one;
    auto store = one.open(nullptr);
    EXPECT_FALSE(std::filesystem::exists(one.file));
    addOla(*store, Someone{}, 5, u"Ola"_s);
    const PeopleFile::Loaded loaded = PeopleFile::load(one.file);
    EXPECT_EQ(loaded.people, store->people());
    struct stat info{};
    ASSERT_EQ(::stat(one.file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto modified = std::filesystem::last_write_time(one.file);
    std::filesystem::remove(one.file);
    store->change([](People&) {});
    EXPECT_FALSE(std::filesystem::exists(one.file)) << "an unchanged list is not written again";
    (void)modified;
}

TEST(PeopleStore, PendingCardsThatDoNotFitStayInTheFile)
{
    FakeShared shared;
    Device one;
    const Someone ola, other;
    auto store = one.open(&shared);
    addOla(*store, ola, 5, u"Ola"_s);
    store->change([&](People& people) {
        for (std::uint8_t id = 1; id <= 3; ++id) {
            const DeviceCard phone = device(1, u"Telefon"_s, 'A');
            const DeviceCard card = id == 1 ? phone : device(std::uint8_t(10 + id), u"Telefon"_s, 'A');
            const std::vector<DeviceCard> others = id == 1 ? std::vector<DeviceCard>{} : std::vector{phone};
            (void)people.admit(other.fullProof(card, 1, u"Ktoś"_s, others), now, keys());
        }
    });
    const QString key = PeopleStore::itemKey(ola.key());
    ASSERT_EQ(store->people().list[0].pin->pendingCards.size(), 3u);
    const auto stored = PeopleStore::readEntry(shared.items[key], ola.key());
    ASSERT_TRUE(stored && stored->person);
    EXPECT_EQ(stored->person->pin->pendingCards.size(), 1u);
    EXPECT_EQ(PeopleFile::load(one.file).people, store->people());
    const auto overflow = Json::decode<std::map<QString, QString>>(one.local.items[u"people.overflow"_s]);
    EXPECT_EQ(overflow.at(key), PeopleStore::fingerprint(shared.items[key]));

    // A restart keeps the fuller record from the file.
    auto again = one.open(&shared);
    EXPECT_EQ(again->people().list[0].pin->pendingCards.size(), 3u);
}

TEST(PeopleStore, TombstonesCountForThirtyDays)
{
    const std::pair<std::int64_t, bool> cases[] = {
        {2'592'000, true},
        {2'592'001, false},
        {-100, true},
    };
    for (const auto& [age, applied] : cases) {
        FakeShared shared;
        Device one;
        const Someone ola;
        auto store = one.open(&shared);
        addOla(*store, ola, 5, u"Ola"_s);
        const QString key = PeopleStore::itemKey(ola.key());
        shared.items[key] = Json::encode(PeopleStore::Entry{std::nullopt, nowSeconds - age});
        shared.items[u"osoba.used"_s] = "nie wpis";
        const PeopleStore::Reloaded result = store->reload();
        EXPECT_EQ(result.removed.size(), applied ? 1u : 0u) << age;
        EXPECT_EQ(store->people().list.empty(), applied) << age;
        // A stale tombstone goes, and the contact that stayed is written back as a live item.
        const auto entry = PeopleStore::readEntry(shared.items[key], ola.key());
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->removed.has_value(), applied) << age;
        EXPECT_TRUE(shared.items.contains(u"osoba.used"_s));
    }
}

TEST(PeopleStore, ItemsOfOtherShapesAreLeftAlone)
{
    FakeShared shared;
    Device one;
    const Someone ola;
    auto store = one.open(&shared);
    addOla(*store, ola, 5, u"Ola"_s);
    const QString key = PeopleStore::itemKey(ola.key());

    // An item that does not read, or that names another key, neither removes nor replaces the contact.
    const People before = store->people();
    shared.items[key] = "{";
    (void)store->reload();
    EXPECT_EQ(store->people(), before);
    shared.failReads.insert(key);
    (void)store->reload();
    EXPECT_EQ(store->people(), before);
    shared.failKeys = true;
    EXPECT_EQ(store->reload(), PeopleStore::Reloaded{});
    EXPECT_EQ(store->people(), before);

    // An item that vanished takes its contact with it, unreported.
    shared.failReads.clear();
    shared.failKeys = false;
    (void)store->reload();
    shared.items.erase(key);
    EXPECT_EQ(store->reload(), PeopleStore::Reloaded{});
    EXPECT_TRUE(store->people().list.empty());
}

// A store that goes while its save waits for the writes' thread still owes the save after it: that one
// starts from what the first wrote, so a list emptied meanwhile is written as empty, not skipped as if
// the file still held what the first save found.
TEST(PeopleStore, ASaveOwedAtTheEndStartsFromWhatTheSaveBeforeItWrote)
{
    Device one;
    KeyringWorker writes;
    QueueHold held{writes};
    {
        PeopleStore store(
            one.file, nullptr, one.local, [&one] { return at(one.clock); },
            PeopleStore::open(one.file, nullptr, one.local), &writes);
        store.change(
            [](People& people) { people.list.push_back(entry(device(3, u"Ewa"_s, 'E'), Person::State::added)); });
        ASSERT_TRUE(store.isSaving());
        store.change([](People& people) { people.list.clear(); });
    }
    held.release();
    writes.pool().waitForDone();
    const PeopleFile::Loaded loaded = PeopleFile::load(one.file);
    EXPECT_TRUE(loaded.people.list.empty()) << loaded.people.list.size() << " written back";
}

} // namespace
} // namespace plivok
