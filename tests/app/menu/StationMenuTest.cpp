#include "app/menu/StationMenu.h"
#include "app/hub/Station.h"
#include "platform/HttpError.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/hub/StationParts.h"
#include "tests/app/menu/Fakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

class KeptClipboard final : public Clipboard {
public:
    void write(std::span<const Arrival> arrivals) override { entries.assign(arrivals.begin(), arrivals.end()); }
    void writeConcealed(const QString&) override {}
    std::vector<Arrival> entries;
};

/// A Station that never listens, with the menu's view of it.
struct Hub {
    std::filesystem::path root = test::freshFolder("station-menu");
    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    SystemClock clock;
    KeptClipboard clipboard;
    Station station{test::stationParts(root, settings, keys, shared, clock, clock, {.clipboard = &clipboard})};
    StationMenu menu{station, clipboard};
    int told = 0;
    Hub()
    {
        menu.changed = [this] { ++told; };
    }
};

TEST(StationMenu, ACopiedTileIsWhatTheStationCountsAsOnTheClipboard)
{
    Hub hub;
    const auto first = test::fileArrival(1, QStringLiteral("raport.pdf"));
    const auto second = test::textArrival(2, QStringLiteral("notatka"));
    hub.menu.copy(first);
    hub.menu.copy(second);

    ASSERT_EQ(hub.clipboard.entries.size(), 1u);
    EXPECT_EQ(hub.clipboard.entries[0].id, second.id);
    EXPECT_EQ(hub.station.inClipboard(), std::vector<QUuid>{second.id});
    EXPECT_GE(hub.told, 2); // the menu hears of each change
    // Without a relay mailbox nothing comes over the internet and no agent is paired.
    EXPECT_FALSE(hub.menu.receiving());
    EXPECT_TRUE(hub.menu.agents().empty());
}

// Every exchange fails as with no network: the Postbox starts receiving with the keys it has, and
// nothing leaves the test.
class NoNetwork final : public HttpClient {
public:
    Task<HttpResponse> send(HttpRequest) override
    {
        throw HttpError(HttpError::Code::offline, QStringLiteral("no route"), 7);
        co_return HttpResponse{};
    }
};

TEST(StationMenu, EachMenuHearsThePostboxUntilItGoesWhicheverGoesFirst)
{
    Hub hub;
    NoNetwork http;
    Postbox postbox{{hub.settings, hub.keys, hub.shared, http, hub.clock, hub.root / "box-data", hub.root / "box-cache",
                     QStringLiteral("Biurko")}};
    postbox.start();
    ASSERT_TRUE(test::waitFor([&] { return postbox.keychainReady(); }));
    int firstTold = 0;
    int secondTold = 0;
    auto first = std::make_unique<StationMenu>(hub.station, hub.clipboard, &postbox);
    first->changed = [&] { ++firstTold; };
    auto second = std::make_unique<StationMenu>(hub.station, hub.clipboard, &postbox);
    second->changed = [&] { ++secondTold; };

    // The first to come goes first: the one still open keeps hearing whether the Mac receives.
    first.reset();
    const RelayAccount account{*UrlText::parse(u"https://127.0.0.1:1"), QStringLiteral("konto-testowe-0123456789")};
    ASSERT_FALSE(test::run(postbox.saveAccount(account)).error);
    ASSERT_TRUE(test::waitFor([&] { return postbox.receiving(); }));
    EXPECT_TRUE(test::waitFor([&] { return secondTold > 0; }));
    EXPECT_EQ(firstTold, 0);
    EXPECT_TRUE(second->receiving());

    // With both gone, a change reaches neither.
    second.reset();
    const int heard = secondTold;
    postbox.rejectAccount();
    EXPECT_FALSE(postbox.receiving());
    EXPECT_EQ(secondTold, heard);
}

} // namespace
} // namespace plivok

namespace plivok {
namespace {

/// The agent integration as far as the menu asks it: which tools this computer has.
class InstalledTools final : public AgentSessions {
public:
    Task<std::vector<ProjectFolder>> projectFolders() override { co_return std::vector<ProjectFolder>{}; }
    Task<std::vector<CodeAgent>> installedAgents() override { co_return std::vector{CodeAgent::codex}; }
    Task<PlivResponse> startSession(PlivRequest, std::vector<std::filesystem::path>, QString, QString, CodeAgent,
                                    std::vector<ProjectFolder>) override
    {
        co_return PlivResponse{};
    }
    Task<PlivResponse> handOver(PlivRequest, std::vector<std::filesystem::path>) override { co_return PlivResponse{}; }
    Task<std::optional<Run>> claudeRun(QString) override { co_return std::nullopt; }
    Task<bool> stopRun(PlivSession) override { co_return false; }
    Task<void> watch() override { co_return; }
};

TEST(StationMenu, SessionsTheirStatesAndTheTabComeFromTheStation)
{
    Hub hub;
    PlivSession session;
    session.id = QStringLiteral("s1");
    session.backgroundID = QStringLiteral("bg1");
    session.name = QStringLiteral("Poprawki");
    hub.station.sessionBook().add(session);
    hub.station.sessionBook().setState(QStringLiteral("bg1"), SessionState::working);
    ASSERT_EQ(hub.menu.sessions().size(), 1u);
    EXPECT_EQ(hub.menu.rowState(hub.menu.sessions()[0]), SessionRowState::working);
    EXPECT_EQ(hub.menu.workingSessionCount(), 1);

    hub.menu.setTab(MenuStation::Tab::sessions);
    EXPECT_EQ(hub.menu.tab(), MenuStation::Tab::sessions);
    EXPECT_EQ(hub.settings.text(u"tab"), u"sessions");

    hub.menu.forgetSession(session);
    EXPECT_TRUE(hub.menu.sessions().empty());

    // The tools are asked of the agent integration, and there are none without it.
    EXPECT_TRUE(test::run(hub.menu.installedAgents()).empty());
    InstalledTools tools;
    hub.station.setAgents(&tools);
    EXPECT_EQ(test::run(hub.menu.installedAgents()), std::vector<CodeAgent>{CodeAgent::codex});
    hub.station.setAgents(nullptr);
}

} // namespace
} // namespace plivok
