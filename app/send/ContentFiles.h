#pragma once

#include "app/send/Outgoing.h"
#include "app/send/Pasteboard.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// Turns what a pasteboard holds into files of a staging folder, under the names the owner sees. A
/// write that fails costs only its own item, which then takes no number in the names. Main thread;
/// every write is done when a call returns.
struct ContentFiles {
    /// Picture bytes and the extension of their type.
    struct Picture {
        QByteArray bytes;
        QString extension;
        friend bool operator==(const Picture&, const Picture&) = default;
    };

    /// The text in "Tekst.txt"; nothing when it cannot be written.
    [[nodiscard]] static std::vector<Outgoing> textItems(const QString& text, const std::filesystem::path& folder);
    /// Each item's picture in the first image type it offers, in the order of the types.
    [[nodiscard]] static std::vector<Picture> pictures(const Pasteboard& board);
    /// "Obraz.png", "Obraz 2.jpg", ... in order. TIFF pictures must have been made PNG already.
    [[nodiscard]] static std::vector<Outgoing> imageItems(std::span<const Picture> pictures,
                                                          const std::filesystem::path& folder);
    /// Contact cards, calendar entries and PDFs: "Wizytówka.vcf", "Dokument 2.pdf", "Wydarzenie.ics".
    [[nodiscard]] static std::vector<Outgoing> documentItems(const Pasteboard& board,
                                                             const std::filesystem::path& folder);
    /// The text first, then each embedded picture in a numbered subfolder of its own.
    [[nodiscard]] static std::vector<Outgoing> richTextItems(const Pasteboard& board,
                                                             const std::filesystem::path& folder);
    [[nodiscard]] static std::optional<Outgoing> writeItem(const QByteArray& bytes, const QString& name,
                                                           const std::filesystem::path& folder);

    [[nodiscard]] static bool isTiff(const QString& extension);
};

} // namespace plivok
