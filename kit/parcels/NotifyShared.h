#pragma once

#include <QString>

#include <filesystem>

namespace plivok {

/// The names that the cooperating processes of one owner share: a settings suite, one key in it, and the
/// folders and files under their shared container.
struct NotifyShared {
    static constexpr const char* suite = "pl.vesmarick.handoff";
    static constexpr const char* appActiveUntil = "appActiveUntil";

    [[nodiscard]] static std::filesystem::path handoffFolder(const std::filesystem::path& container)
    {
        return container / "Handoff";
    }
    [[nodiscard]] static std::filesystem::path incomingFolder(const std::filesystem::path& container)
    {
        return container / "NotifyIncoming";
    }
    [[nodiscard]] static std::filesystem::path sendersFile(const std::filesystem::path& folder)
    {
        return folder / "senders.json";
    }
};

} // namespace plivok
