#pragma once

#include "kit/model/ItemKind.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace plivok {

/// How one clipboard or drag item is to be taken: as a file of one content type, or as text. Content
/// types are MIME type names, compared by the desktop's type database, so "text/html" counts as text
/// and "image/heic" as an image. Links come as "text/uri-list" (web links) and local files as the file
/// managers' own lists ("x-special/gnome-copied-files"). Pure; any thread.
class PasteChoice {
public:
    static PasteChoice text() { return PasteChoice{std::nullopt}; }
    static PasteChoice file(QString type) { return PasteChoice{std::move(type)}; }

    [[nodiscard]] bool isText() const { return !type_; }
    /// The file's type; none for text.
    [[nodiscard]] const std::optional<QString>& type() const { return type_; }

    /// A picture, a sound or a film wins over any text that comes with it; then text or a web link;
    /// then the first type that is no link. An item of local files alone, or of nothing, gives none.
    [[nodiscard]] static std::optional<PasteChoice> pick(const QStringList& types);

    /// A safe file name for content of `type`: the suggestion without slashes and colons, else the
    /// kind word, with the type's usual extension unless the name already has a fitting one.
    [[nodiscard]] static QString fileName(const std::optional<QString>& suggested, const QString& type);
    /// "Obraz", "Film", "Dźwięk" or "Plik", in the interface language.
    [[nodiscard]] static QString kindWord(const QString& type);
    [[nodiscard]] static ItemKind itemKind(const QString& type);

    // Type tests, as the rules above use them.
    [[nodiscard]] static bool isImage(const QString& type);
    [[nodiscard]] static bool isMovie(const QString& type);
    [[nodiscard]] static bool isAudio(const QString& type);
    [[nodiscard]] static bool isText(const QString& type);
    [[nodiscard]] static bool isLink(const QString& type);
    [[nodiscard]] static bool isFileLink(const QString& type);

    friend bool operator==(const PasteChoice&, const PasteChoice&) = default;

private:
    explicit PasteChoice(std::optional<QString> type) : type_(std::move(type)) {}
    std::optional<QString> type_;
};

} // namespace plivok
