#include "kit/console/Reruvu.h"

#include "base/Await.h"
#include "base/Strings.h"
#include "kit/console/ReruvuLog.h"
#include "kit/console/ReruvuSigning.h"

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

ChainPageCheck verifyChainPage(const QByteArray& serverKey, QString previous, std::span<const RwDziennik::Wpis> entries)
{
    ChainPageCheck check;
    check.previous = std::move(previous);
    for (const auto& entry : entries) {
        const auto signature = decodeServerSignature(entry.podpisSerwera.toLatin1());
        if (entry.poprzedni != check.previous || reruvuLogHash(check.previous, entry.tresc) != entry.skrot || !signature
            || !serverSignatureValid(serverKey, *signature, reruvuEntryStatement(entry.skrot))) {
            check.broken = entry.n;
            return check;
        }
        check.previous = entry.skrot;
        check.last = entry.n;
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
        if (!received) {
            // An empty page ends the paging. Short of a head that the server named, nothing says the rest
            // holds. A log that names no head (it need not) ends where its entries end: what was verified
            // up to there is the whole chain.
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
