#pragma once

#include "kit/model/ItemKind.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// One thing waiting to be sent: a file, a photo, a video or a text. A text lives in a file of its own
/// too ("Tekst.txt" in a staging folder) and carries its words here; a web link is a text whose whole
/// content is one http or https address.
struct Outgoing {
    std::filesystem::path url;
    ItemKind kind = ItemKind::file;
    /// Only a text has one.
    std::optional<QString> text;

    [[nodiscard]] static Outgoing file(const std::filesystem::path& url) { return {url, kindOf(url), std::nullopt}; }

    /// The address of a link item.
    [[nodiscard]] std::optional<QUrl> webURL() const;
    /// The name shown for the item.
    [[nodiscard]] QString title() const;
    /// The line under the name: "Link", the length of a text, or the kind and the size of a file.
    [[nodiscard]] QString detail() const;
    /// One word for the kind: the extension of a file with a short one.
    [[nodiscard]] QString kindWord() const;

    /// The title of a list: the item's own for one, the count for any other number.
    [[nodiscard]] static QString summary(std::span<const Outgoing> items);
    /// The counts of photos, videos, files, texts and links, for more than one item.
    [[nodiscard]] static QString details(std::span<const Outgoing> items);

    /// By the name's extension: photo, video or file.
    [[nodiscard]] static ItemKind kindOf(const std::filesystem::path& url);
    /// Existing files and folders that are not whole disks, in order; a link counts as what it points
    /// to. A path whose kind cannot be told stays: it is judged again when it is read.
    [[nodiscard]] static std::vector<std::filesystem::path> sendable(std::span<const std::filesystem::path> urls);
    /// Existing files, in order.
    [[nodiscard]] static std::vector<std::filesystem::path> plainFiles(std::span<const std::filesystem::path> urls);
    /// A pipe, socket or device, as itself or behind a link: nothing that can be sent as a file.
    [[nodiscard]] static bool isSpecial(const std::filesystem::path& url);
    /// True for the root of a mounted file system.
    [[nodiscard]] static std::optional<bool> isVolume(const std::filesystem::path& url);

    friend bool operator==(const Outgoing&, const Outgoing&) = default;
};

} // namespace plivok

template <>
struct std::hash<plivok::Outgoing> {
    std::size_t operator()(const plivok::Outgoing& item) const noexcept;
};
