/*
 * Checks how a start settles where its keys live. migrateSettings runs first: it copies pairing
 * keys into the keychain group once, takes over former settings, and returns the group to use, or
 * none if the move failed or no group is named. That result goes to storeForGroupedItems, which
 * supplies a store reaching both places only when a named group could not be settled on. Two
 * wrappers around a file keychain throw locked errors to make the move or a write fail, while the
 * tests inspect the files underneath.
 */
#include "app/hub/SettingsMigration.h"
#include "base/Log.h"
#include "kit/identity/KeyMove.h"
#include "platform/FileKeychain.h"
#include "platform/KeyStore.h"
#include "platform/KeychainSecretStore.h"
#include "platform/Settings.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// The time passed to each migration. The markers are expected to hold it as UTC text, so changing
// it means changing those strings too.
const WallTime when{std::chrono::seconds{1'750'000'000}};

// A fresh folder for each case, so no marker or key carries over from one to the next. root comes
// first because the other two are built from it.
struct Place {
    std::filesystem::path root = test::freshFolder("migration");
    FileKeychain keychain{root / "secrets"};
    Settings settings{root / "settings.json"};

    // Reads the files directly, past any wrapper, so it shows what is really stored even while a
    // wrapper refuses. No group means the ungrouped item, not a search through all groups.
    std::optional<QByteArray> key(const QString& name, const std::optional<QString>& group) const
    {
        return keychain.find(KeyStore::query(name, group));
    }
};

// Files, but the items without a group, where the old keys live, are locked away: reading or writing
// them fails.
class Refusing final : public Keychain {
public:
    // Keeps a reference, so the inner keychain must outlive this one. With refuses false it passes
    // everything through, which lets one table cover both cases.
    Refusing(Keychain& inner, bool refuses) : inner_(inner), refuses_(refuses) {}
    [[nodiscard]] std::optional<QByteArray> find(const KeychainItem& item) const override
    {
        refuse(item);
        return inner_.find(item);
    }
    void store(const KeychainItem& item, const QByteArray& value) override
    {
        refuse(item);
        inner_.store(item, value);
    }
    void erase(const KeychainItem& item) override { inner_.erase(item); }
    // Listing is not refused: the names of the old items can still be seen while their values
    // cannot be read.
    [[nodiscard]] std::vector<QString> accounts(const QString& service,
                                                const std::optional<QString>& group) const override
    {
        return inner_.accounts(service, group);
    }

private:
    void refuse(const KeychainItem& item) const
    {
        // Only an item with no group at all is refused; whatever has a group passes.
        if (refuses_ && !item.group)
            throw KeychainError(KeychainError::Case::locked, "locked");
    }
    Keychain& inner_;
    bool refuses_;
};

// Files behind a keyring that is locked, all of it, while `locked` is set.
class Lockable final : public Keychain {
public:
    explicit Lockable(Keychain& inner) : inner_(inner) {}
    [[nodiscard]] std::optional<QByteArray> find(const KeychainItem& item) const override
    {
        refuse();
        return inner_.find(item);
    }
    void store(const KeychainItem& item, const QByteArray& value) override
    {
        refuse();
        inner_.store(item, value);
    }
    // Erasing passes even while locked; the other three calls throw.
    void erase(const KeychainItem& item) override { inner_.erase(item); }
    [[nodiscard]] std::vector<QString> accounts(const QString& service,
                                                const std::optional<QString>& group) const override
    {
        refuse();
        return inner_.accounts(service, group);
    }
    // Starts locked, and a test clears it to let the same object, already held by a store, begin
    // to answer.
    bool locked = true;

private:
    void refuse() const
    {
        if (locked)
            throw KeychainError(KeychainError::Case::locked, "locked");
    }
    Keychain& inner_;
};

} // namespace

TEST(SettingsMigration, AnItemKeptInTheGroupIsNeverAbsentInAStartWhoseMoveFailed)
{
    Place p;
    // The files are those of an earlier start that had finished its move: the key and the marker
    // are both in the group, and nothing lies outside it.
    p.keychain.store(KeyStore::query(u"reruvu.klucz"_qs, u"g"_qs), "the key the server knows");
    p.keychain.store(KeyStore::query(QString::fromLatin1(KeyMove::markerKey), u"g"_qs), "2025-06-15T12:00:00Z");
    Lockable keyring(p.keychain);
    const MigrationFacts facts{u"pl.vesmarick.mac"_qs, u"g"_qs, std::nullopt};
    const auto group = migrateSettings(p.settings, keyring, facts, when);
    ASSERT_EQ(group, std::nullopt) << "a locked keyring fails the move";
    // The keyring lives on the stack, so the deleter does nothing; the stores sharing this pointer
    // must not be used after the test ends.
    const std::shared_ptr<Keychain> shared(&keyring, [](Keychain*) {});
    const auto console = storeForGroupedItems(shared, facts, group);
    ASSERT_TRUE(console);
    // The error has to come through. An empty result would look the same as a key that was never
    // made.
    EXPECT_THROW((void)console->load(u"reruvu.klucz"_qs), KeychainError) << "a locked group is no empty one";

    keyring.locked = false;
    // The failed move left this start without a group, so its own store looks only among ungrouped
    // items and misses the key.
    EXPECT_EQ(KeychainSecretStore(shared, group).load(u"reruvu.klucz"_qs), std::nullopt)
        << "what the start's own store sees";
    EXPECT_EQ(console->load(u"reruvu.klucz"_qs), "the key the server knows");
    // Written now, an item is where the next start looks, whether its move succeeds or finds it done.
    console->write("https://konsola.example", u"reruvu.serwer"_qs);
    // One write must land in both places, inside the group and outside it.
    EXPECT_EQ(p.key(u"reruvu.serwer"_qs, u"g"_qs), "https://konsola.example");
    EXPECT_EQ(p.key(u"reruvu.serwer"_qs, std::nullopt), "https://konsola.example");

    // A start that settled on the group, or whose bundle names none, has its own store serve.
    EXPECT_FALSE(storeForGroupedItems(shared, facts, u"g"_qs));
    EXPECT_FALSE(storeForGroupedItems(shared, {u"pl.vesmarick.mac"_qs, std::nullopt, std::nullopt}, std::nullopt));
}

// The group is written first: when the place without a group then refuses, the write is undone there, so
// that the next key made does not find this one stored.
TEST(SettingsMigration, AWriteThatFailsInAStartWhoseMoveFailedLeavesTheGroupAsItWas)
{
    const MigrationFacts facts{u"pl.vesmarick.mac"_qs, u"g"_qs, std::nullopt};
    // Undoing differs between the two: with nothing there before, the new item has to go, and with
    // a value there before, that value has to come back.
    const std::optional<QByteArray> befores[] = {std::nullopt, "the key the server knows"};
    for (const auto& before : befores) {
        Place p;
        if (before)
            p.keychain.store(KeyStore::query(u"reruvu.klucz"_qs, u"g"_qs), *before);
        // Refuses only the ungrouped place, so the write into the group succeeds first and the
        // second one throws.
        Refusing keyring(p.keychain, true);
        const auto console = storeForGroupedItems(std::shared_ptr<Keychain>(&keyring, [](Keychain*) {}), facts, {});
        ASSERT_TRUE(console);
        EXPECT_THROW(console->write("a new key", u"reruvu.klucz"_qs), KeychainError);
        EXPECT_EQ(p.key(u"reruvu.klucz"_qs, u"g"_qs), before) << before.value_or("nothing").toStdString();
        EXPECT_EQ(p.key(u"reruvu.klucz"_qs, std::nullopt), std::nullopt);
    }
}

TEST(SettingsMigration, PairingKeysMoveIntoTheGroupOnceAndStayWhereTheyWere)
{
    Place p;
    p.keychain.store(KeyStore::query(u"station"_qs), "legacy key");
    // The same name in both places with different values, to show which one the move keeps.
    p.keychain.store(KeyStore::query(u"device.abc"_qs, u"g"_qs), "already there");
    p.keychain.store(KeyStore::query(u"device.abc"_qs), "older");
    const MigrationFacts facts{u"pl.vesmarick.mac"_qs, u"g"_qs, std::nullopt};

    EXPECT_EQ(migrateSettings(p.settings, p.keychain, facts, when), u"g"_qs);
    EXPECT_EQ(p.key(u"station"_qs, u"g"_qs), "legacy key");
    EXPECT_EQ(p.key(u"device.abc"_qs, u"g"_qs), "already there"); // a key in the group keeps its value
    EXPECT_EQ(p.key(u"station"_qs, std::nullopt), "legacy key");  // the old one is never deleted
    EXPECT_EQ(p.key(u"przeniesione.z-pliku"_qs, u"g"_qs), "2025-06-15T15:06:40Z");

    // Stored outside the group after the marker was set, so the second run must leave it there
    // although the group has no such key.
    p.keychain.store(KeyStore::query(u"device.late"_qs), "after the move");
    EXPECT_EQ(migrateSettings(p.settings, p.keychain, facts, when), u"g"_qs);
    EXPECT_FALSE(p.key(u"device.late"_qs, u"g"_qs)); // the marker ends the move for good
}

TEST(SettingsMigration, TheGroupDependsOnWhatTheBundleNamesAndOnTheMove)
{
    const struct {
        const char* what;
        MigrationFacts facts;
        bool oldStoreFails;
        std::optional<QString> group;
        bool marker;
    } cases[] = {
        {"no group named", {u"pl.vesmarick.mac"_qs, std::nullopt, {}}, false, std::nullopt, false},
        {"an empty group", {u"pl.vesmarick.mac"_qs, u""_qs, {}}, false, std::nullopt, false},
        {"another build marks without moving", {u"pl.vesmarick.linux"_qs, u"g"_qs, {}}, false, u"g"_qs, true},
        {"a move that fails is tried next time", {u"pl.vesmarick.mac"_qs, u"g"_qs, {}}, true, std::nullopt, false},
    };
    for (const auto& row : cases) {
        Place p;
        p.keychain.store(KeyStore::query(u"station"_qs), "legacy key");
        Refusing keychain{p.keychain, row.oldStoreFails};
        EXPECT_EQ(migrateSettings(p.settings, keychain, row.facts, when), row.group) << row.what;
        EXPECT_EQ(p.key(u"przeniesione.z-pliku"_qs, u"g"_qs).has_value(), row.marker) << row.what;
        // The bool turns into 0 or 1, the number of accounts allowed in the group. In the third
        // row the marker takes up that one, so a copied "station" would make two and fail.
        EXPECT_FALSE(p.keychain.accounts(u"pl.vesmarick.pairing"_qs, u"g"_qs).size() > std::size_t(row.marker))
            << row.what;
    }
}

// A bundle that names no group is a packaging fault; a copy run outside any bundle has none by nature.
TEST(SettingsMigration, OnlyABundleWithoutAGroupIsAnError)
{
    // An unset and an empty group are equally errors when there is a bundle identifier; without an
    // identifier the same lack is only information.
    const std::pair<MigrationFacts, Log::Level> cases[] = {
        {{u"pl.vesmarick.linux"_qs, std::nullopt, {}}, Log::Level::error},
        {{u"pl.vesmarick.linux"_qs, u""_qs, {}}, Log::Level::error},
        {{std::nullopt, std::nullopt, {}}, Log::Level::info},
    };
    for (const auto& [facts, level] : cases) {
        std::vector<Log::Level> levels;
        // Has to exist before migrateSettings runs, or the message is missed. levels is declared
        // ahead of it and so outlives the callback that fills it.
        Log::Capture capture([&](Log::Level level, QStringView category, QStringView) {
            // Lines of other categories are ignored, so the comparison below demands exactly one
            // message in this one.
            if (category == u"pęk")
                levels.push_back(level);
        });
        Place p;
        EXPECT_EQ(migrateSettings(p.settings, p.keychain, facts, when), std::nullopt);
        EXPECT_EQ(levels, std::vector<Log::Level>{level}) << facts.bundleIdentifier.value_or(u"none"_qs).toStdString();
    }
}

TEST(SettingsMigration, FormerSettingsAreTakenOnceAndOnlyWhenTheyHoldAnIdentifier)
{
    // macID is the identifier that makes the former settings worth taking; a tab alone does not.
    const std::map<QString, nlohmann::json> worth{{u"macID"_qs, "AAAAAAAAAAA"}, {u"tab"_qs, "sessions"}};
    const std::map<QString, nlohmann::json> idle{{u"tab"_qs, "sessions"}};
    {
        Place p;
        // A value already in place, so that the former one is seen to overwrite it.
        p.settings.setText(u"tab", u"sent"_qs);
        (void)migrateSettings(p.settings, p.keychain, {u"pl.vesmarick.linux"_qs, u"g"_qs, worth}, when);
        EXPECT_EQ(p.settings.text(u"macID"), u"AAAAAAAAAAA"_qs);
        EXPECT_EQ(p.settings.text(u"tab"), u"sessions"_qs); // the former value wins
        EXPECT_EQ(p.settings.text(u"przejeteUstawienia"), u"2025-06-15T15:06:40Z"_qs);
        // Stands for a change made after the takeover. The second call gets the same former
        // settings and must leave this alone, as przejeteUstawienia is already set.
        p.settings.setText(u"tab", u"sent"_qs);
        (void)migrateSettings(p.settings, p.keychain, {u"pl.vesmarick.linux"_qs, u"g"_qs, worth}, when);
        EXPECT_EQ(p.settings.text(u"tab"), u"sent"_qs); // taken once
    }
    {
        Place p;
        (void)migrateSettings(p.settings, p.keychain, {u"pl.vesmarick.linux"_qs, u"g"_qs, idle}, when);
        // Without an identifier neither the tab nor the marker is written, so the takeover does
        // not count as done.
        EXPECT_FALSE(p.settings.contains(u"tab"));
        EXPECT_FALSE(p.settings.contains(u"przejeteUstawienia"));
    }
    {
        Place p; // the former build itself takes nothing from itself
        (void)migrateSettings(p.settings, p.keychain, {u"pl.vesmarick.mac"_qs, u"g"_qs, worth}, when);
        EXPECT_FALSE(p.settings.contains(u"macID"));
    }
}
