/*
 * Works through a stored list of posts that are to leave the relay. withdraw() is record()
 * followed by send(), removePoster() does both for one post with the caller's keys, and retry()
 * takes up what earlier calls left behind. They all ask through ask(), whose result decides
 * whether forget() deletes the record.
 */
#include "kit/exchange/PosterWithdrawals.h"

#include "base/Await.h"
#include "kit/parcels/SendFailure.h"
#include "kit/relay/RelayAPIError.h"

#include <algorithm>

namespace plivok {

namespace {

constexpr auto noKeys = "ludzie: bez kluczy skrzynki, klucz osoby nie ma skąd zniknąć";

} // namespace

PosterWithdrawals::PosterWithdrawals(PeopleExchangeHost& host, SecretStore& secrets, QThreadPool& keychain,
                                     Posters posters)
    : host_(host), secrets_(secrets), keychain_(keychain), posters_(std::move(posters))
{
}

Task<void> PosterWithdrawals::withdraw(std::vector<QString> posts)
{
    co_await send(co_await record(std::move(posts)));
}

Task<std::vector<PendingPoster>> PosterWithdrawals::record(std::vector<QString> posts)
{
    const std::optional<BoxKeys> keys = host_.keys();
    std::vector<PendingPoster> records;
    if (!keys) {
        for (std::size_t i = 0; i < posts.size(); ++i)
            log_.notice(noKeys);
        // An empty result leaves send() with nothing to do.
        co_return records;
    }
    records.reserve(posts.size());
    for (const QString& post : posts)
        records.push_back({post, keys->box, host_.server()});
    // All of them before the first request: a quit midway must not leave the rest usable for good.
    co_await remember(records);
    // The records come back even when remember() could not store them, as it only logs its error.
    // The relay is still asked, but a failure then has no entry to be retried from.
    co_return records;
}

Task<void> PosterWithdrawals::send(std::vector<PendingPoster> records)
{
    for (PendingPoster& record : records) {
        // Each request is a wait during which the account can change, so keys and server are read
        // for every record.
        const std::optional<BoxKeys> now = host_.keys();
        const std::optional<UrlText> server = host_.server();
        if (!now) {
            log_.notice(noKeys);
            continue;
        }
        // The stored record stays, and retry() can take it up once a server is known.
        if (!server)
            continue;
        if (co_await ask(record, *now, *server,
                         "ludzie: klucz osoby nie zniknął z serwera (%1), spróbuję przy następnym połączeniu"))
            co_await forget(record);
    }
}

Task<void> PosterWithdrawals::removePoster(QString post, std::optional<BoxKeys> keys, std::optional<UrlText> server)
{
    // A record needs the box name from the keys, so without them there is nothing to write down.
    if (!keys) {
        log_.notice(noKeys);
        co_return;
    }
    PendingPoster record{post, keys->box, server};
    // Written before the server is checked, so a post without a known server is still kept for
    // retry().
    co_await remember({record});
    if (!server)
        co_return;
    if (co_await ask(record, *keys, *server,
                     "ludzie: klucz osoby nie zniknął z serwera (%1), spróbuję przy następnym połączeniu"))
        co_await forget(record);
}

Task<std::optional<std::set<QString>>> PosterWithdrawals::retry(BoxKeys keys, UrlText server)
{
    std::vector<PendingPoster> list;
    try {
        list = co_await load();
    } catch (...) {
        log_.error("ludzie: lista kluczy do usunięcia niedostępna (%1)", describe(std::current_exception()));
        // Nothing is distinct from an empty set, which says that no withdrawal is outstanding;
        // refreshPass() stops only on the former.
        co_return std::nullopt;
    }
    // Collected once before the requests, for this mailbox only.
    std::set<QString> listed;
    for (const Person& person : host_.people().list)
        for (QString& post : person.allPosts(QStringView(keys.box)))
            listed.insert(std::move(post));
    std::set<QString> still;
    for (const PendingPoster& record : list) {
        if (record.box != keys.box || listed.contains(record.post)) {
            co_await forget(record);
            continue;
        }
        // The recorded server comes first, so a record made under an earlier server is asked for
        // there; the current one serves only records written without any.
        if (co_await ask(record, keys, record.server.value_or(server),
                         "ludzie: klucz osoby dalej nie zniknął z serwera (%1)"))
            co_await forget(record);
        else
            still.insert(record.post);
    }
    co_return still;
}

Task<std::vector<PendingPoster>> PosterWithdrawals::load()
{
    co_return co_await offThread([store = &secrets_] { return PendingPosters::load(*store); }, &keychain_);
}

Task<void> PosterWithdrawals::remember(std::vector<PendingPoster> records)
{
    try {
        // Load, change and save form one job. Split over two jobs, another change could run in
        // between and be overwritten by the older list.
        co_await offThread(
            [store = &secrets_, records] {
                std::vector<PendingPoster> list = PendingPosters::load(*store);
                const auto before = list.size();
                // The list grows as it is checked, so duplicates within the new records are caught
                // too. Two stored entries and three new records, one of them already stored, give
                // four; if nothing is new, the size stays the same and no write happens.
                for (const PendingPoster& record : records)
                    if (std::ranges::none_of(list, [&](const auto& kept) { return kept.sameWithdrawal(record); }))
                        list.push_back(record);
                if (list.size() != before)
                    PendingPosters::save(*store, std::move(list));
            },
            &keychain_);
    } catch (...) {
        log_.error("ludzie: zapis klucza do usunięcia nie wyszedł (%1)", describe(std::current_exception()));
    }
}

Task<void> PosterWithdrawals::forget(PendingPoster record)
{
    try {
        co_await offThread(
            [store = &secrets_, record] {
                std::vector<PendingPoster> list = PendingPosters::load(*store);
                // The count of erased entries is tested so that a record not in the list causes no
                // write. If the save fails, the entry stays and the relay is asked once more on a
                // later retry.
                if (std::erase_if(list, [&](const auto& kept) { return kept.sameWithdrawal(record); }) > 0)
                    PendingPosters::save(*store, std::move(list));
            },
            &keychain_);
    } catch (...) {
        log_.error("ludzie: zapis listy kluczy do usunięcia nie wyszedł (%1)", describe(std::current_exception()));
    }
}

Task<bool> PosterWithdrawals::ask(PendingPoster record, BoxKeys keys, UrlText server, const char* failure)
{
    try {
        // The registry is fetched inside the try, so an error from posters_ also ends as a failed
        // request instead of leaving the coroutine.
        co_await posters_(server)->removePoster(record.post, keys.box, keys.readKey);
        co_return true;
    } catch (const RelayAPIError& error) {
        // A post the relay does not know counts as withdrawn. Otherwise a record whose post went
        // away earlier, but whose deletion was not saved, would be retried without end.
        if (error.which() == RelayAPIError::Case::notFound)
            co_return true;
        log_.error(failure, SendFailure::logReason(std::current_exception()));
    } catch (...) {
        log_.error(failure, SendFailure::logReason(std::current_exception()));
    }
    // Every other error keeps the record in the list.
    co_return false;
}

} // namespace plivok
