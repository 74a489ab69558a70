#pragma once

#include <QString>

#include <filesystem>
#include <optional>

class QMimeData;

namespace plivok {

/// Files that the source of a drag writes itself, where the drop's target tells it to: the display's
/// direct-save exchange. Only while the drop is being handled, on the main thread.
class DirectSave {
public:
    /// The type a drag offers when its source saves directly.
    static constexpr auto type = "XdndDirectSave0";

    /// The name the source proposes, as it stands: the caller makes it safe.
    [[nodiscard]] static std::optional<QString> proposedName();
    /// Asks the source to write its file as `file`; true when it says it has.
    [[nodiscard]] static bool save(const QMimeData& drop, const std::filesystem::path& file);
};

} // namespace plivok
