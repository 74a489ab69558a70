#pragma once

#include "base/Clock.h"

#include <filesystem>

namespace plivok {

/// The freedesktop Trash, where file managers show what was thrown away and can put it back.
class Trash {
public:
    /// `dataHome` is the XDG data folder (`$XDG_DATA_HOME`, by default ~/.local/share).
    explicit Trash(const std::filesystem::path& dataHome);

    /// Moves `item` into the Trash with a record of where it was and when, and gives where it lies now.
    /// The home Trash takes it from any file system; the Trash at the top of its own file system is used
    /// only when it can be a plain move there. Throws DesktopError (`trash`); `item` is then untouched,
    /// unless a copy across file systems could not remove all of it, when the whole copy stays in the Trash.
    std::filesystem::path put(const std::filesystem::path& item, WallTime when) const;
    /// The same, for an item that was moved aside first: the Trash names and records it as `originally`,
    /// so that putting it back puts it where it belongs.
    std::filesystem::path put(const std::filesystem::path& item, WallTime when,
                              const std::filesystem::path& originally) const;

    [[nodiscard]] const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
};

} // namespace plivok
