#pragma once

#include "base/Json.h"
#include "kit/model/ItemKind.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// An item's place in a batch sent over one connection. A decoded position always satisfies
/// 0 ≤ index < count ≤ maxCount; one that does not is refused whole, never clamped.
struct BatchPosition {
    static constexpr std::int64_t maxCount = 100'000;

    std::int64_t index = 0;
    std::int64_t count = 1;
    /// The sum of the body sizes of the whole batch; 0 when the sender does not announce it.
    std::uint64_t bytes = 0;

    [[nodiscard]] bool isLast() const { return count < 2 || index >= count - 1; }

    static auto json()
    {
        return Json::fields(Json::field("index", &BatchPosition::index), Json::field("count", &BatchPosition::count),
                            Json::field("bytes", &BatchPosition::bytes));
    }
    [[nodiscard]] std::optional<Json::Refusal> jsonRefusal() const;

    friend bool operator==(const BatchPosition&, const BatchPosition&) = default;
};

/// The header in front of every item on the local link. `name` is the sender's word and is never
/// trusted as a path: receivers pass it through FileNames::safe.
struct ItemHeader {
    QString name;
    ItemKind kind = ItemKind::file;
    /// The exact number of body bytes that follow the header.
    std::uint64_t size = 0;
    /// Set: a file that belongs to the request item that follows later on the same connection.
    std::optional<bool> attachment;
    std::optional<BatchPosition> batch;

    static auto json()
    {
        return Json::fields(Json::field("name", &ItemHeader::name), Json::field("kind", &ItemHeader::kind),
                            Json::field("size", &ItemHeader::size), Json::field("attachment", &ItemHeader::attachment),
                            Json::field("batch", &ItemHeader::batch));
    }

    friend bool operator==(const ItemHeader&, const ItemHeader&) = default;
};

} // namespace plivok
