/*
 * Sorts a received parcel into a request, an answer or a refusal by its single ask file. The
 * checks run from cheap to costly: count, recorded size, then reading and decoding. otherItems()
 * gives what came along with a reply.
 */
#include "capsules/AskParcel.h"

#include "base/PrivateFile.h"
#include "capsules/AskWire.h"

#include <algorithm>

namespace plivok {

std::optional<AskParcel> AskParcel::read(std::span<const ReceivedParcel::Item> items)
{
    const auto asks = std::ranges::count(items, ItemKind::ask, &ReceivedParcel::Item::kind);
    if (asks != 1)
        return std::nullopt;
    const auto& item = *std::ranges::find(items, ItemKind::ask, &ReceivedParcel::Item::kind);
    // Checked before reading, so that an oversized file is not loaded; decode() measures the bytes
    // again.
    if (item.size > AskWire::maxBytes)
        return std::nullopt;
    const auto bytes = PrivateFile::read(item.url);
    if (!bytes)
        return std::nullopt;
    const auto message = AskWire::decode(*bytes);
    if (!message)
        return std::nullopt;
    if (const auto* reply = std::get_if<AskReply>(&*message)) {
        if (reply->declined)
            return AskParcel{Declined{reply->reply}};
        return AskParcel{Answer{reply->reply}};
    }
    // Replies have returned by now: they may travel with other items, a request may not.
    if (items.size() != 1)
        return std::nullopt;
    return AskParcel{std::get<AskNote>(*message)};
}

std::vector<ReceivedParcel::Item> AskParcel::otherItems(std::span<const ReceivedParcel::Item> items)
{
    std::vector<ReceivedParcel::Item> others;
    for (const auto& item : items)
        if (item.kind != ItemKind::ask)
            others.push_back(item);
    return others;
}

} // namespace plivok
