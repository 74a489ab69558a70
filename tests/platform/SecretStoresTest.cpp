/*
 * Holds the secret and shared stores to one contract over memory, files and a real Secret Service,
 * then checks what is particular to each keychain. Parameterized tests build their stores from a
 * Backing; the keyring ones share one daemon, so they use a fresh group to stay apart. Tests that
 * lock or stop the daemon call PrivateKeyring::ensureUnlocked before they rely on it again.
 * Throughout, an item that is absent gives nullopt, while a keychain that cannot answer throws a
 * KeychainError from load, write, keys and the shared read. The last test covers how an
 * installation picks its keychain and records the choice.
 */
#include "platform/FileKeychain.h"
#include "platform/Folders.h"
#include "platform/KeyStore.h"
#include "platform/KeychainSecretStore.h"
#include "platform/KeychainSharedStore.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/Settings.h"

#include "tests/platform/PrivateKeyring.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace plivok;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

enum class Backing { memory, file, keyring };

// The result becomes the last part of the test's name, where GoogleTest accepts only letters,
// digits and underscores and needs each name to be unique.
std::string nameOf(const ::testing::TestParamInfo<Backing>& info)
{
    switch (info.param) {
    case Backing::memory:
        return "Memory";
    case Backing::file:
        return "Files";
    case Backing::keyring:
        return "GnomeKeyring";
    }
    return "?";
}

// Backing::memory has no Keychain and must not be passed here: whatever is not file ends up with
// the keyring.
std::shared_ptr<Keychain> keychainFor(Backing backing)
{
    if (backing == Backing::file)
        return std::make_shared<FileKeychain>(test::freshFolder("secrets"));
    test::PrivateKeyring::ensureUnlocked();
    return std::make_shared<SecretServiceKeychain>();
}

/// A group of its own for every test, so that items of the shared keyring never meet.
QString freshGroup()
{
    // Counts for the whole run, giving grupa-1, grupa-2 and so on. That is enough because the
    // keyring belongs to this program alone.
    static int counter = 0;
    return u"grupa-%1"_s.arg(++counter);
}

// Returns the reason of the KeychainError that the action throws; other exceptions pass through.
// When nothing is thrown the test is already marked as failed, so the io returned at the end
// cannot make a check for io pass unnoticed.
KeychainError::Case failureOf(auto&& action)
{
    try {
        action();
    } catch (const KeychainError& error) {
        return error.reason();
    }
    ADD_FAILURE() << "no KeychainError";
    return KeychainError::Case::io;
}

/// Keys that an escaping or a path could mix up, and values that text handling could spoil.
const std::pair<QString, QByteArray> awkward[] = {
    {u"station"_s, QByteArray(32, '\x07')},    {u"device.1F2E-AB"_s, QByteArray("\0\xff\0\xfe", 4)},
    {u"../../etc/passwd"_s, QByteArray("a")},  {u"a/b"_s, QByteArray("slash")},
    {u"a%2Fb"_s, QByteArray("escaped slash")}, {u".hidden"_s, QByteArray("dot")},
    {u"zażółć 🦊"_s, QByteArray("unicode")},   {u""_s, QByteArray("empty name")},
    {u"relay.password.x"_s, QByteArray()},     {u"relay.account"_s, QByteArray(4096, 'j')},
};

class SecretStoreContract : public ::testing::TestWithParam<Backing> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backing::memory) {
            secrets = std::make_unique<MemorySecretStore>();
            shared = std::make_unique<MemorySharedStore>();
            return;
        }
        // Both stores get the same keychain and group, so equal keys in the two are kept apart by
        // nothing but their service.
        const auto keychain = keychainFor(GetParam());
        const auto group = freshGroup();
        secrets = std::make_unique<KeychainSecretStore>(keychain, group);
        shared = std::make_unique<KeychainSharedStore>(keychain, group);
    }

    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<SharedStore> shared;
};

} // namespace

