#pragma once

#include "kit/model/ItemKind.h"

#include <QString>

#include <filesystem>

namespace plivok {

/// A file to send, as every road describes it to the sender: where it is (read only), the name under
/// which it is sent, and what it is.
struct ShareSource {
    std::filesystem::path url;
    QString name;
    ItemKind kind = ItemKind::file;

    friend bool operator==(const ShareSource&, const ShareSource&) = default;
};

} // namespace plivok
