#pragma once

#include "app/hub/Station.h"
#include "app/statusbar/ClipboardWriter.h"
#include "app/statusbar/StatusBar.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/hub/StationParts.h"
#include "tests/support/TempHome.h"

namespace plivok::test {

/// A menu that only says whether it is open.
struct FakeMenu final : StatusBar::Menu {
    bool shown = false;
    void open(const StatusItem&) override { set(true); }
    void close() override { set(false); }
    [[nodiscard]] bool isOpen() const override { return shown; }
    void setHeight(double) override {}
    [[nodiscard]] QWindow* window() const override { return nullptr; }
    void set(bool open)
    {
        shown = open;
        if (openChanged)
            openChanged(open);
    }
};

/// The console's card, which only says whether it is open, and a console that may or may not be ready.
struct FakeConsole final : StatusBar::Console {
    bool ready = false;
    bool shown = false;
    [[nodiscard]] bool available() const override { return ready; }
    void open(const StatusItem&) override { shown = true; }
    void close() override { shown = false; }
    [[nodiscard]] bool isOpen() const override { return shown; }
};

/// A status bar over a Station that never listens, on the given clock.
template <class MainClock>
struct Desk {
    /// Photos copied offer their picture to other programs only when it can be made.
    explicit Desk(PictureMaker picture = {}) : desktop(std::move(picture)) {}

    std::filesystem::path root = freshFolder("desk");
    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    MainClock clock;
    SystemClock linkClock;
    DesktopClipboard desktop;
    ClipboardWriter clipboard{desktop};
    Station station{stationParts(root, settings, keys, shared, clock, linkClock, {.clipboard = &clipboard})};
    FakeMenu menu;
    FakeConsole console;
    StatusBar bar{
        {station, clock, menu, clipboard, nullptr, root / "Downloads", {}, [] { return false; }, {}, false, &console}};
};

} // namespace plivok::test
