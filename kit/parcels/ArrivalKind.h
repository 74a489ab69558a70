#pragma once

#include "kit/model/ItemKind.h"

#include <cstdint>

namespace plivok {

/// What a received item is taken for, whatever its sender called it: a text or a question only while
/// small enough to show inline, and a kind that only the local link speaks arrives as a plain file.
struct ArrivalKind {
    static constexpr std::int64_t maxText = 4'194'304;
    static constexpr std::int64_t maxAsk = 4'096;

    [[nodiscard]] static constexpr ItemKind of(ItemKind declared, std::int64_t size)
    {
        switch (declared) {
        case ItemKind::photo:
        case ItemKind::video:
        case ItemKind::file:
            return declared;
        case ItemKind::text:
            return size <= maxText ? ItemKind::text : ItemKind::file;
        case ItemKind::ask:
            return size <= maxAsk ? ItemKind::ask : ItemKind::file;
        default:
            return ItemKind::file;
        }
    }
};

} // namespace plivok
