/*
 * Runs the console's session from login to close. open() logs in through a new client, publishes
 * it as klient_ and starts the timer; tick() then refreshes, fetches the pulse, or closes after
 * idle time. close() raises pokolenie_, which tells a login still running that it is unwanted, and
 * empties klient_, so that late answers no longer match. Signatures for a session pass through
 * prosby_, where close() can withdraw them.
 */
#include "kit/console/Reruvu.h"

#include "base/Await.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "kit/console/OperatorKey.h"
#include "kit/console/ReruvuBlad.h"
#include "kit/console/ReruvuChange.h"
#include "platform/Power.h"
#include "platform/ScreenLock.h"
#include "platform/UserSession.h"

#include <QPointer>

namespace plivok {

namespace {

constexpr Log log{"reruvu"};

using rw::change;

// The case of `error` when it is an E; nothing for any other error.
template <class E>
std::optional<typename E::Case> caseOf(const std::exception_ptr& error)
{
    // An exception_ptr does not show its type, so the error is thrown again and sorted by the
    // handlers. It must not be null. The empty result equals no case, so comparing it with one is
    // simply false.
    try {
        std::rethrow_exception(error);
    } catch (const E& known) {
        return known.which();
    } catch (...) {
        return std::nullopt;
    }
}

/// The operator key of a login, whose every signature the model can withdraw.
class SessionSigner final : public OperatorKey {
public:
    using Sign = std::function<Task<P256::Signature>(QByteArray message, QString reason)>;
    explicit SessionSigner(Sign sign) : sign_(std::move(sign)) {}
    Task<P256::Signature> sign(QByteArray message, QString reason) override
    {
        return sign_(std::move(message), std::move(reason));
    }

private:
    Sign sign_;
};

} // namespace

// The clock is read through env_, since `environment` has been moved from by then; env_ is
// declared before ostatniRuch_ and so is ready.
Reruvu::Reruvu(Environment environment, QObject* parent)
    : QObject(parent),
      env_(std::move(environment)),
      ostatniRuch_(env_.clock.now()),
      scope_([](const std::exception_ptr& error) {
          try {
              std::rethrow_exception(error);
          } catch (const std::exception& e) {
              log.warning("zadanie konsoli przerwane: %1", QString::fromUtf8(e.what()));
          }
      })
{
    watchSystem();
}

Reruvu::~Reruvu()
{
    // Done in the body, while the members that the tasks use still stand.
    scope_.cancel();
}

void Reruvu::spawn(Task<void> task)
{
    scope_.spawn(std::move(task));
}

// Setters that tell only of a real change.

void Reruvu::setStan(Stan stan)
{
    if (change(stan_, std::move(stan)))
        emit stanChanged();
}

void Reruvu::setKomunikat(std::optional<QString> text)
{
    if (change(komunikat_, std::move(text)))
        emit komunikatChanged();
}

void Reruvu::setTrwa(bool trwa)
{
    if (change(trwa_, trwa))
        emit trwaChanged();
}

void Reruvu::setLancuch(Lancuch lancuch)
{
    if (change(lancuch_, std::move(lancuch)))
        emit lancuchChanged();
}

void Reruvu::setPolecenia(std::vector<RwPolecenie> polecenia)
{
    if (change(polecenia_, std::move(polecenia)))
        emit poleceniaChanged();
}

void Reruvu::setNazwa(std::optional<RwNazwa> nazwa)
{
    if (change(nazwa_, std::move(nazwa)))
        emit nazwaChanged();
}

void Reruvu::bumpOdczytNazwy()
{
    ++odczytNazwy_;
    emit odczytNazwyChanged();
}

void Reruvu::setKarta(std::optional<KartaPolecenia> karta)
{
    // No comparison here, unlike the setters above: kartaChanged goes out on every call.
    karta_ = std::move(karta);
    emit kartaChanged();
}

void Reruvu::editKarta(const std::function<void(KartaPolecenia&)>& edit)
{
    if (!karta_)
        return;
    edit(*karta_);
    emit kartaChanged();
}

void Reruvu::setPropozycja(std::optional<ReruvuSerwer> propozycja)
{
    if (change(propozycja_, std::move(propozycja)))
        emit propozycjaChanged();
}

void Reruvu::setDziennikFiltr(std::optional<QString> filtr)
{
    if (change(dziennikFiltr_, std::move(filtr)))
        emit dziennikFiltrChanged();
}

void Reruvu::setDziennikFiltrText(const QString& filtr)
{
    // An empty text stands for no filter, and dziennikFiltrText() gives the empty text back for
    // it.
    setDziennikFiltr(filtr.isEmpty() ? std::nullopt : std::optional(filtr));
}

// The session.

void Reruvu::watchSystem()
{
    // Each watched part may be null and is then left out. Unlocking does nothing, so a session
    // closed by the lock stays closed until open() is called.
    if (env_.screen)
        obserwatorzy_.push_back(connect(env_.screen, &ScreenLock::changed, this, [this](bool locked) {
            if (locked)
                closeOnLeaving(tx("Zamknął się razem z ekranem."));
        }));
    if (env_.power)
        obserwatorzy_.push_back(connect(env_.power, &Power::goingToSleep, this,
                                        [this] { closeOnLeaving(tx("Zamknął się, kiedy Mac zasypiał.")); }));
    if (env_.session)
        obserwatorzy_.push_back(connect(env_.session, &UserSession::changed, this, [this](bool active) {
            if (!active)
                closeOnLeaving(tx("Zamknął się przy zmianie użytkownika."));
        }));
}

void Reruvu::closeOnLeaving(const QString& powod)
{
    if (stan_.kind == Stan::Kind::otwarty || stan_.kind == Stan::Kind::otwiera)
        close(powod);
    // A key's making needs no session, so no close ends it: its ask goes by itself.
    if (env_.klucz.withdraw)
        env_.klucz.withdraw();
}

void Reruvu::noteActivity()
{
    if (change(ostatniRuch_, env_.clock.now()))
        emit ostatniRuchChanged();
}

Task<void> Reruvu::open()
{
    if (!klucz_ || !serwer_ || stan_.kind == Stan::Kind::otwiera)
        co_return;
    setStan({Stan::Kind::otwiera, {}});
    // Should close() run during the login, the numbers differ: begun at 4, found at 5, the fresh
    // session is logged out instead of published.
    const auto generation = pokolenie_;
    auto client = std::make_shared<ReruvuKlient>(*serwer_, env_.http, env_.clock);
    const auto key = *klucz_;
    RwWejscie wejscie;
    // The error is carried out of the catch block because co_await is not allowed there, and
    // settleVoidedKey() has to be awaited.
    std::exception_ptr failed;
    try {
        wejscie = co_await client->login(sessionKey(key));
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        // A key that the chip no longer knows, or whose chip went away or refuses it, is no closed console:
        // the key's own face, with a new key offered in its place, comes at once rather than after a restart.
        if (const auto refused = caseOf<KluczBlad>(failed);
            (refused == KluczBlad::Case::uniewazniony || refused == KluczBlad::Case::brakSecureEnclave
             || refused == KluczBlad::Case::uszkodzony)
            && co_await settleVoidedKey())
            co_return;
        // A login closed meanwhile must not write over the state that close() or a later login may
        // have set.
        if (generation == pokolenie_) {
            auto closed = Stan::zamkniety(reruvuErrorText(failed, true));
            // The login's unsigned 404: the server has never been given this computer's key.
            closed.kluczNieznany = caseOf<ReruvuBlad>(failed) == ReruvuBlad::Case::nieMa;
            // A forgotten PIN or passphrase would leave the key locked for good: a new one is offered.
            const auto refused = caseOf<KluczBlad>(failed);
            closed.sekretOdrzucony = refused == KluczBlad::Case::zlySekret || refused == KluczBlad::Case::zablokowany;
            setStan(std::move(closed));
        }
        co_return;
    }
    if (generation != pokolenie_) {
        co_await client->logout(); // closed while the login ran: this session is not wanted
        co_return;
    }
    klient_ = client;
    emit klientChanged();
    if (change(ja_, std::optional(wejscie.ja)))
        emit jaChanged();
    if (change(prawa_, wejscie.prawa))
        emit prawaChanged();
    if (change(adresPlivu_, wejscie.serwer))
        emit adresPlivuChanged();
    setKomunikat(std::nullopt);
    setStan({Stan::Kind::otwarty, {}});
    // The screen kept from before may need a right that this operator lacks; it is changed before
    // the first refresh.
    if (!right(ekran_) && ekran_ != Ekran::teraz) {
        ekran_ = Ekran::teraz;
        emit ekranChanged();
    }
    // Opening counts as activity; idle time from before it could otherwise let the first tick
    // close the new session.
    noteActivity();
    startTimer();
    co_await refresh(false);
    co_await checkChain();
}

Task<P256::Signature> Reruvu::signForSession(ReruvuKlucz key, QByteArray message, QString reason)
{
    // The ask runs in a scope of the model's that a close cancels, which takes its prompt away.
    return prosby_.run([key = std::move(key), message = std::move(message), reason = std::move(reason)]() mutable {
        return key.sign(std::move(message), std::move(reason));
    });
}

ReruvuKlucz Reruvu::sessionKey(const ReruvuKlucz& key)
{
    auto signer = std::make_shared<SessionSigner>(
        [model = QPointer<Reruvu>(this), key](QByteArray message, QString reason) -> Task<P256::Signature> {
            // The signer can outlive the model; the QPointer is null then, and the signature fails
            // as withdrawn. This lambda is no coroutine, so the error is thrown by the call
            // itself.
            if (!model)
                throw KluczBlad(KluczBlad::Case::wycofany);
            return model->signForSession(key, std::move(message), std::move(reason));
        });
    // The same key with another signer. The lambda holds the original key, so signForSession()
    // signs with that one and does not come back here.
    return {key.pub(), key.blob(), key.programowy(), std::move(signer)};
}

void Reruvu::close(const QString& powod)
{
    ++pokolenie_;
    // The client is a parameter, not a capture: a coroutine keeps its parameters, while captures
    // would vanish with the temporary lambda at the end of the statement.
    if (auto client = std::exchange(klient_, nullptr))
        spawn([](std::shared_ptr<ReruvuKlient> client) -> Task<void> { co_await client->logout(); }(client));
    emit klientChanged();
    if (zegar_.pending()) {
        zegar_.cancel();
        emit zegarChanged();
    }
    // These nine are emptied before the first of their signals goes out, so a handler that reads
    // several of them never finds old data beside cleared data.
    puls_.reset();
    teraz_.reset();
    ruch_.reset();
    maszyna_.reset();
    konto_.reset();
    nazwy_.reset();
    zgloszenia_.reset();
    naduzycia_.reset();
    zespol_.reset();
    for (auto signal : {&Reruvu::pulsChanged, &Reruvu::terazChanged, &Reruvu::ruchChanged, &Reruvu::maszynaChanged,
                        &Reruvu::kontoChanged, &Reruvu::nazwyChanged, &Reruvu::zgloszeniaChanged,
                        &Reruvu::naduzyciaChanged, &Reruvu::zespolChanged})
        emit(this->*signal)();
    setNazwa(std::nullopt);
    stanZgloszen_.reset();
    if (change(dziennik_, {}))
        emit dziennikChanged();
    if (change(dziennikIle_, std::int64_t(0)))
        emit dziennikIleChanged();
    setPolecenia({});
    setKarta(std::nullopt);
    setKomunikat(std::nullopt);
    if (change(ja_, {}))
        emit jaChanged();
    if (change(prawa_, {}))
        emit prawaChanged();
    // Without a key or a server open() could not open the console again, so the state stays as it
    // is.
    if (klucz_ && serwer_)
        setStan(Stan::zamkniety(powod));
    // Whatever the session still asks the operator for ends with it: the asks go, and each signature
    // fails, once the model says the session is over.
    prosby_.withdraw([](const Completion<P256::Signature>& done) {
        done.fail(std::make_exception_ptr(KluczBlad(KluczBlad::Case::wycofany)));
    });
}

void Reruvu::startTimer()
{
    zegar_ = env_.clock.every(interval, [this] { tick(); });
    emit zegarChanged();
}

void Reruvu::tick()
{
    if (stan_.kind != Stan::Kind::otwarty)
        return;
    // Looked at once per tick: with 10 seconds between ticks and a limit of 300, the session may
    // close nearly 10 seconds after the limit.
    if (env_.clock.now() - ostatniRuch_ >= idleLimit) {
        close(tx("Zamknął się sam po 5 minutach bez ruchu."));
        return;
    }
    ++tykniecia_;
    emit tyknieciaChanged();
    // The teraz screen refreshes on every tick, so every 10 seconds, the others on each sixth,
    // once a minute. The pulse comes on each third, every 30 seconds.
    if (ekran_ == Ekran::teraz || tykniecia_ % 6 == 0)
        spawn(refresh(true));
    if (tykniecia_ % 3 == 0)
        spawn(pulse());
}

Task<void> Reruvu::pulse()
{
    // Held in a local so that sessionGet() can compare it with klient_ after the wait. If the
    // session has ended it throws, and puls_ is not touched; a failed request leaves the old pulse
    // too.
    const auto client = klient_;
    if (!client || stan_.kind != Stan::Kind::otwarty)
        co_return;
    try {
        auto answer = co_await sessionGet<std::optional<RwPuls>>(client, QStringLiteral("/v1/puls"), {});
        puls_ = std::move(answer);
        emit pulsChanged();
    } catch (...) {
        handle(std::current_exception());
    }
}

} // namespace plivok
