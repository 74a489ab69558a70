// Quitting while the keyring is slow: what its queued jobs touch is still there when they run.

#include "agents/AgentStore.h"
#include "app/shell/StationHub.h"
#include "base/Clock.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/KeyBytes.h"
#include "platform/CurlHttpClient.h"
#include "platform/Folders.h"
#include "platform/Keychain.h"
#include "platform/KeychainSharedStore.h"
#include "platform/KeyringWorker.h"
#include "platform/Settings.h"
#include "tests/support/Freed.h"
#include "tests/support/TempHome.h"

#include <latch>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

using namespace plivok;
using namespace Qt::StringLiterals;

namespace {

constexpr int agents = 20;

// The store the hub's agent book reads, over the same keychain.
KeychainSharedStore sharedStoreOf(const Folders& folders)
{
    Settings settings{folders.settingsFile()};
    return KeychainSharedStore{Keychain::forInstallation(settings, folders), QString()};
}

// Paired agents, so that disconnecting them writes the book.
std::vector<QString> pairAgents(const AgentStore& store)
{
    const QString k43 = u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8"_s;
    std::vector<QString> ids;
    for (int n = 0; n < agents; ++n) {
        Key32 pub{};
        pub.fill(std::uint8_t(n + 1));
        const AgentEntry entry{DeviceIdentity::shortID(bytesOf(pub)),
                               u"Agent %1"_s.arg(n),
                               pub,
                               *UrlText::parse(u"https://relay.example"),
                               QString(22, QChar(u'A')),
                               k43,
                               k43,
                               k43,
                               u"inny-mac"_s,
                               UnixTime{1'800'000'000.0}};
        store.save(entry);
        ids.push_back(entry.id);
    }
    return ids;
}

} // namespace

TEST(StationHubQuit, BookJobsQueuedBehindASlowKeyringRunBeforeTheBookGoes)
{
#ifndef PLIVOK_TEST_ASAN
    GTEST_SKIP() << "only the address sanitizer sees a job run on freed memory";
#else
    const auto root = test::freshFolder("quit");
    const std::map<std::string, std::string> variables{
        {"HOME", root.string()},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_DATA_HOME", (root / "data").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()},
    };
    const auto folders = Folders::fromEnvironment([&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    });
    Settings{folders.settingsFile()}.setText(u"secretStore", u"file"_s);
    auto shared = sharedStoreOf(folders);
    const AgentStore book{shared};
    const auto ids = pairAgents(book);
    ManualClock clock;
    ManualClock linkClock;
    CurlHttpClient http{clock};
    auto hub = std::make_unique<StationHub>(StationHub::Parts{
        .folders = folders,
        .clock = clock,
        .linkClock = linkClock,
        .http = http,
    });

    // The keyring answers nothing until it is let go; meanwhile the owner disconnects agents, and each
    // of those queues a job that writes the agent book.
    std::latch slow{1};
    hub->keyring().post([&slow] { slow.wait(); });
    for (const auto& id : ids) {
        AgentEntry entry;
        entry.id = id;
        hub->postbox().disconnect(entry);
    }

    // The keyring comes back once the Postbox is gone, as the quit reaches the hub's last parts: were the
    // agent book to go before the keyring's thread, the jobs would then run on what is left of it.
    const void* postbox = &hub->postbox();
    std::jthread keyringBack([postbox, &slow] {
        test::waitUntilFreed(postbox);
        slow.count_down();
    });
    hub.reset();

    // What was queued before the quit is done by the time it returns.
    const auto left = book.entries();
    ASSERT_EQ(left.size(), ids.size());
    for (const auto& entry : left)
        EXPECT_TRUE(entry.removed) << entry.id.toStdString();
#endif
}
