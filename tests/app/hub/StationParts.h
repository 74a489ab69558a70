#pragma once

#include "app/hub/Station.h"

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

} // namespace plivok::test
