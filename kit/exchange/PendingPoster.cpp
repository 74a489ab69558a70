/*
 * Loads and saves the withdrawals still owed as one JSON secret, with a missing or undecodable
 * item read as an empty list.
 */
#include "kit/exchange/PendingPoster.h"

namespace plivok {

std::vector<PendingPoster> PendingPosters::load(const SecretStore& store)
{
    const std::optional<QByteArray> bytes = store.load(QString::fromLatin1(storeKey));
    if (!bytes)
        return {};
    try {
        return Json::decode<std::vector<PendingPoster>>(*bytes);
    } catch (const JsonError&) {
        return {}; // a damaged list is replaced at the next write
    }
}

void PendingPosters::save(SecretStore& store, std::vector<PendingPoster> list)
{
    const QString key = QString::fromLatin1(storeKey);
    if (list.empty()) {
        store.remove(key);
        return;
    }
    // The newest records are taken to be at the end: of 300, the first 44 are dropped.
    if (list.size() > maxKept)
        list.erase(list.begin(), list.end() - std::ptrdiff_t(maxKept));
    store.write(Json::encode(list), key);
}

} // namespace plivok
