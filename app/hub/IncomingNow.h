#pragma once

#include "kit/link/ReceiveProgress.h"
#include "kit/model/ItemKind.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// The menu's one row for something still arriving: a local transfer, or a relay parcel being fetched.
struct IncomingNow {
    /// One item of a parcel being fetched, as much as the row needs.
    struct ParcelItem {
        QString name;
        ItemKind kind = ItemKind::file;
        std::uint64_t size = 0;
    };

    QString title;
    ItemKind kind = ItemKind::file;
    double fraction = 0;
    QString detail;
    std::optional<double> secondsLeft;

    [[nodiscard]] static IncomingNow of(const ReceiveProgress& progress);
    /// `status` names the sender, such as "Z iPhone'a".
    [[nodiscard]] static IncomingNow of(const std::vector<ParcelItem>& items, double fraction,
                                        std::optional<double> secondsLeft, const QString& status);

    friend bool operator==(const IncomingNow&, const IncomingNow&) = default;
};

} // namespace plivok
