/*
 * Decides from a list of MIME type names how pasted or dropped content is taken, and gives a name,
 * a word and an item kind to content taken as a file. The media tests follow a type's ancestors in
 * the desktop's MIME database, while links are matched by exact name. pick makes three passes over
 * the list, so the kind of content outranks the order of the types, which decides only within one
 * pass.
 */
#include "kit/model/PasteChoice.h"

#include "base/Strings.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace plivok {

namespace {

/// The type and every type it inherits from, by the desktop's database; an unknown name stands alone.
QStringList family(const QString& type)
{
    const auto known = QMimeDatabase{}.mimeTypeForName(type);
    // The given name stays beside the database's own, so an alias is matched under both and an
    // unknown "image/..." name still counts by its prefix.
    QStringList out{type};
    if (known.isValid())
        out << known.name() << known.allAncestors();
    return out;
}

bool inFamily(const QString& type, QStringView prefix)
{
    for (const auto& member : family(type))
        if (member.startsWith(prefix))
            return true;
    return false;
}

} // namespace

bool PasteChoice::isFileLink(const QString& type)
{
    return type == u"x-special/gnome-copied-files" || type == u"x-special/mate-copied-files";
}

bool PasteChoice::isLink(const QString& type)
{
    return isFileLink(type) || type == u"text/uri-list" || type == u"text/x-moz-url";
}

bool PasteChoice::isImage(const QString& type)
{
    return inFamily(type, u"image/");
}

bool PasteChoice::isMovie(const QString& type)
{
    return inFamily(type, u"video/");
}

bool PasteChoice::isAudio(const QString& type)
{
    return inFamily(type, u"audio/");
}

bool PasteChoice::isText(const QString& type)
{
    // The database files link lists under plain text; here they are links and nothing else.
    return !isLink(type) && (inFamily(type, u"text/") || type == u"UTF8_STRING" || type == u"STRING");
}

std::optional<PasteChoice> PasteChoice::pick(const QStringList& types)
{
    // With "text/html" listed before "image/png", this pass still gives a file of type
    // "image/png".
    for (const auto& type : types)
        if (isImage(type) || isMovie(type) || isAudio(type))
            return file(type);
    for (const auto& type : types)
        if (isText(type) || (isLink(type) && !isFileLink(type)))
            return text();
    for (const auto& type : types)
        if (!isLink(type))
            return file(type);
    return std::nullopt;
}

QString PasteChoice::kindWord(const QString& type)
{
    if (isImage(type))
        return tx("Obraz");
    if (isMovie(type))
        return tx("Film");
    if (isAudio(type))
        return tx("Dźwięk");
    return tx("Plik");
}

ItemKind PasteChoice::itemKind(const QString& type)
{
    if (isImage(type))
        return ItemKind::photo;
    if (isMovie(type))
        return ItemKind::video;
    return ItemKind::file;
}

QString PasteChoice::fileName(const std::optional<QString>& suggested, const QString& type)
{
    QString name = suggested.value_or(QString{}).trimmed();
    name.replace(u'/', u'-').replace(u':', u'-');
    if (name.isEmpty())
        name = kindWord(type);
    const QMimeDatabase database;
    const auto wanted = database.mimeTypeForName(type);
    const auto extension = wanted.isValid() ? wanted.preferredSuffix() : QString{};
    if (extension.isEmpty())
        return name;
    const auto dot = name.lastIndexOf(u'.');
    // A dot at the very start or end is no extension, so ".png" as "image/png" becomes ".png.png".
    if (dot > 0 && dot + 1 < name.size()) {
        // An extension is kept only if its type is the wanted one or inherits from it: "photo.jpg"
        // for "image/png" becomes "photo.jpg.png".
        const auto found = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        if (found.isValid() && !found.isDefault() && found.inherits(wanted.name()))
            return name;
    }
    return name + u'.' + extension;
}

} // namespace plivok
