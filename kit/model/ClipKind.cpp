/*
 * Sorts clipboard items into kinds and words the result for display. Each item's types go through
 * PasteChoice first, and thingOf turns that choice into a kind; classify then folds the kinds into
 * one value with a count, which the two summaries put into words.
 */
#include "kit/model/ClipKind.h"

#include "base/Strings.h"
#include "kit/model/PasteChoice.h"

#include <QMimeDatabase>

#include <algorithm>

namespace plivok {

namespace {

bool isWebLink(const QString& type)
{
    // A file link is a link to PasteChoice too, so it has to be excluded here.
    return PasteChoice::isLink(type) && !PasteChoice::isFileLink(type);
}

bool isPdf(const QString& type)
{
    // The inheritance test also accepts types derived from PDF; the plain comparison works even
    // where the MIME database does not know the name.
    const auto known = QMimeDatabase{}.mimeTypeForName(type);
    return type == u"application/pdf" || (known.isValid() && known.inherits(QStringLiteral("application/pdf")));
}

std::optional<ClipKind::Thing> thingOf(const QStringList& types)
{
    const auto choice = PasteChoice::pick(types);
    if (!choice)
        return std::nullopt;
    // The choice only says text, so all the offered types are searched: a web link among them
    // makes the item a link.
    if (choice->isText())
        return std::ranges::any_of(types, isWebLink) ? ClipKind::Thing::link : ClipKind::Thing::text;
    const QString& type = *choice->type();
    if (PasteChoice::isImage(type))
        return ClipKind::Thing::photo;
    if (PasteChoice::isMovie(type))
        return ClipKind::Thing::video;
    if (isPdf(type))
        return ClipKind::Thing::pdf;
    return ClipKind::Thing::file;
}

} // namespace

std::optional<ClipKind> ClipKind::classify(std::span<const QStringList> items)
{
    std::optional<ClipKind> kind;
    for (const auto& types : items) {
        const auto thing = thingOf(types);
        if (!thing)
            continue;
        if (!kind) {
            kind = ClipKind{thing, 1};
            continue;
        }
        ++kind->count;
        // Once mixed, the kind stays mixed, because an empty thing never equals a found one. Text,
        // photo, text gives text with 1, then none with 2, then none with 3.
        if (kind->thing != thing)
            kind->thing.reset();
    }
    return kind;
}

QString ClipKind::summary() const
{
    const qint64 n = count;
    const bool one = count < 2;
    // A mix borrows the file case here; the last line of the function tells the two apart again by
    // whether thing is set.
    switch (thing.value_or(Thing::file)) {
    case Thing::text:
        return one ? tx("Skopiowany tekst") : tx("%lld skopiowanych tekstów", n);
    case Thing::link:
        return one ? tx("Skopiowany link") : tx("%lld skopiowanych linków", n);
    case Thing::photo:
        return one ? tx("Skopiowane zdjęcie") : tx("%lld skopiowanych zdjęć", n);
    case Thing::video:
        return one ? tx("Skopiowany film") : tx("%lld skopiowanych filmów", n);
    case Thing::pdf:
        return one ? tx("Skopiowany PDF") : tx("%lld skopiowanych PDF-ów", n);
    case Thing::file:
        break;
    }
    if (one)
        return tx("Skopiowany plik");
    return thing ? tx("%lld skopiowanych plików", n) : tx("%lld skopiowanych rzeczy", n);
}

QString ClipKind::shortSummary() const
{
    const qint64 n = count;
    const bool one = count < 2;
    switch (thing.value_or(Thing::file)) {
    case Thing::text:
        return one ? tx("Tekst") : tx("%lld tekstów", n);
    case Thing::link:
        return one ? tx("Link") : tx("%lld linków", n);
    case Thing::photo:
        return one ? tx("Zdjęcie") : tx("%lld zdjęć", n);
    case Thing::video:
        return one ? tx("Film") : tx("%lld filmów", n);
    case Thing::pdf:
        return one ? tx("PDF") : tx("%lld PDF-ów", n);
    case Thing::file:
        break;
    }
    if (one)
        return tx("Plik");
    return thing ? tx("%lld plików", n) : tx("%lld rzeczy", n);
}

} // namespace plivok
