#pragma once

#include "app/hub/Station.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/support/TempHome.h"

#include <filesystem>

namespace plivok::test {

/// What a test plugs into the Station from the desktop; each may stay absent.
struct Around {
    Clipboard* clipboard = nullptr;
    Confirmations* confirmations = nullptr;
    Revealer* revealer = nullptr;
};

/// A Station's parts with its folders under `root`, on loopback and never advertised.
inline Station::Parts stationParts(const std::filesystem::path& root, Settings& settings, SecretStore& keys,
                                   SharedStore& shared, Clock& clock, Clock& linkClock, Around around = {})
{
    return Station::Parts{settings,
                          keys,
                          shared,
                          clock,
                          linkClock,
                          {root / "Downloads", root / "data", root / "cache"},
                          QStringLiteral("Biurko"),
                          false,
                          false,
                          true,
                          around.clipboard,
                          around.confirmations,
                          around.revealer};
}

/// Memory stores, manual time and a fresh folder, for a Station that needs nothing real around it.
struct Grounds {
    explicit Grounds(const char* name) : root(test::freshFolder(name)) {}

    [[nodiscard]] Station::Parts parts(Around around = {}) { return parts(clock, around); }
    [[nodiscard]] Station::Parts parts(Clock& linkClock, Around around = {})
    {
        return stationParts(root, settings, keys, shared, clock, linkClock, around);
    }

    std::filesystem::path root;
    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    ManualClock clock;
};

} // namespace plivok::test
