#pragma once

#include "app/send/ContentFiles.h"
#include "app/send/FilePromise.h"
#include "app/send/Outgoing.h"
#include "app/send/PasteContent.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace plivok {

/// What the Outbox does next with what was let go or pasted.
struct Intake {
    enum class Kind {
        files,    ///< stage them: folders are packed
        ready,    ///< written into the staging folder already: the new draft
        pictures, ///< pictures to write once those in TIFF are made PNG
        promises, ///< ask the drag's source for its files
        notes,    ///< ask the notes application for the dragged notes
    };

    Kind kind = Kind::ready;
    std::vector<std::filesystem::path> files;
    std::vector<Outgoing> items;
    std::vector<ContentFiles::Picture> pictures;
    std::vector<std::shared_ptr<FilePromise>> promises;
    int notes = 0;

    /// Writes what can be written at once into `folder`; done when it returns. Main thread.
    [[nodiscard]] static Intake of(const PasteContent& content, const Pasteboard& board,
                                   const std::filesystem::path& folder);
};

} // namespace plivok
