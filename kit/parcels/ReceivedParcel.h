#pragma once

#include "base/UnixTime.h"
#include "kit/identity/ParcelFrom.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/ItemKind.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// A parcel that arrived whole and decrypted. Its files lie in the receiver's staging folder only until
/// the hand-over returns, so whoever takes it moves or copies them first.
struct ReceivedParcel {
    struct Item {
        std::filesystem::path url;
        /// The name actually used, after it was made safe and unique.
        QString name;
        ItemKind kind = ItemKind::file;
        std::int64_t size = 0;

        friend bool operator==(const Item&, const Item&) = default;
    };

    QString delivery;
    QString share;
    /// The sender's device key as the relay listed it.
    QByteArray from;
    std::vector<Item> items;
    /// Seconds: the relay's age of the delivery plus the time since it was listed.
    double age = 0;
    std::optional<UnixTime> sent;
    /// Never set for a parcel that came by link.
    std::optional<CapsuleTerm> capsule;
    bool viaLink = false;
    /// The link sender's own name for itself; only with `viaLink`.
    std::optional<QString> signature;

    /// A link parcel's origin; nothing for any other.
    [[nodiscard]] std::optional<ParcelFrom> linkOrigin() const
    {
        if (!viaLink)
            return std::nullopt;
        return ParcelFrom::link(signature);
    }

    friend bool operator==(const ReceivedParcel&, const ReceivedParcel&) = default;
};

} // namespace plivok
