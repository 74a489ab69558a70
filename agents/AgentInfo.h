#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// One run as Claude Code's agents listing describes it. A field whose key is missing, or holds another
/// kind of value, is empty; the entry itself still counts.
struct AgentInfo {
    std::optional<QString> backgroundID;
    std::optional<QString> sessionID;
    /// Empty when the run has no live process.
    std::optional<std::int64_t> pid;
    /// "idle" while the run waits for input.
    std::optional<QString> status;
    /// Only "background" entries are session runs.
    std::optional<QString> kind;

    [[nodiscard]] bool isBackground() const { return kind == u"background"; }

    /// The listing read from the first "[" of the tool's output on; nothing when that is no JSON array of
    /// objects.
    [[nodiscard]] static std::optional<std::vector<AgentInfo>> listing(QStringView output);

    friend bool operator==(const AgentInfo&, const AgentInfo&) = default;
};

} // namespace plivok
