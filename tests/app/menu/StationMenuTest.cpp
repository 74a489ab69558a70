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

class KeptLogin final : public LoginStart {
public:
    bool enabled() const override { return on; }
    void enable() override { on = true; }
    void disable() override { throw std::runtime_error("read-only"); }
    std::filesystem::path folder() const override { return "/nowhere"; }
    bool on = false;
};

class KeptClipboard final : public Clipboard {
public:
    void write(std::span<const Arrival> arrivals) override { entries.assign(arrivals.begin(), arrivals.end()); }
    void writeConcealed(const QString&) override {}
    std::vector<Arrival> entries;
};

TEST(StationMenu, ACopiedTileIsWhatTheStationCountsAsOnTheClipboard)
{
    const auto root = test::freshFolder("station-menu");
    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    SystemClock clock;
    SystemClock linkClock;
    KeptClipboard clipboard;
    Station station{Station::Parts{.settings = settings,
                                   .keys = keys,
                                   .shared = shared,
                                   .clock = clock,
                                   .linkClock = linkClock,
                                   .folders = {root / "Pobrane", root / "data", root / "cache"},
                                   .macName = QStringLiteral("Biurko"),
                                   .advertise = false,
                                   .loopbackOnly = true,
                                   .clipboard = &clipboard}};
    StationMenu menu{station, clipboard};
    int told = 0;
    menu.changed = [&] { ++told; };

    const auto first = test::fileArrival(1, QStringLiteral("raport.pdf"));
    const auto second = test::textArrival(2, QStringLiteral("notatka"));
    menu.copy(first);
    menu.copy(second);

    ASSERT_EQ(clipboard.entries.size(), 1u);
    EXPECT_EQ(clipboard.entries[0].id, second.id);
    EXPECT_EQ(station.inClipboard(), std::vector<QUuid>{second.id});
    EXPECT_GE(told, 2); // the menu hears of each change
    // Without a relay mailbox nothing comes over the internet and no agent is paired.
    EXPECT_FALSE(menu.receiving());
    EXPECT_TRUE(menu.agents().empty());
}

TEST(StationMenu, TheLoginSwitchShowsWhatTheDesktopHas)
{
    const auto root = test::freshFolder("station-login");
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
                                   .advertise = false,
                                   .loopbackOnly = true,
                                   .clipboard = &clipboard}};
    KeptLogin login;
    station.setLoginStart(&login);
    StationMenu menu{station, clipboard};
    int told = 0;
    menu.changed = [&] { ++told; };

    menu.setLaunchAtLogin(true);
    EXPECT_TRUE(menu.launchesAtLogin());
    // An entry that cannot be removed keeps the switch on, and the switch is read again.
    menu.setLaunchAtLogin(false);
    EXPECT_TRUE(menu.launchesAtLogin());
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace plivok
