#pragma once

#include "app/hub/Station.h"
#include "app/welcome/LoginItem.h"
#include "app/welcome/MacWelcomeFlow.h"
#include "base/Clock.h"
#include "kit/link/Uplink.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/hub/StationParts.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <memory>

namespace plivok::test {

class FakeLoginItem final : public LoginItem {
public:
    [[nodiscard]] bool enabled() const override { return on; }
    bool enable() override
    {
        ++asked;
        // The answer overwrites the state, so a refusal also turns off an item that was on.
        on = grants;
        return on;
    }
    bool on = false;
    bool grants = true;
    int asked = 0;
};

class NoClipboard final : public Clipboard {
public:
    void write(std::span<const Arrival>) override {}
    void writeConcealed(const QString& text) override { concealed = text; }
    QString concealed;
};

/// A real Station that listens on loopback only and never announces itself, with the first run over it.
/// The flow's waits follow a manual clock; the Station's own follow the machine's.
struct FlowHarness {
    std::filesystem::path root = freshFolder("welcome");
    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    SystemClock stationClock;
    SystemClock linkClock;
    ManualClock clock;
    NoClipboard clipboard;
    FakeLoginItem login;
    // Declared last so that it is destroyed first, while the stores, clocks and clipboard it was
    // given still exist.
    std::unique_ptr<Station> station;

    FlowHarness() { makeStation(); }

    [[nodiscard]] std::filesystem::path downloads() const { return root / "Downloads"; }

    void makeStation()
    {
        // The new Station is built before the assignment drops the old one; a relaunch resets
        // `station` first so that the two never overlap.
        station = std::make_unique<Station>(
            stationParts(root, settings, keys, shared, stationClock, linkClock, {.clipboard = &clipboard}));
    }

    [[nodiscard]] std::unique_ptr<MacWelcomeFlow> flow(std::optional<MacWelcomeStep> step,
                                                       std::filesystem::path landing = {})
    {
        return std::make_unique<MacWelcomeFlow>(
            *station, settings, step,
            MacWelcomeFlow::Services{login, clock, landing.empty() ? downloads() : std::move(landing)});
    }

    // Call this only once `port()` holds a value, as the optional is dereferenced directly.
    [[nodiscard]] Uplink::Endpoint endpoint() const { return {QStringLiteral("127.0.0.1"), *station->port()}; }
};

} // namespace plivok::test
