#pragma once

#include "kit/model/ItemKind.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>

namespace plivok {

/// How far one incoming transfer has come: one per connection, however many items it carries.
struct ReceiveProgress {
    QUuid transfer;
    /// The item arriving or last arrived; empty before the first.
    QString name;
    ItemKind kind = ItemKind::file;
    bool attachment = false;
    int done = 0;
    /// Items in the batch, as last announced.
    std::optional<int> count;
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    std::optional<double> secondsLeft;

    /// 0 to 1: by bytes when a total is known, else by items.
    [[nodiscard]] double fraction() const;
    /// 0 to 200; byte progress is announced only when this changes.
    [[nodiscard]] int step() const;
    /// The 1-based number of the item now arriving.
    [[nodiscard]] int position() const;
    [[nodiscard]] bool isComplete() const { return count && done >= *count; }

    friend bool operator==(const ReceiveProgress&, const ReceiveProgress&) = default;
};

/// An item that did not fit on the disk, and what was still to come with it.
struct ReceiveShortfall {
    ItemKind kind = ItemKind::file;
    /// Items still to come, this one included.
    int count = 1;
    std::uint64_t bytes = 0;
    /// As the volume reported it, before the reserve is taken off.
    std::int64_t free = 0;

    /// One line for the owner, such as "Film 2,1 GB, wolne 1,3 GB".
    [[nodiscard]] QString text() const;

    friend bool operator==(const ReceiveShortfall&, const ReceiveShortfall&) = default;
};

struct ReceiveNoSpace {
    QUuid transfer;
    ReceiveShortfall shortfall;
    friend bool operator==(const ReceiveNoSpace&, const ReceiveNoSpace&) = default;
};

/// Sent once when a transfer that showed progress ends; `complete` only after a clean end.
struct ReceiveEnded {
    QUuid transfer;
    bool complete = false;
    friend bool operator==(const ReceiveEnded&, const ReceiveEnded&) = default;
};

using ReceiveEvent = std::variant<ReceiveProgress, ReceiveNoSpace, ReceiveEnded>;

/// A byte count as the owner reads it, in decimal units, never broken from its unit.
[[nodiscard]] QString byteCountText(std::int64_t bytes);

} // namespace plivok
