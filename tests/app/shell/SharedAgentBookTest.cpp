#include "app/shell/SharedAgentBook.h"

#include "agents/AgentStore.h"
#include "app/hub/Postbox.h"
#include "app/send/OutboxTargets.h"
#include "app/send/PostboxOutbox.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/KeyBytes.h"
#include "platform/CurlHttpClient.h"
#include "platform/KeyringWorker.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/support/QueueHold.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace plivok;

namespace {

namespace fs = std::filesystem;

const QString k43 = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8");

AgentEntry agent(std::uint8_t n, std::int64_t at)
{
    Key32 pub{};
    pub.fill(n);
    return {DeviceIdentity::shortID(bytesOf(pub)),
            QStringLiteral("Agent %1").arg(n),
            pub,
            *UrlText::parse(u"https://relay.example"),
            QString(22, QChar(u'A' + n)),
            k43,
            k43,
            k43,
            QStringLiteral("inny-mac"),
            UnixTime{double(at)}};
}

// A Postbox without an account, whose agents come from the store the owner's devices share.
struct Desk {
    fs::path root = test::freshFolder("agent-book");
    Settings settings{root / "settings.json"};
    MemorySecretStore secrets;
    MemorySharedStore shared;
    ManualClock clock;
    CurlHttpClient http{clock};
    /// The keyring's queue, for the book and the Postbox alike; its jobs touch what is above.
    KeyringWorker queue;
    SharedAgentBook book{shared, root / "data", http, clock, queue};
    std::unique_ptr<Postbox> postbox;

    void open()
    {
        postbox = std::make_unique<Postbox>(Postbox::Parts{.settings = settings,
                                                           .secrets = secrets,
                                                           .shared = shared,
                                                           .http = http,
                                                           .clock = clock,
                                                           .support = root / "data",
                                                           .work = root / "cache",
                                                           .macName = QStringLiteral("Biurko"),
                                                           .agents = &book,
                                                           .keyring = &queue});
        postbox->start();
        EXPECT_TRUE(test::waitFor([&] { return postbox->keychainReady(); }));
    }
};

} // namespace

TEST(SharedAgentBook, ThePostboxListsTheSharedAgentsAndForgetsOneItDisconnects)
{
    Desk d;
    const AgentStore store{d.shared};
    const auto kept = agent(1, 100), dropped = agent(2, 200), earlier = agent(3, 50);
    store.save(kept);
    store.save(dropped);
    store.save(earlier);
    store.markRemoved(earlier.id, d.clock.now());
    d.open();

    ASSERT_TRUE(test::waitFor([&] { return d.postbox->agents() == std::vector{kept, dropped}; }));

    d.postbox->disconnect(dropped); // written on the keyring's thread
    ASSERT_TRUE(test::waitFor([&] { return d.postbox->agents() == std::vector{kept}; }));
    const auto all = store.entries();
    const auto found = std::ranges::find(all, dropped.id, &AgentEntry::id);
    ASSERT_NE(found, all.end());
    EXPECT_TRUE(found->removed);
}

TEST(SharedAgentBook, AMailboxIsGoneOnlyOnceTheDoneFileInTheDataFolderSaysSo)
{
    Desk d;
    const auto one = agent(1, 100);
    EXPECT_FALSE(d.book.boxGone(one.id));
    AgentDoneFile{d.root / "data" / "agents.json"}.noteGone(one.id, QStringLiteral("moja-skrzynka"), d.clock.now());
    EXPECT_TRUE(d.book.boxGone(one.id));
    EXPECT_FALSE(d.book.boxGone(agent(2, 100).id));
}

TEST(SharedAgentBook, AnAgentTheOutboxFoundGoneIsOfferedNoMore)
{
    Desk d;
    const AgentStore store{d.shared};
    const auto agentOne = agent(1, 100), agentTwo = agent(2, 200);
    store.save(agentOne);
    store.save(agentTwo);
    d.open();
    PostboxOutbox relaySide{
        *d.postbox, {}, [&](const QString& id, const QString& box, WallTime at) { d.book.noteGone(id, box, at); }};
    const OutboxTargets targets{relaySide, d.clock};
    ASSERT_TRUE(test::waitFor([&] { return targets.agents().size() == 2u; }));

    relaySide.noteAgentGone(agentOne.id, QStringLiteral("moja-skrzynka"), d.clock.now());
    EXPECT_TRUE(d.postbox->agentBoxGone(agentOne.id));
    const auto left = targets.agents();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().id, agentTwo.id);
}

TEST(SharedAgentBook, GoneMailboxesAreWrittenOnTheKeyringsQueueInTheOrderNoted)
{
    Desk d;
    const auto one = agent(1, 100);
    const AgentDoneFile file{d.root / "data" / "agents.json"};
    test::QueueHold hold{d.queue};
    d.book.noteGone(one.id, QStringLiteral("pierwsza"), d.clock.now());
    d.book.noteGone(one.id, QStringLiteral("druga"), d.clock.now());
    EXPECT_FALSE(fs::exists(file.path())) << "written on the main thread";
    EXPECT_TRUE(d.book.boxGone(one.id)) << "gone already while on its way to the file";

    hold.release();
    d.queue.pool().waitForDone();
    const auto records = file.load();
    ASSERT_TRUE(records.contains(one.id));
    EXPECT_EQ(records.at(one.id).box, u"druga");
    QCoreApplication::processEvents();
    file.save({}); // a pass found the mailbox again
    EXPECT_FALSE(d.book.boxGone(one.id)) << "once written, the file says";
}
