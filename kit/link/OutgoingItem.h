#pragma once

#include "kit/model/ItemHeader.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <variant>

namespace plivok {

/// One thing to send over the local link: its header and where its body comes from. The header's size is
/// the exact number of body bytes; a file is read up to that size and no further.
struct OutgoingItem {
    /// The first `header.size` bytes of the file, read when the item goes out.
    struct File {
        std::filesystem::path path;
    };
    using Source = std::variant<File, QByteArray>;

    ItemHeader header;
    Source source;

    /// The file's size as it is now, and its own name unless `name` is given. Throws NotAFileError for a
    /// pipe, a socket, a device or a folder, and std::filesystem::filesystem_error when the path cannot be
    /// asked.
    [[nodiscard]] static OutgoingItem file(const std::filesystem::path& path, std::optional<QString> name = {},
                                           ItemKind kind = ItemKind::file);
    /// The text's UTF-8 bytes.
    [[nodiscard]] static OutgoingItem text(const QString& text, QString name);

    /// A copy marked as belonging to the request that follows it.
    [[nodiscard]] OutgoingItem asAttachment() const;
};

} // namespace plivok
