#pragma once

#include "base/RawValue.h"

#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace plivok {

enum class DeviceKind { iphone, ipad, mac, agent };

constexpr auto rawValues(DeviceKind)
{
    return std::array{
        std::pair{DeviceKind::iphone, std::string_view{"iphone"}},
        std::pair{DeviceKind::ipad, std::string_view{"ipad"}},
        std::pair{DeviceKind::mac, std::string_view{"mac"}},
        std::pair{DeviceKind::agent, std::string_view{"agent"}},
    };
}

/// The word a device of this kind goes by when it has no name of its own; never translated.
[[nodiscard]] inline QString kindWord(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::iphone:
        return QStringLiteral("iPhone");
    case DeviceKind::ipad:
        return QStringLiteral("iPad");
    case DeviceKind::mac:
        return QStringLiteral("Mac");
    case DeviceKind::agent:
        return QStringLiteral("Agent");
    }
    return QStringLiteral("Mac");
}

/// The name of the symbol drawn for a device of this kind; the interface's icons go by these names.
[[nodiscard]] inline QString symbolName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::iphone:
        return QStringLiteral("iphone");
    case DeviceKind::ipad:
        return QStringLiteral("ipad");
    case DeviceKind::mac:
        return QStringLiteral("laptopcomputer");
    case DeviceKind::agent:
        return QStringLiteral("terminal");
    }
    return QStringLiteral("laptopcomputer");
}

} // namespace plivok
