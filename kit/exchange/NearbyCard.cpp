/*
 * Turns a device card into a TXT record and back, and reduces a list of cards to one per device
 * key. What record cuts into numbered pieces, card joins in the same order before it parses the
 * link. The calls share no state.
 */
#include "kit/exchange/NearbyCard.h"

#include <map>
#include <set>

namespace plivok {

TxtRecord NearbyCard::record(const DeviceCard& card)
{
    const QByteArray link = card.shareURL().toUtf8();
    TxtRecord record{{QStringLiteral("v"), QByteArrayLiteral("1")}};
    // A link of 450 bytes gives c0 and c1 of 200 bytes and c2 of 50.
    for (qsizetype at = 0, piece = 0; at < link.size(); at += pieceBytes, ++piece)
        record[QStringLiteral("c%1").arg(piece)] = link.mid(at, pieceBytes);
    return record;
}

std::optional<DeviceCard> NearbyCard::card(const TxtRecord& record)
{
    const auto version = record.find(QStringLiteral("v"));
    if (version == record.end() || version->second != "1")
        return std::nullopt;
    QByteArray link;
    for (int piece = 0; piece < maxPieces; ++piece) {
        const auto found = record.find(QStringLiteral("c%1").arg(piece));
        if (found == record.end())
            break;
        link += found->second;
    }
    // The length of a single piece is not checked, so the joined size is bounded here, before any
    // decoding or parsing.
    if (link.size() > DeviceCard::maxPasted)
        return std::nullopt;
    const QString text = QString::fromUtf8(link);
    // Invalid bytes decode to replacement characters, which encode to other bytes than those that
    // came in.
    if (text.toUtf8() != link)
        return std::nullopt; // not UTF-8
    std::optional<DeviceCard> card = DeviceCard::fromPasted(text);
    if (!card || !card->canReceive())
        return std::nullopt;
    return card;
}

std::vector<DeviceCard> NearbyCard::unique(const std::vector<DeviceCard>& cards)
{
    std::vector<Key32> order;
    std::map<Key32, DeviceCard> last;
    std::set<Key32> conflicting;
    for (const DeviceCard& card : cards) {
        const auto kept = last.find(card.pub);
        if (kept == last.end()) {
            order.push_back(card.pub);
            last.emplace(card.pub, card);
            continue;
        }
        // A conflict sticks: mailboxes A, B, A for one key mark it at the second card, and the
        // third does not clear it.
        if (kept->second.server != card.server || kept->second.box != card.box)
            conflicting.insert(card.pub);
        kept->second = card;
    }
    std::vector<DeviceCard> result;
    for (const Key32& key : order)
        if (!conflicting.contains(key))
            result.push_back(last.at(key));
    return result;
}

} // namespace plivok
