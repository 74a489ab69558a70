/*
 * Fetches what the console's screens show and keeps the answers in the model, announcing changes
 * by signal. Choosing a screen or a period spawns refresh(), which loads the chosen screen, then
 * the pulse while none is held, then the commands waiting for a second key. A loader can be
 * overtaken while it awaits, so those that depend on a choice note it, or a counter, before the
 * request and compare it before storing. Errors go to handle(), except those that lookUpAccount()
 * words itself and those that loadPendingCommands() swallows.
 */
#include "kit/console/Reruvu.h"

#include "base/Log.h"
#include "base/Strings.h"

#include <QScopeGuard>

#include <algorithm>

namespace plivok {

namespace {

const QString okresKey = QStringLiteral("okres");

constexpr Log consoleLog{"reruvu"};

} // namespace

QString Reruvu::period(Ekran ekran) const
{
    // A period the operator has set for this screen wins over the defaults below.
    if (const auto chosen = okresy_.find(ekran); chosen != okresy_.end())
        return chosen->second;
    switch (ekran) {
    case Ekran::teraz:
        return QStringLiteral("1h");
    case Ekran::ruch:
        return QStringLiteral("30d");
    case Ekran::maszyna:
        return QStringLiteral("24h");
    // Screens that take no period give an empty text, as periodOf() does for a name it does not
    // know.
    default:
        return {};
    }
}

QString Reruvu::periodOf(const QString& rawName) const
{
    const auto ekran = ReruvuEkrany::fromRawName(rawName);
    return ekran ? period(*ekran) : QString();
}

std::optional<QString> Reruvu::right(Ekran ekran) const
{
    if (const auto found = prawa_.find(ReruvuEkrany::rawName(ekran)); found != prawa_.end())
        return found->second;
    return std::nullopt;
}

// A screen without an entry in prawa_ is ignored silently. Selecting the current screen again
// emits nothing but still refreshes, so it serves as a reload.
void Reruvu::select(Ekran ekran)
{
    if (!right(ekran))
        return;
    if (ekran != ekran_) {
        ekran_ = ekran;
        emit ekranChanged();
    }
    spawn(refresh(false));
}

void Reruvu::selectScreen(const QString& rawName)
{
    if (const auto ekran = ReruvuEkrany::fromRawName(rawName))
        select(*ekran);
}

void Reruvu::setPeriod(const QString& okres)
{
    // Kept for the current screen alone. From here on, an answer still under way for the old
    // period no longer matches and is dropped by refreshScreen().
    okresy_[ekran_] = okres;
    emit okresyChanged();
    spawn(refresh(false));
}

Task<void> Reruvu::refresh(bool quietly)
{
    if (!klient_ || stan_.kind != Stan::Kind::otwarty)
        co_return;
    if (!quietly)
        setTrwa(true);
    // A view that started the refresh may go before it ends; the model is not left busy then.
    const auto busy = qScopeGuard([this] { setTrwa(false); });
    bool failed = false;
    try {
        co_await refreshScreen();
    } catch (...) {
        handle(std::current_exception());
        // handle() may have closed the session or set a text; the flag keeps the steps below from
        // wiping that message or asking for more.
        failed = true;
    }
    if (!failed) {
        if (!puls_)
            co_await pulse();
        co_await loadPendingCommands();
        setKomunikat(std::nullopt);
    }
}

// Each answer is kept only while it still answers what the operator has chosen: an answer for a period,
// list or filter that has been changed meanwhile would show data of a choice no longer made.
Task<void> Reruvu::refreshScreen()
{
    // Local copies, because the operator may change screen or the session may end during an await;
    // the request and the check after it must speak of the same screen.
    const auto client = klient_;
    const auto ekran = ekran_;
    // The statistics screens: the record of the period asked for.
    const auto periodic = [this, &client, ekran](const char* path, auto& field, void (Reruvu::*changed)(),
                                                 auto type) -> Task<void> {
        const auto okres = period(ekran);
        auto answer =
            co_await sessionGet<typename decltype(type)::type>(client, QString::fromLatin1(path), {{okresKey, okres}});
        // Compares the period of the screen the request began with, not of the one now shown:
        // moving to another screen does not discard the answer, while changing "1h" to "24h" does.
        // The change has spawned its own refresh.
        if (period(ekran) != okres)
            co_return;
        field = std::move(answer);
        emit(this->*changed)();
    };
    switch (ekran) {
    case Ekran::teraz:
        co_await periodic("/v1/teraz", teraz_, &Reruvu::terazChanged, std::type_identity<std::optional<RwTeraz>>{});
        break;
    case Ekran::ruch:
        co_await periodic("/v1/ruch", ruch_, &Reruvu::ruchChanged, std::type_identity<std::optional<RwRuch>>{});
        break;
    case Ekran::maszyna:
        co_await periodic("/v1/maszyna", maszyna_, &Reruvu::maszynaChanged,
                          std::type_identity<std::optional<RwMaszyna>>{});
        break;
    // Nothing to fetch: an account is read only through lookUpAccount(), which needs a query and a
    // reason.
    case Ekran::konta:
        break;
    case Ekran::nazwy:
        co_await loadNames(nazwy_ ? nazwy_->lista : QStringLiteral("podobne"));
        break;
    case Ekran::zgloszenia: {
        // The operator's last choice comes first, then the state of the list already held, then
        // "otwarte". It is written back before the await, so that a later loadReports() with
        // another state makes this answer stale.
        const auto stan = stanZgloszen_.value_or(zgloszenia_ ? zgloszenia_->stan : QStringLiteral("otwarte"));
        stanZgloszen_ = stan;
        auto answer = co_await sessionGet<std::optional<RwZgloszenia>>(client, QStringLiteral("/v1/zgloszenia"),
                                                                       {{QStringLiteral("stan"), stan}});
        if (stanZgloszen_ == stan) {
            zgloszenia_ = std::move(answer);
            emit zgloszeniaChanged();
        }
        break;
    }
    case Ekran::naduzycia:
        naduzycia_ = co_await sessionGet<std::optional<RwNaduzycia>>(client, QStringLiteral("/v1/naduzycia"), {});
        emit naduzyciaChanged();
        break;
    case Ekran::dziennik:
        co_await loadLog();
        break;
    case Ekran::zespol:
        zespol_ = co_await sessionGet<std::optional<RwZespol>>(client, QStringLiteral("/v1/zespol"), {});
        emit zespolChanged();
        break;
    }
}

Task<void> Reruvu::lookUpAccount(QString query, QString reason)
{
    const auto client = klient_;
    if (!client)
        co_return;
    // Only the last look-up answers: the operator acts on the account the field names.
    const auto read = ++odczytKonta_;
    try {
        auto answer = co_await sessionGet<std::optional<RwKonto>>(
            client, QStringLiteral("/v1/konto"), {{QStringLiteral("q"), query}, {QStringLiteral("powod"), reason}});
        // An overtaken look-up leaves no trace, neither an account nor an error. With two under
        // way numbered 4 and 5, only 5 still equals the counter.
        if (read != odczytKonta_)
            co_return;
        konto_ = std::move(answer);
        emit kontoChanged();
        setKomunikat(std::nullopt);
    } catch (const ReruvuBlad& error) {
        if (read != odczytKonta_)
            co_return;
        // A refused reason leaves the account on show, since nothing was learnt about it. An
        // unknown account clears it, so that the previous one does not stand under a query it does
        // not match.
        if (error.which() == ReruvuBlad::Case::powod) {
            setKomunikat(tx("Powód musi mieć co najmniej 3 znaki."));
        } else if (error.which() == ReruvuBlad::Case::brak) {
            konto_.reset();
            emit kontoChanged();
            setKomunikat(tx("Nie ma takiego konta."));
        } else {
            handle(std::current_exception());
        }
    } catch (...) {
        if (read == odczytKonta_)
            handle(std::current_exception());
    }
}

Task<void> Reruvu::lookUpName(QString name)
{
    const auto client = klient_;
    if (!client)
        co_return;
    // The new number makes any card still on its way stale, and the open card goes at once, so no
    // old card shows while this one is fetched.
    bumpOdczytNazwy();
    const auto read = odczytNazwy_;
    setNazwa(std::nullopt);
    try {
        auto card = co_await sessionGet<RwNazwa>(client, QStringLiteral("/v1/nazwa"), {{QStringLiteral("h"), name}});
        // Checked after the await, against the rows held by then: a card whose name is no longer
        // in the list, or that arrives when no list is held, is not opened.
        const bool listed =
            nazwy_ && std::ranges::any_of(nazwy_->nazwy, [&](const auto& row) { return row.nazwa == name; });
        if (odczytNazwy_ == read && listed)
            setNazwa(std::move(card));
    } catch (...) {
        if (odczytNazwy_ == read)
            handle(std::current_exception());
    }
}

Task<void> Reruvu::loadNames(QString lista)
{
    const auto client = klient_;
    if (!client)
        co_return;
    ++odczytListy_;
    emit odczytListyChanged();
    const auto read = odczytListy_;
    // Errors are not caught here but pass to the caller; on a refresh that is refresh(), which
    // hands them to handle().
    auto answer = co_await sessionGet<RwNazwy>(client, QStringLiteral("/v1/nazwy"), {{QStringLiteral("lista"), lista}});
    if (odczytListy_ != read)
        co_return;
    const auto open = nazwa_ ? std::optional(nazwa_->nazwa) : std::nullopt;
    // No card open, one perhaps on its way, stays as an open one among the rows would.
    const bool stays =
        nazwy_ && nazwy_->lista == lista
        && (!open || std::ranges::any_of(answer.nazwy, [&](const auto& row) { return row.nazwa == open; }));
    if (!stays) {
        // Raising the number also drops a card that lookUpName() is still waiting for. It happens
        // when another list was loaded, or when the open card's name is missing from the new rows;
        // a reload that keeps the card leaves the number alone.
        bumpOdczytNazwy();
        setNazwa(std::nullopt);
    }
    nazwy_ = std::move(answer);
    emit nazwyChanged();
}

Task<void> Reruvu::loadReports(QString stan)
{
    const auto client = klient_;
    if (!client)
        co_return;
    // Set before the request, so that of two overlapping loads only the one for the state chosen
    // last is stored, whichever answer arrives first.
    stanZgloszen_ = stan;
    try {
        auto answer = co_await sessionGet<std::optional<RwZgloszenia>>(client, QStringLiteral("/v1/zgloszenia"),
                                                                       {{QStringLiteral("stan"), stan}});
        if (stanZgloszen_ == stan) {
            zgloszenia_ = std::move(answer);
            emit zgloszeniaChanged();
        }
    } catch (...) {
        handle(std::current_exception());
    }
}

Task<void> Reruvu::loadLog()
{
    const auto client = klient_;
    if (!client)
        co_return;
    const auto filtr = dziennikFiltr_;
    ReruvuQuery query{{QStringLiteral("ile"), QStringLiteral("200")}};
    // Without a filter the parameter is left out altogether, not sent empty.
    if (filtr)
        query.emplace_back(QStringLiteral("rodzaj"), *filtr);
    const auto answer = co_await sessionGet<RwDziennik>(client, QStringLiteral("/v1/dziennik"), std::move(query));
    if (dziennikFiltr_ != filtr)
        co_return;
    // Entries whose content does not read are skipped, and the rest keep their order.
    std::vector<RwTrescWpisu> entries;
    for (const auto& wpis : answer.wpisy)
        if (auto tresc = RwTrescWpisu::read(wpis.tresc))
            entries.push_back(std::move(*tresc));
    // The server's count is preferred; without one, the entries that could be read are counted. If
    // 200 arrive and 2 do not read, that gives 198.
    const auto ile = answer.ile.value_or(std::int64_t(entries.size()));
    // Signals go out only on a real change, so a refresh that brings the same entries does not
    // disturb the view.
    if (dziennik_ != entries) {
        dziennik_ = std::move(entries);
        emit dziennikChanged();
    }
    if (dziennikIle_ != ile) {
        dziennikIle_ = ile;
        emit dziennikIleChanged();
    }
}

Task<void> Reruvu::loadPendingCommands()
{
    const auto client = klient_;
    if (!client || stan_.kind != Stan::Kind::otwarty)
        co_return;
    try {
        if (auto answer =
                co_await sessionGet<std::optional<RwPolecenia>>(client, QStringLiteral("/v1/polecenia"), {})) {
            // A command that does not read is left out alone, and said once, not at every refresh.
            for (const auto& left : answer->pominiete)
                if (std::ranges::find(pominiete_, left) == pominiete_.end())
                    consoleLog.warning("Pominięto nieczytelne polecenie czekające na drugi klucz: %1", left);
            // Replaced only after the comparison above, which needs the earlier list. A command
            // that leaves the list and later returns unreadable is logged again.
            pominiete_ = std::move(answer->pominiete);
            setPolecenia(std::move(answer->polecenia));
        }
    } catch (...) {
        // The list comes again with the next refresh.
    }
}

Task<void> Reruvu::refreshLive()
{
    const auto client = klient_;
    if (!client || stan_.kind != Stan::Kind::otwarty)
        co_return;
    try {
        // Asks for the period of this one screen whichever screen is selected. If the request
        // fails, the pulse below is not asked for either.
        const auto okres = period(Ekran::teraz);
        auto teraz =
            co_await sessionGet<std::optional<RwTeraz>>(client, QStringLiteral("/v1/teraz"), {{okresKey, okres}});
        if (period(Ekran::teraz) == okres) {
            teraz_ = std::move(teraz);
            emit terazChanged();
        }
        puls_ = co_await sessionGet<std::optional<RwPuls>>(client, QStringLiteral("/v1/puls"), {});
        emit pulsChanged();
    } catch (...) {
        handle(std::current_exception());
    }
}

// Rethrows the error to sort it by type. Cases that return are finished: dropped, or given to
// close() with their reason. Whatever falls out of the try gets a general text at the end,
// including exceptions of unknown type.
void Reruvu::handle(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ReruvuBlad& blad) {
        switch (blad.which()) {
        // An interrupted request is no failure to report, so it leaves the current message as it
        // is.
        case ReruvuBlad::Case::przerwane:
            return;
        case ReruvuBlad::Case::nieMa:
        case ReruvuBlad::Case::podpisSerwera:
            close(tx("Serwer nie odpowiedział podpisem, którego ten Mac się spodziewa."));
            return;
        case ReruvuBlad::Case::zamkniete:
            close(tx("Sesja na serwerze się skończyła."));
            return;
        case ReruvuBlad::Case::drzwi:
            close(tx("Drzwi są zamknięte: wchodzą tylko klucze właściciela."));
            return;
        default:
            break;
        }
    } catch (const KluczBlad& blad) {
        if (blad.which() == KluczBlad::Case::wycofany)
            return; // asked for a session that has ended, which said why already
    } catch (...) {
    }
    setKomunikat(reruvuErrorText(error, false));
}

} // namespace plivok