TEST_P(SecretStoreContract, NeverWrittenIsAbsentNotAnError)
{
    for (const auto& [key, value] : awkward) {
        EXPECT_EQ(secrets->read(key), std::nullopt) << key.toStdString();
        // load throws when the keychain fails and read gives nullopt instead, so this line is the
        // one that proves absence without an error.
        EXPECT_EQ(secrets->load(key), std::nullopt) << key.toStdString();
        EXPECT_EQ(shared->read(key), std::nullopt) << key.toStdString();
    }
    EXPECT_TRUE(shared->keys(u"").empty());
}

TEST_P(SecretStoreContract, WriteReplacesAndRemoveForgets)
{
    secrets->write("first", u"relay.account"_s);
    secrets->write("second", u"relay.account"_s);
    EXPECT_EQ(secrets->load(u"relay.account"_s), "second");
    EXPECT_EQ(secrets->read(u"relay.account"_s), "second");
    secrets->remove(u"relay.account"_s);
    // Removing twice, or removing what was never there, must not throw.
    secrets->remove(u"relay.account"_s);
    secrets->remove(u"never written"_s);
    EXPECT_EQ(secrets->load(u"relay.account"_s), std::nullopt);

    shared->write("first", u"osoba"_s);
    shared->write("second", u"osoba"_s);
    EXPECT_EQ(shared->read(u"osoba"_s), "second");
    EXPECT_EQ(shared->keys(u""), std::vector<QString>{u"osoba"_s}) << "the second write is no second item";
    shared->remove(u"osoba"_s);
    shared->remove(u"osoba"_s);
    EXPECT_EQ(shared->read(u"osoba"_s), std::nullopt);
}

TEST_P(SecretStoreContract, NamesAndBytesAreKeptExactly)
{
    for (const auto& [key, value] : awkward) {
        // Everything is written before anything is read back. If "a/b" and "a%2Fb" shared one
        // item, the later write would replace the earlier value and the second loop would notice.
        secrets->write(value, key);
        // The added mark makes the shared value differ from the secret under the same key, so a
        // mix-up between the stores shows.
        shared->write(value + "!", key);
    }
    for (const auto& [key, value] : awkward) {
        // The empty value of "relay.password.x" must come back as present but empty, which is not
        // equal to nullopt.
        EXPECT_EQ(secrets->load(key), value) << key.toStdString();
        EXPECT_EQ(shared->read(key), value + "!") << key.toStdString();
    }
    EXPECT_EQ(shared->keys(u"").size(), std::size(awkward));
}

TEST_P(SecretStoreContract, KeysWithAPrefixComeSortedInByteOrder)
{
    // The last two "osoba." keys tell byte order from QString's own. In UTF-8 U+E000 starts with
    // EE and U+1F98A with F0, so the fox comes last; in UTF-16 the fox starts with the surrogate
    // D83E and would come before E000.
    for (const auto& key : {u"osoba.b"_s, u"osoba"_s, u"urzadzenie.1"_s, u"osoba.a"_s, u"osoba.\U0001F98A"_s,
                            u"osoba.\uE000"_s, u"osobaX"_s, u"agent.7"_s})
        shared->write("{}", key);
    // The prefix is matched with its dot, so "osoba" and "osobaX" are left out of the first row.
    // In the full list "osobaX" follows the dotted keys, because a dot (2E) sorts before X (58).
    const std::pair<QString, std::vector<QString>> cases[] = {
        {u"osoba."_s, {u"osoba.a"_s, u"osoba.b"_s, u"osoba.\uE000"_s, u"osoba.\U0001F98A"_s}},
        {u"urzadzenie."_s, {u"urzadzenie.1"_s}},
        {u"mac."_s, {}},
        {u""_s,
         {u"agent.7"_s, u"osoba"_s, u"osoba.a"_s, u"osoba.b"_s, u"osoba.\uE000"_s, u"osoba.\U0001F98A"_s, u"osobaX"_s,
          u"urzadzenie.1"_s}},
    };
    for (const auto& [prefix, expected] : cases)
        EXPECT_EQ(shared->keys(prefix), expected) << prefix.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, SecretStoreContract, ::testing::Values(Backing::memory, Backing::file, Backing::keyring),
                         nameOf);

