#include "kit/ownid/OwnCardShelf.h"

#include "base/Log.h"
#include "kit/identity/DeviceCardError.h"

#include <algorithm>
#include <map>
#include <set>

namespace plivok {

namespace {

constexpr Log log{"wizytowki"};

QString keyOf(const QString& id)
{
    return QLatin1String(OwnCardShelf::prefix) + id;
}

/// A failed read counts as nothing stored: the shelf is a cache of what the siblings say.
std::optional<QByteArray> readQuietly(const SharedStore& store, const QString& key)
{
    try {
        return store.read(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

void OwnCardShelf::save(const DeviceCard& card) const
{
    const auto key = keyOf(card.id);
    if (!card.canReceive()) {
        if (readQuietly(store_, key))
            store_.remove(key);
        return;
    }
    const auto bytes = card.canonicalJSON();
    if (bytes.isEmpty())
        throw DeviceCardError(DeviceCardError::Case::malformed);
    if (readQuietly(store_, key) == bytes)
        return;
    store_.write(bytes, key);
}

std::vector<DeviceCard> OwnCardShelf::cards(std::span<const Key32> devices, const std::optional<Key32>& excluding) const
{
    if (devices.empty())
        return {};
    std::vector<QString> keys;
    try {
        keys = store_.keys(QStringLiteral("urzadzenie."));
    } catch (const std::exception&) {
        log.info("the own device cards cannot be listed");
        return {};
    }
    std::vector<DeviceCard> found;
    for (const auto& key : keys) {
        const auto bytes = readQuietly(store_, key);
        if (!bytes || bytes->size() > maxEntry)
            continue;
        DeviceCard card;
        try {
            card = DeviceCard::fromJson(*bytes);
        } catch (const std::exception&) {
            continue;
        }
        if (key != keyOf(card.id) || card.pub == excluding || std::ranges::find(devices, card.pub) == devices.end()
            || !card.canReceive())
            continue;
        found.push_back(std::move(card));
    }
    // Keys are unique, so ids are too; they are ASCII, so this is byte order.
    std::ranges::sort(found, {}, &DeviceCard::id);
    return found;
}

std::vector<DeviceCard> OwnCardShelf::merged(std::span<const DeviceCard> current, std::span<const DeviceCard> incoming)
{
    std::map<Key32, const DeviceCard*> byKey;
    for (const auto& card : incoming)
        byKey.try_emplace(card.pub, &card);
    std::vector<DeviceCard> result;
    std::set<Key32> present;
    for (const auto& card : current) {
        present.insert(card.pub);
        const auto replacing = byKey.find(card.pub);
        result.push_back(replacing != byKey.end() ? *replacing->second : card);
    }
    for (const auto& card : incoming)
        if (!present.contains(card.pub))
            result.push_back(card);
    return result;
}

} // namespace plivok
