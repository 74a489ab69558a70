#pragma once

#include "kit/model/ItemHeader.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace plivok {

/// One item the listener took: its header with the name already made safe, and either the staged
/// file, which stays inside the staging folder until its receiver moves it, or the text.
struct ReceivedItem {
    ItemHeader header;
    std::optional<std::filesystem::path> file;
    std::optional<QString> text;

    friend bool operator==(const ReceivedItem&, const ReceivedItem&) = default;
};

} // namespace plivok