// Works on a Keychain directly, which the memory stores do without, so it runs for files and the
// keyring.
class KeychainContract : public ::testing::TestWithParam<Backing> {};

TEST_P(KeychainContract, GroupsAndServicesKeepItemsApart)
{
    const auto keychain = keychainFor(GetParam());
    const auto group = freshGroup();
    KeyStore keys(keychain);
    KeychainSharedStore shared(keychain, group);
    keys.write("plain", u"station"_s);
    keys.write("grouped", u"station"_s, group);
    keys.write("device", u"device.A"_s, group, true);
    // The same key and group as the "grouped" item above, but written through the shared store, so
    // it must not replace that one.
    shared.write("shared", u"station"_s);
    EXPECT_EQ(keys.load(u"station"_s), "plain");
    EXPECT_EQ(keys.load(u"station"_s, group), "grouped");
    EXPECT_EQ(keys.load(u"station"_s, u""_s), "plain") << "an empty group is no group";
    EXPECT_EQ(shared.read(u"station"_s), "shared");

    // Takes the two items that KeyStore wrote in this group. The item without a group and the
    // shared one in the same group must stay.
    keys.removeAll(group);
    EXPECT_EQ(keys.load(u"station"_s, group), std::nullopt);
    EXPECT_EQ(keys.load(u"device.A"_s, group), std::nullopt);
    EXPECT_EQ(keys.load(u"station"_s), "plain");
    EXPECT_EQ(shared.read(u"station"_s), "shared");
    keys.remove(u"station"_s);
    EXPECT_EQ(keys.read(u"station"_s), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(, KeychainContract, ::testing::Values(Backing::file, Backing::keyring), nameOf);

TEST(FileKeychain, NamesNeverLeaveTheirFolder)
{
    // A dot is escaped only at the start: "../x" becomes "%2E." then "%2F" then "x", so no name
    // turns into a parent folder or a hidden file. Other characters are escaped byte by byte in
    // UTF-8, as in C5 BC for "ż". The empty name becomes a lone "%", which no other name produces.
    const std::pair<QString, std::string> cases[] = {
        {u"station"_s, "station"}, {u"device.1F2E"_s, "device.1F2E"},
        {u"../x"_s, "%2E.%2Fx"},   {u".."_s, "%2E."},
        {u"a/b"_s, "a%2Fb"},       {u"a%b"_s, "a%25b"},
        {u"ż"_s, "%C5%BC"},        {u""_s, "%"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(FileKeychain::escape(name), file) << file;
        EXPECT_EQ(FileKeychain::unescape(file), name) << file;
    }
    // Only the exact spelling that escape writes is read back. "a%41" would decode to "aA" and
    // "%2E%2E" to "..", but escape writes those as "aA" and "%2E.", so two files cannot stand for
    // one name. Lowercase, cut-off and non-hex escapes are refused too.
    for (const std::string foreign : {".station.1234.part", "%2f", "%2", "%zz", "a%41", "%2E%2E"})
        EXPECT_EQ(FileKeychain::unescape(foreign), std::nullopt) << foreign;

    const auto root = test::freshFolder("secrets");
    FileKeychain keychain(root);
    // The folder is named after service and group, joined by "@". In the key the first dot and
    // both slashes are escaped, while the second pair of dots stays, since it no longer starts the
    // name.
    keychain.store({u"pl.vesmarick.pairing"_s, u"../../escape"_s, u"grupa"_s}, "x");
    EXPECT_TRUE(fs::is_regular_file(root / "pl.vesmarick.pairing@grupa" / "%2E.%2F..%2Fescape"));
    struct stat about{};
    ASSERT_EQ(::stat((root / "pl.vesmarick.pairing@grupa").c_str(), &about), 0);
    // The mask also covers the setuid, setgid and sticky bits, so the mode must be 0700 with none
    // of them set.
    EXPECT_EQ(about.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((root / "pl.vesmarick.pairing@grupa" / "%2E.%2F..%2Fescape").c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 07777, 0600u);
}

TEST(FileKeychain, AFaultyFileIsAnErrorNotAbsence)
{
    const auto root = test::freshFolder("secrets");
    const auto keychain = std::make_shared<FileKeychain>(root);
    KeychainSecretStore secrets(keychain, std::nullopt);
    // A folder with something in it stands where the item's file belongs, so it can be neither
    // read as a file nor replaced by one.
    fs::create_directories(root / "pl.vesmarick.pairing" / "station" / "inside");
    EXPECT_EQ(failureOf([&] { (void)secrets.load(u"station"_s); }), KeychainError::Case::io);
    // The same failure that load reports is plain absence to a caller of read.
    EXPECT_EQ(secrets.read(u"station"_s), std::nullopt);
    EXPECT_EQ(failureOf([&] { secrets.write("new", u"station"_s); }), KeychainError::Case::io);
    // Must return without throwing, although the item cannot be deleted.
    secrets.remove(u"station"_s);

    // A file now takes the place of the service's folder, so no item can be created in it and it
    // cannot be listed.
    test::emptyFile(root / "pl.vesmarick.wspolne@g");
    KeychainSharedStore shared(keychain, u"g"_s);
    EXPECT_EQ(failureOf([&] { shared.write("x", u"osoba"_s); }), KeychainError::Case::io);
    EXPECT_EQ(failureOf([&] { (void)shared.keys(u""); }), KeychainError::Case::io);
}

TEST(SecretServiceKeychain, ALockedCollectionIsAnErrorNeverAbsence)
{
    test::PrivateKeyring::ensureUnlocked();
    const auto keychain = std::make_shared<SecretServiceKeychain>();
    const auto group = freshGroup();
    KeychainSecretStore secrets(keychain, group);
    KeychainSharedStore shared(keychain, group);
    secrets.write("kept", u"station"_s);
    shared.write("kept", u"osoba"_s);

    test::PrivateKeyring::lock();
    // The key that was never written must report locked as well. With nullopt a caller could not
    // tell a locked item from a missing one, and might create a new secret over the old.
    for (const auto& key : {u"station"_s, u"never written"_s}) {
        EXPECT_EQ(failureOf([&] { (void)secrets.load(key); }), KeychainError::Case::locked) << key.toStdString();
        EXPECT_EQ(secrets.read(key), std::nullopt);
        EXPECT_EQ(failureOf([&] { secrets.write("new", key); }), KeychainError::Case::locked) << key.toStdString();
        EXPECT_EQ(failureOf([&] { (void)shared.read(key); }), KeychainError::Case::locked) << key.toStdString();
    }
    EXPECT_EQ(failureOf([&] { (void)shared.keys(u""); }), KeychainError::Case::locked);
    // Removing does not throw while locked and has no effect either, as the values read after
    // unlocking show.
    secrets.remove(u"station"_s);
    shared.remove(u"osoba"_s);

    test::PrivateKeyring::ensureUnlocked();
    EXPECT_EQ(secrets.load(u"station"_s), "kept") << "nothing was replaced or removed while locked";
    EXPECT_EQ(shared.read(u"osoba"_s), "kept");
}

TEST(SecretServiceKeychain, AVanishedServiceIsAnErrorAndComesBack)
{
    test::PrivateKeyring::ensureUnlocked();
    // The same keychain object is used through every stop and start below, so it has to find the
    // new daemon by itself.
    const auto keychain = std::make_shared<SecretServiceKeychain>();
    const auto group = freshGroup();
    KeychainSecretStore secrets(keychain, group);
    KeychainSharedStore shared(keychain, group);
    secrets.write("kept", u"station"_s);

    test::PrivateKeyring::stop();
    for (const auto& key : {u"station"_s, u"never written"_s}) {
        // With no daemon on the bus the reason is unavailable, not locked, and again not absence.
        EXPECT_EQ(failureOf([&] { (void)secrets.load(key); }), KeychainError::Case::unavailable);
        EXPECT_EQ(failureOf([&] { secrets.write("new", key); }), KeychainError::Case::unavailable);
        EXPECT_EQ(failureOf([&] { (void)shared.read(key); }), KeychainError::Case::unavailable);
    }
    EXPECT_EQ(failureOf([&] { (void)shared.keys(u""); }), KeychainError::Case::unavailable);
    EXPECT_FALSE(SecretServiceKeychain::present());

    test::PrivateKeyring::ensureUnlocked();
    // The item was kept across the daemon's restart, and the failed writes in between did not
    // replace it.
    EXPECT_EQ(secrets.load(u"station"_s), "kept");

    // A restart between two calls leaves a stale connection behind, which must not cost a failure.
    test::PrivateKeyring::stop();
    // No call was made while the daemon was down, so the keychain has had no failure to tell it
    // that its connection is old.
    test::PrivateKeyring::ensureUnlocked();
    EXPECT_EQ(secrets.load(u"station"_s), "kept");
}

TEST(Keychain, TheChoiceIsRecordedOnceAndNeverFlips)
{
    // Each row sets up a home, then names the choice expected. Existing files win over a running
    // keyring when the record is lost, since their items would otherwise be out of reach. A
    // recorded choice holds even if its backing is gone. With broken settings and no keyring the
    // choice is an error, because falling back to files could hide items kept in a keyring.
    const struct {
        const char* name;
        std::optional<QString> recorded;
        bool keyringUp;
        bool earlierFiles;
        std::optional<QString> chosen; // nothing: an error
        bool files;
        // Last and with a default, so that most rows can leave it out.
        bool brokenSettings = false;
    } cases[] = {
        {"first start with a keyring", std::nullopt, true, false, u"keyring"_s, false},
        {"first start without one", std::nullopt, false, false, u"file"_s, true},
        {"files from before a lost record", std::nullopt, true, true, u"file"_s, true},
        {"recorded files, keyring now up", u"file"_s, true, false, u"file"_s, true},
        {"recorded keyring, now gone", u"keyring"_s, false, false, u"keyring"_s, false},
        {"recorded something else", u"kwallet"_s, true, false, std::nullopt, false},
        {"record lost with broken settings, keyring down", std::nullopt, false, false, std::nullopt, false, true},
        {"record lost with broken settings, keyring up", std::nullopt, true, false, u"keyring"_s, false, true},
    };
    for (const auto& row : cases) {
        const auto home = test::freshFolder("home");
        const auto folders = Folders::fromEnvironment([&](const char* name) -> const char* {
            // Static because the returned pointer must stay valid after the lambda returns. Every
            // variable but HOME reads as unset, so the real environment has no say in the folders.
            static std::string value;
            value = home.string();
            return std::string_view(name) == "HOME" ? value.c_str() : nullptr;
        });
        if (row.earlierFiles)
            FileKeychain(folders.secrets()).store(KeyStore::query(u"station"_s), "old");
        if (row.brokenSettings) {
            std::filesystem::create_directories(folders.settingsFile().parent_path());
            // The JSON stops in the middle of a string. It is written before the Settings object
            // below is made from the same path.
            std::ofstream(folders.settingsFile()) << "{\"secretStore\": \"keyr";
        }
        Settings settings(folders.settingsFile());
        if (row.recorded)
            settings.setText(u"secretStore", *row.recorded);
        if (row.keyringUp)
            test::PrivateKeyring::ensureUnlocked();
        else
            test::PrivateKeyring::stop();

        if (!row.chosen) {
            EXPECT_THROW((void)Keychain::forInstallation(settings, folders), KeychainError) << row.name;
            continue;
        }
        const auto keychain = Keychain::forInstallation(settings, folders);
        // A second Settings object reads the file again, so this checks what was saved, not what
        // the first object holds in memory.
        EXPECT_EQ(Settings(folders.settingsFile()).text(u"secretStore"), row.chosen) << row.name;
        EXPECT_EQ(dynamic_cast<FileKeychain*>(keychain.get()) != nullptr, row.files) << row.name;
        // A recorded keyring that is down is still chosen; the failure comes with the first load,
        // not with the choice.
        if (!row.keyringUp && !row.files)
            EXPECT_EQ(failureOf([&] { (void)KeyStore(keychain).load(u"station"_s); }), KeychainError::Case::unavailable)
                << row.name;
    }
}
