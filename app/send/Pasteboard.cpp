/*
 * Looks types and data up across the items of a pasteboard, asking each item in turn and storing
 * nothing.
 */
#include "app/send/Pasteboard.h"

#include <QMimeData>

namespace plivok {

QStringList Pasteboard::types() const
{
    QStringList all;
    for (const QMimeData* item : items)
        for (const QString& type : item->formats())
            if (!all.contains(type))
                all << type;
    return all;
}

std::optional<QString> Pasteboard::availableType(const QMimeData& item, std::span<const QString> wanted)
{
    for (const QString& type : wanted)
        if (item.hasFormat(type))
            return type;
    return std::nullopt;
}

// The order of `wanted` outranks the order of the items: for PNG then JPEG, a PNG in the second
// item beats a JPEG in the first.
std::optional<QString> Pasteboard::availableType(std::span<const QString> wanted) const
{
    for (const QString& type : wanted)
        for (const QMimeData* item : items)
            if (item->hasFormat(type))
                return type;
    return std::nullopt;
}

// The first item offering the type decides, even if its data is empty.
QByteArray Pasteboard::data(const QString& type) const
{
    for (const QMimeData* item : items)
        if (item->hasFormat(type))
            return item->data(type);
    return {};
}

} // namespace plivok
