/*
 * Serves the inbox to a list view and fills in video lengths as they become known. `show` brings
 * the rows to the new list, drops the lengths of arrivals that left, then starts a measurement for
 * videos not yet asked about. Each measurement is a coroutine in `scope_` that writes its text to
 * `lengths_` and announces the badge alone, which `data` then reads from there.
 */
#include "app/menu/SentItems.h"

#include "app/menu/MenuRules.h"
#include "base/RawValue.h"

#include <algorithm>

namespace plivok {

SentItems::SentItems(std::function<Task<std::optional<double>>(std::filesystem::path)> lengthOf, QObject* parent)
    : KeyedListModel(parent), lengthOf_(std::move(lengthOf))
{
}

void SentItems::show(std::vector<Arrival> arrivals)
{
    // Comes first: both steps below read `items_` as the new list.
    bringTo(items_, std::move(arrivals), &Arrival::id);
    // A length is kept only while its arrival is shown; one that comes back is measured anew.
    std::erase_if(lengths_, [&](const auto& known) {
        return std::ranges::find(items_, known.first, &Arrival::id) == items_.end();
    });
    for (const auto& arrival : items_)
        measure(arrival);
}

void SentItems::measure(const Arrival& arrival)
{
    // An entry in `lengths_` counts as asked, whether its measurement is running, done or without
    // result.
    if (arrival.kind != ItemKind::video || !arrival.url || !lengthOf_ || lengths_.contains(arrival.id))
        return;
    // Entered before the spawn, so a second `show` during the measurement does not start another.
    lengths_[arrival.id] = std::nullopt;
    // Captures nothing: the lambda object is gone after this statement, while parameters live on
    // in the coroutine's frame.
    scope_.spawn([](SentItems& items, QUuid id, std::filesystem::path file) -> Task<void> {
        const auto seconds = co_await items.lengthOf_(std::move(file));
        // Looked up after the wait, as `show` may have erased the entry in between.
        const auto known = items.lengths_.find(id);
        if (known == items.lengths_.end() || !seconds)
            co_return; // gone from the list meanwhile, or no length to show
        known->second = MenuRules::durationText(*seconds);
        // The row is searched by id now, because arrivals may have moved it since the measurement
        // began.
        for (std::size_t row = 0; row < items.items_.size(); ++row)
            if (items.items_[row].id == id)
                emit items.dataChanged(items.index(int(row)), items.index(int(row)), {badgeRole});
    }(*this, arrival.id, *arrival.url));
}

const Arrival* SentItems::find(const QString& id) const
{
    // A text that is no UUID becomes the null id, which normally matches no arrival.
    const QUuid wanted{id};
    const auto found = std::ranges::find(items_, wanted, &Arrival::id);
    // Points into `items_`, so it holds only until the next `show`.
    return found == items_.end() ? nullptr : &*found;
}

int SentItems::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children of their own.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant SentItems::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& arrival = items_[std::size_t(index.row())];
    switch (role) {
    case idRole:
        return arrival.id.toString(QUuid::WithoutBraces);
    case nameRole:
        return arrival.name;
    case kindRole:
        return rawText(arrival.kind);
    case fileRole:
        return arrival.url ? QString::fromStdString(arrival.url->string()) : QString();
    case textRole:
        return arrival.text.value_or(QString());
    case tipRole:
        return arrival.kind == ItemKind::text ? arrival.text.value_or(QString()) : arrival.name;
    case badgeRole: {
        const auto length = lengths_.find(arrival.id);
        // A length still awaited and one that could not be read look the same here: none is
        // passed.
        return MenuRules::tileBadge(arrival.kind, arrival.name,
                                    length == lengths_.end() ? std::nullopt : length->second);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> SentItems::roleNames() const
{
    return {{idRole, "arrivalId"}, {nameRole, "name"}, {kindRole, "kind"},  {fileRole, "file"},
            {textRole, "text"},    {tipRole, "tip"},   {badgeRole, "badge"}};
}

} // namespace plivok
