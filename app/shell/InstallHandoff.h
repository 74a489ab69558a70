#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace plivok {

/// What an installing copy tells the copy it installed and starts: who to wait for, and which disk image
/// to let go of. It travels in the new copy's arguments alone and is never stored.
struct InstallHandoff {
    /// Marks a start by the installer, with or without the values that follow it.
    static constexpr const char* flag = "--powitanie";
    static constexpr const char* predecessorFlag = "--poprzednik";
    static constexpr const char* volumeFlag = "--obraz";

    /// The installing copy's process, which quits once this one runs.
    std::optional<std::int32_t> predecessor;
    /// The mounted disk image the installing copy ran from.
    std::optional<QString> volumePath;

    bool operator==(const InstallHandoff&) const = default;

    /// The arguments that carry it: the flag, then each value that is set after its own flag.
    [[nodiscard]] QStringList arguments() const;

    /// The hand-over in a start's arguments; nothing when the flag is missing. A flag's value is the
    /// next argument unless that is a flag itself; a later value replaces an earlier one, and a process
    /// id that does not read as a signed 32-bit decimal number counts as absent.
    [[nodiscard]] static std::optional<InstallHandoff> parse(const QStringList& arguments);
};

} // namespace plivok
