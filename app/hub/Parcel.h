#pragma once

#include "base/Clock.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/ItemKind.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// A relay parcel that arrived whole and was opened, as the Postbox hands it to the Station to land.
struct Parcel {
    struct Item {
        /// The opened file in the receiver's staging folder.
        std::filesystem::path file;
        /// As the sender named it; never trusted as a path.
        QString name;
        ItemKind kind = ItemKind::file;
        std::uint64_t size = 0;
    };

    QString share;
    /// The sender's device key.
    QByteArray from;
    std::vector<Item> items;
    /// Seconds since the parcel was posted, as the relay counts them.
    double age = 0;
    std::optional<WallTime> sent;
    std::optional<CapsuleTerm> capsule;
};

} // namespace plivok
