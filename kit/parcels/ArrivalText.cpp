/*
 * Builds the wording for a sender and for a set of items, and joins the two into one line. The
 * joined lines take a device by its kind word with a verb, and everyone else as a sender line, a
 * colon and the count.
 */
#include "kit/parcels/ArrivalText.h"

#include "base/Strings.h"

namespace plivok {

namespace {

enum class Class { photo, video, file, text };

// Kinds without a class of their own, such as a question, count as files, so a file and a question
// together are two files.
Class classOf(ItemKind kind)
{
    switch (kind) {
    case ItemKind::photo:
        return Class::photo;
    case ItemKind::video:
        return Class::video;
    case ItemKind::text:
        return Class::text;
    default:
        return Class::file;
    }
}

} // namespace

QString ArrivalText::name(const ParcelFrom& from)
{
    switch (from.which()) {
    case ParcelFrom::Case::device:
        return kindWord(from.kind());
    case ParcelFrom::Case::person:
    case ParcelFrom::Case::agent:
        return from.name();
    case ParcelFrom::Case::link:
        // Only a link gets past the switch, since it may have no signer.
        break;
    }
    return from.signer() ? *from.signer() : tx("Bez podpisu");
}

QString ArrivalText::sender(const ParcelFrom& from)
{
    if (!from.isLink())
        return name(from);
    if (from.signer())
        return tx("%@ przez link", *from.signer());
    return tx("Ktoś przez link");
}

QString ArrivalText::count(std::span<const ItemKind> kinds)
{
    const qint64 n = qint64(kinds.size());
    // An empty list must count as mixed: it then returns below before `front()` is read, which is
    // invalid on an empty span.
    bool alike = !kinds.empty();
    for (const ItemKind kind : kinds)
        alike = alike && classOf(kind) == classOf(kinds.front());
    // A photo and a video end here, as 2 under the general word.
    if (!alike)
        return tx("%lld rzeczy", n);
    switch (classOf(kinds.front())) {
    case Class::photo:
        return tx("%lld zdjęć", n);
    case Class::video:
        return tx("%lld filmów", n);
    case Class::text:
        return tx("%lld tekstów", n);
    case Class::file:
        break;
    }
    return tx("%lld plików", n);
}

QString ArrivalText::sent(const ParcelFrom& from, std::span<const ItemKind> kinds)
{
    // For a link the colon form keeps the note that it came by link, because it uses `sender` and
    // not `name`.
    if (from.which() != ParcelFrom::Case::device)
        return sender(from) + QStringLiteral(": ") + count(kinds);
    return tx("%@ wysłał %@", kindWord(from.kind()), count(kinds));
}

QString ArrivalText::sending(const ParcelFrom& from, std::span<const ItemKind> kinds)
{
    if (from.which() != ParcelFrom::Case::device)
        return sender(from) + QStringLiteral(": ") + count(kinds);
    return tx("%@ wysyła %@", kindWord(from.kind()), count(kinds));
}

} // namespace plivok
