#include "app/menu/StationMenu.h"
#include "app/hub/Station.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/menu/Fakes.h"
#include "tests/support/TempHome.h"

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
