#pragma once

#include <QString>

#include <optional>

namespace plivok {

/// What an item is, as every road names it. The raw texts travel in records and must not change.
enum class ItemKind { photo, video, file, text, request, card, agentHello, hold, ask };

[[nodiscard]] QString toText(ItemKind kind);
[[nodiscard]] std::optional<ItemKind> itemKindFromText(QStringView text);

} // namespace plivok
