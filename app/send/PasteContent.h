#pragma once

#include "app/send/Pasteboard.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// What a pasteboard holds that can be sent, decided by one fixed order of tests. Only files, notes,
/// links and text carry their data; for the other kinds the pasteboard is read again when it is turned
/// into files. Cheap enough for every move of a drag. Main thread.
struct PasteContent {
    enum class Kind { files, promises, notes, richText, image, documents, links, text };

    Kind kind = Kind::text;
    /// Existing files and folders, never whole disks.
    std::vector<std::filesystem::path> files;
    /// How many items carry a note.
    int notes = 0;
    /// Addresses with a scheme that are not local files.
    QList<QUrl> links;
    /// Not blank; as it was offered.
    QString text;

    /// Nothing when the pasteboard holds nothing sendable. A pasteboard that names local files is judged
    /// by them alone: when none of them can be sent, nothing else on it is.
    [[nodiscard]] static std::optional<PasteContent> read(const Pasteboard& board);
    /// The first text of the text types that is not blank, untrimmed.
    [[nodiscard]] static std::optional<QString> plainText(const Pasteboard& board);

    /// The local files and the other addresses of the file managers' lists, each in order. Names keep
    /// every byte, "#", "%" and spaces included.
    struct Addresses {
        std::vector<std::filesystem::path> files;
        QList<QUrl> links;
    };
    [[nodiscard]] static Addresses addresses(const Pasteboard& board);

    static const QStringList& fileTypes();
    static const QStringList& promiseTypes();
    static const QStringList& richTypes();
    static const QStringList& imageTypes();
    static const QStringList& documentTypes();
    static const QStringList& textTypes();
    /// What every drop destination registers for.
    static const QStringList& acceptedTypes();

    friend bool operator==(const PasteContent&, const PasteContent&) = default;
};

} // namespace plivok
