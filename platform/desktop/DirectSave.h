#pragma once

#include "base/Clock.h"
#include "base/Task.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

class QMimeData;

namespace plivok {

/// A file that the source of a drop writes itself, where the drop's target tells it to: the display's
/// direct-save exchange. Taken while the drop is handled; the source is asked later, and the main thread
/// never waits for it. Main thread.
class DirectSave {
public:
    /// The type a drag offers when its source saves directly.
    static constexpr auto type = "XdndDirectSave0";

    /// The drop being handled now, when its source offers to save: the source's window, and the window
    /// under the pointer that took the drop.
    [[nodiscard]] static std::optional<DirectSave> ofDrop(const QMimeData& drop);

    /// The name the source proposes, as it stands: the caller makes it safe.
    [[nodiscard]] std::optional<QString> proposedName() const;
    /// Asks the source to write its file as `file`; true once it says it has and the file is there.
    /// False when it refuses, when the display is gone, or when it has not answered within `bound`.
    [[nodiscard]] Task<bool> save(std::filesystem::path file, Duration bound) const;

private:
    DirectSave(std::uint32_t source, std::uint32_t target) : source_(source), target_(target) {}

    std::uint32_t source_;
    std::uint32_t target_;
};

} // namespace plivok
