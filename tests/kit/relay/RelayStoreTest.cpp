/*
 * Checks how shares, their secrets and the relay account are kept: the share list as a JSON file
 * in a folder, keys, passwords and the account in a secret store held in memory here. Most care
 * goes to a list that cannot be used. One that is read but does not parse is moved aside under a
 * new name; one that cannot be read stays where it is, and saving is refused until a load
 * succeeds.
 */
#include "kit/relay/RelayStore.h"

#include "platform/MemorySecretStore.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// The rest of the name after the prefix varies, so files are found by prefix and counted.
std::vector<fs::path> brokenLists(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("shares.json.broken-"))
            found.push_back(entry.path());
    return found;
}

TEST(RelayStore, AnUnreadableShareListIsSetAsideNotOverwritten)
{
    const fs::path folder = test::freshFolder();
    MemorySecretStore secrets;
    const RelayStore store(folder, secrets);
    const std::string damaged = R"([{"id":"a","code":"C","createdAt":1,"expiresAt":2,"itemCount":1}])"; // no title
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(store.sharesFile()) << damaged;

    EXPECT_TRUE(store.loadShares().empty());
    const auto aside = brokenLists(folder);
    // Must hold before aside[0] is used below.
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);

    const ActiveShare share = ActiveShare::make("a", "C", UnixTime{1}, UnixTime{2}, "T", 1, true, {}, 3600, true);
    store.saveShares({share});
    EXPECT_EQ(store.loadShares(), std::vector<ActiveShare>{share});
    // Still one: a list that loads well is not set aside.
    EXPECT_EQ(brokenLists(folder).size(), 1u);
}

TEST(RelayStore, AShareListThatCannotBeReadNowStaysUntilItIsRead)
{
    const fs::path folder = test::freshFolder();
    MemorySecretStore secrets;
    const RelayStore store(folder, secrets);
    // A process's memory file is a plain file whose first read fails, even for root.
    fs::create_symlink("/proc/self/mem", store.sharesFile());
    const ActiveShare share = ActiveShare::make("a", "C", UnixTime{1}, UnixTime{2}, "T", 1, true, {}, 3600, true);

    EXPECT_TRUE(store.loadShares().empty());
    // The failed load is remembered by this store. Saving now would replace shares that the caller
    // has not seen.
    EXPECT_THROW(store.saveShares({share}), fs::filesystem_error);
    EXPECT_TRUE(brokenLists(folder).empty());
    ASSERT_TRUE(fs::is_symlink(store.sharesFile()));
    EXPECT_EQ(fs::read_symlink(store.sharesFile()), "/proc/self/mem");

    // Readable again, the list is still not replaced by one made without it, until it has been read.
    fs::remove(store.sharesFile());
    const ActiveShare kept = ActiveShare::make("k", "K", UnixTime{1}, UnixTime{2}, "K", 1, true, {}, 3600, true);
    // A second store has no failed read behind it, so it may save at once; the block belongs to
    // the object and not to the folder.
    RelayStore(folder, secrets).saveShares({kept});
    EXPECT_THROW(store.saveShares({share}), fs::filesystem_error);
    // A load that succeeds lifts the block, and the save after it includes what was read.
    EXPECT_EQ(store.loadShares(), std::vector<ActiveShare>{kept});
    store.saveShares({kept, share});
    EXPECT_EQ(store.loadShares(), (std::vector<ActiveShare>{kept, share}));
}

TEST(RelayStore, SharesReadWithTheirDefaults)
{
    const fs::path folder = test::freshFolder();
    MemorySecretStore secrets;
    const RelayStore store(folder, secrets);
    // A missing title, as in the first test, spoils the whole list. Here optional members are
    // absent or of the wrong type, and they fall back instead: "yes" for `asks` gives true, "x"
    // for `ttl` gives nothing.
    std::ofstream(store.sharesFile())
        << R"([{"id":"a","code":"C","createdAt":1.5,"expiresAt":2,"title":"T","itemCount":1,"asks":"yes","ttl":"x"}])";
    const auto shares = store.loadShares();
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_TRUE(shares[0].asks);
    EXPECT_FALSE(shares[0].afterUpload);
    EXPECT_FALSE(shares[0].awaitingUpload);
    EXPECT_EQ(shares[0].ttl, std::nullopt);
    EXPECT_EQ(shares[0].createdAt, UnixTime{1.5});
    EXPECT_TRUE(brokenLists(folder).empty());

    // Made to expire at 10, yet live at 100: while the upload is awaited, the expiry time does not
    // end the share.
    const ActiveShare after = ActiveShare::make("b", "C", UnixTime{0}, UnixTime{10}, "T", 1, true, {}, 3600, true);
    EXPECT_TRUE(after.awaitingUpload);
    EXPECT_TRUE(after.isLive(UnixTime{100}));
    EXPECT_EQ(after.duration(), 3600);
    // A ttl of 0 does not count, so the duration is taken from the times: 10 - 0 = 10.
    EXPECT_EQ(ActiveShare::make("c", "C", UnixTime{0}, UnixTime{10}, "T", 1, true, {}, 0, true).duration(), 10);
}

TEST(RelayStore, ShareFoldersStayInsideTheContainer)
{
    const fs::path folder = test::freshFolder();
    MemorySecretStore secrets;
    const RelayStore store(folder, secrets);
    // Asking for the folder also creates it.
    EXPECT_EQ(store.shareFolder("Ab-9_z"), folder / "shares" / "Ab-9_z");
    EXPECT_TRUE(fs::is_directory(folder / "shares" / "Ab-9_z"));
    // An id becomes a path component, so anything beyond ASCII letters, digits, - and _ is
    // refused, the empty id included.
    for (const char* id : {"", "../x", "a/b", "a.b", "a b", "zaż"})
        EXPECT_THROW((void)store.shareFolder(QString::fromUtf8(id)), fs::filesystem_error) << id;
}

TEST(RelayStore, SecretsOfShares)
{
    MemorySecretStore secrets;
    RelayStore store(test::freshFolder(), secrets);
    const ShareKey key = ShareKey::random();
    store.saveKey(key, "s1");
    store.savePassword(u"hasło"_qs, "s1");
    EXPECT_EQ(store.key("s1"), key);
    EXPECT_EQ(store.password("s1"), u"hasło"_qs);
    // Written past saveKey, one byte short of a key: it reads back as no key, not as an error.
    secrets.write(QByteArray(31, 'k'), "relay.key.s2");
    EXPECT_EQ(store.key("s2"), std::nullopt);
    store.forget("s1");
    EXPECT_EQ(store.key("s1"), std::nullopt);
    EXPECT_EQ(store.password("s1"), std::nullopt);

    const RelayAccount account{*UrlText::parse(u"https://relay.example"), "token"};
    store.saveAccount(account);
    EXPECT_EQ(store.loadAccountChecked(), account);
    // Cut-off JSON counts as no account for loadAccount.
    secrets.write("{", "relay.account");
    EXPECT_EQ(store.loadAccount(), std::nullopt);
}

} // namespace
} // namespace plivok
