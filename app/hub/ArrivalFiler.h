#pragma once

#include "app/hub/Arrival.h"
#include "base/Clock.h"
#include "kit/link/ReceivedItem.h"
#include "kit/parcels/ReceivedParcel.h"

#include <QStringView>

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace plivok {

/// Why the items of a parcel could not be filed. Every file is back where it was.
class FilingError : public std::runtime_error {
public:
    enum class Case {
        folder, ///< the folder could not be made
        read,   ///< a text item could not be read
        move,   ///< a file could not be moved in
    };
    FilingError(Case which, const std::string& what) : std::runtime_error(what), which_(which) {}
    [[nodiscard]] Case which() const { return which_; }

private:
    Case which_;
};

/// Moves received files to where the owner looks for them, under a free name, marked as received.
/// Never overwrites: two arrivals with one name get "name" and "name 2". Any thread.
class ArrivalFiler {
public:
    /// A text stays inline. A file goes into `folder`, else into `fallback`; when neither takes it,
    /// the arrival points at the staged file, which stays. Never fails.
    [[nodiscard]] static Arrival file(const ReceivedItem& item, const std::filesystem::path& folder,
                                      const std::filesystem::path& fallback, WallTime now);

    /// All or nothing: on a FilingError every file already moved is moved back to where it came from,
    /// so that the caller can try another folder. With `again`, a file that an interrupted filing of
    /// the same items already put into `folder`, under its name or a numbered form of it, byte for
    /// byte the same, is taken as filed and the staged copy goes.
    [[nodiscard]] static std::vector<Arrival> file(std::span<const ReceivedParcel::Item> items,
                                                   const std::filesystem::path& folder, WallTime now,
                                                   bool again = false);

    /// Moves `from` into `folder` under the first free form of `name`, and gives where it went.
    /// Throws PrivateFileError, or the file system's error.
    static std::filesystem::path moveInto(const std::filesystem::path& from, QStringView name,
                                          const std::filesystem::path& folder);

    /// The file in `folder` under `name` or a numbered form of it, up to the first free one, that holds
    /// exactly the bytes of `staged`.
    [[nodiscard]] static std::optional<std::filesystem::path>
    alreadyFiled(const std::filesystem::path& staged, QStringView name, const std::filesystem::path& folder);
};

} // namespace plivok
