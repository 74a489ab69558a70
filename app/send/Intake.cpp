/*
 * Sorts pasteboard content by its kind into one Intake. Text, links, rich text and documents are
 * written to the folder at once through ContentFiles and arrive as items, while files, notes and
 * promises are passed on for the caller to handle. Pictures go either way, depending on their
 * format.
 */
#include "app/send/Intake.h"

#include <QStringList>

#include <algorithm>

namespace plivok {

Intake Intake::of(const PasteContent& content, const Pasteboard& board, const std::filesystem::path& folder)
{
    Intake intake;
    switch (content.kind) {
    case PasteContent::Kind::files:
        intake.kind = Kind::files;
        intake.files = content.files;
        break;
    case PasteContent::Kind::notes:
        intake.kind = Kind::notes;
        intake.notes = content.notes;
        break;
    case PasteContent::Kind::links: {
        QStringList lines;
        // Encoded links are percent-escaped, so a space becomes %20 and each link stays on one
        // line.
        for (const QUrl& link : content.links)
            lines << QString::fromUtf8(link.toEncoded());
        intake.items = ContentFiles::textItems(lines.join(u'\n'), folder);
        break;
    }
    case PasteContent::Kind::text:
        intake.items = ContentFiles::textItems(content.text, folder);
        break;
    case PasteContent::Kind::richText:
        intake.items = ContentFiles::richTextItems(board, folder);
        break;
    case PasteContent::Kind::image: {
        auto pictures = ContentFiles::pictures(board);
        // One TIFF holds back the whole set unwritten, since imageItems takes none; keeping the
        // pictures together preserves their order and numbering.
        if (std::ranges::any_of(pictures, [](const auto& p) { return ContentFiles::isTiff(p.extension); })) {
            intake.kind = Kind::pictures;
            intake.pictures = std::move(pictures);
        } else {
            intake.items = ContentFiles::imageItems(pictures, folder);
        }
        break;
    }
    case PasteContent::Kind::documents:
        intake.items = ContentFiles::documentItems(board, folder);
        break;
    case PasteContent::Kind::promises:
        intake.kind = Kind::promises;
        if (board.promises)
            intake.promises = board.promises();
        // Null entries are dropped, so whoever goes through the promises can call each without a
        // check.
        std::erase(intake.promises, nullptr);
        break;
    }
    return intake;
}

} // namespace plivok
