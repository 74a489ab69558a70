#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/ItemHeader.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// One stored capsule as "kapsula.json" holds it: its terms, when its first item came, and the items
/// kept so far. Written with sorted keys and dates as seconds since 1970.
struct CapsuleRecord {
    struct File {
        /// The item's place in the capsule.
        std::int64_t index = 0;
        /// As the item arrived.
        ItemHeader header;
        /// Relative to the capsule's folder: the index, "/", the file name.
        QString path;

        static auto json()
        {
            return Json::fields(Json::field("header", &File::header), Json::field("index", &File::index),
                                Json::field("path", &File::path));
        }
        friend bool operator==(const File&, const File&) = default;
    };

    QString id;
    std::optional<double> at;
    bool sit = false;
    std::int64_t count = 1;
    /// The phone's own instant, given back in the phone's list and otherwise meaningless here.
    std::optional<double> since;
    UnixTime arrived;
    /// In ascending index order.
    std::vector<File> files;

    /// The opening time that a release from the phone gives: long past.
    static constexpr double releasedAt = 1.0;

    /// Every index up to `count` has arrived.
    [[nodiscard]] bool isComplete() const;
    /// The phone has asked for it to land at once.
    [[nodiscard]] bool isReleased() const { return !sit && at == releasedAt; }
    /// The record as the phone sees it in a list, with index 0.
    [[nodiscard]] CapsuleTerm term() const;

    static auto json()
    {
        return Json::fields(Json::field("arrived", &CapsuleRecord::arrived), Json::field("at", &CapsuleRecord::at),
                            Json::field("count", &CapsuleRecord::count), Json::field("files", &CapsuleRecord::files),
                            Json::field("id", &CapsuleRecord::id), Json::field("since", &CapsuleRecord::since),
                            Json::field("sit", &CapsuleRecord::sit));
    }

    friend bool operator==(const CapsuleRecord&, const CapsuleRecord&) = default;
};

} // namespace plivok
