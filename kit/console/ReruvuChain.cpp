#include "kit/console/Reruvu.h"

#include "base/Await.h"
#include "base/Strings.h"
#include "kit/console/ReruvuLog.h"
#include "kit/console/ReruvuSigning.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace plivok {

namespace {

constexpr QStringView headItem = u"reruvu.glowa";

} // namespace

/// The last entry this computer verified, kept between checks.
struct Reruvu::Glowa {
    std::int64_t n = 0;
    QString skrot;

    static auto json() { return Json::fields(Json::field("n", &Glowa::n), Json::field("skrot", &Glowa::skrot)); }
};

namespace {

// The signature of one entry, on its own: it depends on no other entry.
bool signatureHolds(const QByteArray& serverKey, const RwDziennik::Wpis& entry)
{
    const auto signature = decodeServerSignature(entry.podpisSerwera.toLatin1());
    return signature && serverSignatureValid(serverKey, *signature, reruvuEntryStatement(entry.skrot));
}

// Entries a helper takes at a time: enough that taking them costs nothing against their checks.
constexpr std::size_t signatureBatch = 32;

} // namespace

ChainPageCheck verifyChainPage(const QByteArray& serverKey, QString previous, std::span<const RwDziennik::Wpis> entries)
{
    // The hashes follow one another and are walked here, in order; the signatures do not, and helpers
    // check them meanwhile, each taking the next batch. The first entry that fails either way is the one
    // a walk in order would have stopped at, and nothing past it needs checking.
    const std::size_t count = entries.size();
    std::atomic<std::size_t> firstBadSignature = count;
    std::atomic<std::size_t> nextBatch = 0;
    const auto checkSignatures = [&] {
        for (;;) {
            const std::size_t from = nextBatch.fetch_add(signatureBatch);
            if (from >= count || from >= firstBadSignature.load())
                return;
            for (std::size_t i = from; i < std::min(count, from + signatureBatch); ++i) {
                if (!signatureHolds(serverKey, entries[i])) {
                    std::size_t seen = firstBadSignature.load();
                    while (i < seen && !firstBadSignature.compare_exchange_weak(seen, i)) {
                    }
                    return;
                }
            }
        }
    };
    // Every core but two: this thread walks the hashes, and the window's thread must still draw its frames.
    const std::size_t helpers = std::min<std::size_t>(std::max(1, QThread::idealThreadCount() - 2),
                                                      (count + signatureBatch - 1) / signatureBatch);
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        pool.emplace_back([&] {
            const detail::ThreadStateRelease release;
            checkSignatures();
        });

    std::size_t broken = count;
    QString hash = previous;
    for (std::size_t i = 0; i < count && i < firstBadSignature.load(); ++i) {
        if (entries[i].poprzedni != hash || reruvuLogHash(hash, entries[i].tresc) != entries[i].skrot) {
            broken = i;
            break;
        }
        hash = entries[i].skrot;
    }
    pool.clear(); // joins the helpers
    broken = std::min(broken, firstBadSignature.load());

    ChainPageCheck check{.previous = std::move(previous)};
    if (broken < count)
        check.broken = entries[broken].n;
    if (broken > 0) {
        check.previous = entries[broken - 1].skrot;
        check.last = entries[broken - 1].n;
    }
    return check;
}

Task<void> Reruvu::checkChain()
{
    const auto client = klient_;
    if (!client || !serwer_ || right(Ekran::dziennik) != QStringLiteral("tak"))
        co_return;
    const auto key = serwer_->klucz;

    std::optional<QByteArray> bytes;
    bool unreadable = false;
    try {
        bytes = co_await loadSecret(headItem.toString());
    } catch (const std::exception&) {
        // A store that cannot answer is no empty store: a history rewritten before the stored head would pass.
        unreadable = true;
    }
    if (client != klient_)
        co_return;
    if (unreadable) {
        setKomunikat(tx("Nie mogę sprawdzić łańcucha, bo pęk kluczy jest zablokowany albo nie odpowiada."));
        co_return;
    }
    std::optional<Glowa> stored;
    if (bytes) {
        try {
            stored = Json::decode<Glowa>(*bytes);
        } catch (const JsonError&) {
            // Unreadable: checked again from the first entry, and written anew.
        }
    }

    QString previous = stored ? stored->skrot : QString(64, u'0');
    std::int64_t od = stored ? stored->n : 1;
    std::optional<std::int64_t> lastN;
    // The server's head as the newest page that told it.
    std::optional<std::int64_t> head;
    bool first = true;
    for (;;) {
        RwDziennik page;
        try {
            page = co_await sessionGet<RwDziennik>(client, QStringLiteral("/v1/dziennik/lancuch"),
                                                   {{QStringLiteral("od"), QString::number(od)}});
        } catch (...) {
            handle(std::current_exception());
            co_return;
        }
        if (page.glowa)
            head = page.glowa->n;
        const bool received = !page.wpisy.empty();
        std::span<const RwDziennik::Wpis> entries = page.wpisy;
        if (std::exchange(first, false) && stored) {
            if (entries.empty() || entries.front().skrot != stored->skrot) {
                setLancuch(Lancuch::zly(tx("Wpis nr %lld nie jest już tym, który ten Mac widział.", stored->n)));
                co_return;
            }
            entries = entries.subspan(1); // verified by the last check
        }
        auto check = co_await offThread([key, previous, list = std::vector(entries.begin(), entries.end())] {
            return verifyChainPage(key, previous, list);
        });
        if (client != klient_)
            co_return;
        if (check.broken) {
            setLancuch(Lancuch::zly(tx("Wpis nr %lld nie pasuje do łańcucha.", *check.broken)));
            co_return;
        }
        previous = check.previous;
        if (check.last)
            lastN = check.last;
        const std::int64_t known = lastN.value_or(stored ? stored->n : 0);
        if (head && known >= *head)
            break;
        // Only a page that names the head asks for the next one, and an empty page ends the paging. A log
        // that never names a head (it need not) ends where its entries end: what was verified up to there
        // is the whole chain. Short of a head that the server did name, nothing says the rest holds.
        if (!received || !page.glowa) {
            if (!head)
                break;
            setLancuch(Lancuch::zly(tx("Łańcuch się urywa: sprawdzanie stanęło na wpisie nr %lld.", known)));
            co_return;
        }
        od = known + 1;
    }
    if (head && stored && *head < stored->n) {
        setLancuch(Lancuch::zly(tx("Dziennik jest krótszy niż ten, który ten Mac widział.")));
        co_return;
    }
    if (lastN)
        writeSecret(headItem.toString(), Json::encode(Glowa{*lastN, previous}));
    setLancuch(Lancuch::caly(lastN.value_or(stored ? stored->n : 0), env_.clock.now()));
}

} // namespace plivok
