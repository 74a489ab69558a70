#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace plivok {

/// What a clipboard holds, as one kind and a count: a text, a link, a photo and so on, or a mix. Built
/// on the paste choice of each item, so that it names what a paste would take. Pure; any thread.
struct ClipKind {
    enum class Thing { text, link, photo, video, pdf, file };

    /// None when the counted items are not all of one kind.
    std::optional<Thing> thing;
    /// At least 1.
    int count = 1;

    /// Each item's content types, in the item's order. Items that offer nothing, or only local files,
    /// are not counted; nothing when no item is.
    [[nodiscard]] static std::optional<ClipKind> classify(std::span<const QStringList> items);

    /// "Skopiowany tekst", "3 skopiowanych zdjęć", in the interface language.
    [[nodiscard]] QString summary() const;
    /// "Tekst", "3 zdjęć".
    [[nodiscard]] QString shortSummary() const;

    friend bool operator==(const ClipKind&, const ClipKind&) = default;
};

} // namespace plivok
