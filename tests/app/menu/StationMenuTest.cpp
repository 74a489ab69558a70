#include "app/menu/StationMenu.h"
#include "app/hub/Station.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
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
    Station station{Station::Parts{.settings = settings,
                                   .keys = keys,
                                   .shared = shared,
                                   .clock = clock,
                                   .linkClock = clock,
                                   .folders = {root / "Pobrane", root / "data", root / "cache"},
                                   .macName = QStringLiteral("Biurko"),
                                   .advertise = false,
                                   .loopbackOnly = true,
                                   .clipboard = &clipboard}};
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

} // namespace
} // namespace plivok

namespace plivok {
namespace {

/// The agent integration as far as the menu asks it: which tools this computer has.
class InstalledTools final : public AgentSessions {
public:
    std::vector<ProjectFolder> projectFolders() const override { return {}; }
    std::vector<CodeAgent> installedAgents() const override { return {CodeAgent::codex}; }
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
