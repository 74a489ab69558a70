#include "kit/console/Reruvu.h"

#include "base/Await.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "kit/console/OperatorKey.h"
#include "kit/console/OperatorPrompt.h"
#include "kit/console/ReruvuBlad.h"
#include "kit/console/ServerLink.h"
#include "platform/Power.h"
#include "platform/ScreenLock.h"
#include "platform/SecretStore.h"
#include "platform/UserSession.h"

#include <QPointer>

namespace plivok {

namespace {

constexpr Log log{"reruvu"};
constexpr QStringView serverItem = u"reruvu.serwer";
constexpr QStringView headItem = u"reruvu.glowa";

template <class T>
bool change(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

// The case of `error` when it is an E; nothing for any other error.
template <class E>
std::optional<typename E::Case> caseOf(const std::exception_ptr& error)
{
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

/// Passes the asks of the keys made through it on to the operator's prompt, and takes back those that still
/// wait: each then ends with nothing, as the operator's cancel, and its prompt goes.
class WithdrawablePrompt final : public OperatorPrompt {
public:
    explicit WithdrawablePrompt(OperatorPrompt& prompt) : prompt_(prompt) {}

    Task<std::optional<SecretBytes>> ask(Ask what, QString reason) override
    {
        return asks_.run([&prompt = prompt_, what, reason = std::move(reason)]() mutable {
            return prompt.ask(what, std::move(reason));
        });
    }

    void withdraw()
    {
        asks_.withdraw([](const Completion<std::optional<SecretBytes>>& done) { done.succeed(std::nullopt); });
    }

private:
    OperatorPrompt& prompt_;
    WithdrawableAsks<std::optional<SecretBytes>> asks_;
};

// Keys are made asking through a prompt that can take the ask back. The keys made go on asking through it,
// and the functions that hold it outlive them, in the model.
Reruvu::Environment::Keys keysWith(std::function<ReruvuKlucz::Environment(OperatorPrompt& prompt)> environment,
                                   OperatorPrompt& prompt)
{
    auto asking = std::make_shared<WithdrawablePrompt>(prompt);
    const auto on = [environment](OperatorPrompt& prompt, QThreadPool& worker) {
        auto made = environment(prompt);
        made.worker = &worker;
        return made;
    };
    return {
        [on, operatorPrompt = &prompt](QThreadPool& worker) { return ReruvuKlucz::load(on(*operatorPrompt, worker)); },
        [on, asking](QThreadPool& worker) { return ReruvuKlucz::create(on(*asking, worker)); },
        [on, asking](QThreadPool& worker, std::optional<QByteArray> forgotten) {
            return ReruvuKlucz::replace(on(*asking, worker), std::move(forgotten));
        },
        [asking] { asking->withdraw(); }};
}

} // namespace

Reruvu::Environment::Keys Reruvu::Environment::Keys::of(ReruvuKlucz::Environment environment)
{
    return keysWith(
        [environment](OperatorPrompt& prompt) {
            return ReruvuKlucz::Environment{environment.store, prompt, environment.tpm, environment.stack};
        },
        environment.prompt);
}

Reruvu::Environment::Keys Reruvu::Environment::Keys::of(SecretStore& store, OperatorPrompt& prompt,
                                                        std::function<std::optional<QByteArray>()> device)
{
    // The chip is looked for at every use: one that was not usable at start may be by the next retry.
    return keysWith([&store, device = std::move(device)](
                        OperatorPrompt& asking) { return ReruvuKlucz::Environment{store, asking, device()}; },
                    prompt);
}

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
    scope_.cancel();
}

void Reruvu::spawn(Task<void> task)
{
    scope_.spawn(std::move(task));
}

Task<void> Reruvu::start()
{
    auto reason = co_await loadKey();
    if (auto server = co_await loadServer(); !reason)
        reason = std::move(server);
    wczytany_ = true;
    settleKey(reason);
    takeHeldLink();
}

Task<std::optional<QString>> Reruvu::loadKey()
{
    // A key made meanwhile is the one the operator has just been asked for: a later load never replaces it.
    const auto made = kluczeZrobione_;
    try {
        auto key = co_await env_.klucz.load(env_.keychain);
        if (made == kluczeZrobione_) {
            klucz_ = std::move(key);
            setKluczBlad(std::nullopt);
            emit kluczChanged();
        }
        co_return std::nullopt;
    } catch (const KluczBlad& error) {
        if (made == kluczeZrobione_)
            setKluczBlad(error.which());
        // At loading, a chip that answers but refuses means its key is held back, not that anything broke.
        if (error.which() == KluczBlad::Case::uszkodzony)
            co_return tx("Układ TPM tego komputera odpowiada, ale nie wydaje klucza Reruvu.");
        co_return reruvuErrorText(std::current_exception(), false);
    }
}

Task<std::optional<QString>> Reruvu::loadServer()
{
    if (serwerWczytany_)
        co_return std::nullopt;
    std::optional<QByteArray> stored;
    try {
        stored = co_await loadSecret(serverItem.toString());
    } catch (const std::exception&) {
        // A store that cannot answer may hold the server, and with it the chain's head that a link
        // proposing the server anew would wipe: this is no "no server".
        co_return reruvuErrorText(std::make_exception_ptr(KluczBlad(KluczBlad::Case::nieczytelny)), false);
    }
    if (serwerWczytany_)
        co_return std::nullopt; // a server taken meanwhile stands
    serwerWczytany_ = true;
    if (stored)
        if (auto serwer = ReruvuSerwer::fromJson(*stored); change(serwer_, std::move(serwer)))
            emit serwerChanged();
    co_return std::nullopt;
}

void Reruvu::settleKey(const std::optional<QString>& unreadable)
{
    if (unreadable) {
        // The store may hold the key the server knows: say why, never offer to make another, and look
        // again now and then, so that unlocking the keyring is enough.
        setStan({Stan::Kind::kluczNieczytelny, *unreadable});
        // A key that will never load is not looked for again: only the operator's word moves on from it.
        if (!kluczMozeWrocic() && serwerWczytany_) {
            ponowKlucz_.cancel();
            return;
        }
        if (!ponowKlucz_.pending())
            ponowKlucz_ = env_.clock.every(keyRetry, [this] { spawn(retryKey()); });
        return;
    }
    ponowKlucz_.cancel();
    if (!klucz_)
        setStan({Stan::Kind::bezKlucza, {}});
    else if (!serwer_)
        setStan({Stan::Kind::bezSerwera, {}});
    else
        setStan(Stan::zamkniety({}));
}

Task<void> Reruvu::retryKey()
{
    // While a key is made in its place the stored one is not taken up again: the making reads it itself
    // before it writes, and leaves it where it came back.
    if (stan_.kind != Stan::Kind::kluczNieczytelny || ponawia_ || robiKlucz_)
        co_return;
    ponawia_ = true;
    auto reason = co_await loadKey();
    if (auto server = co_await loadServer(); !reason)
        reason = std::move(server);
    ponawia_ = false;
    // A key made or a server taken meanwhile has moved the state on already.
    if (stan_.kind == Stan::Kind::kluczNieczytelny)
        settleKey(reason);
    takeHeldLink();
}

Task<void> Reruvu::readKeyAgain()
{
    const auto made = kluczeZrobione_;
    auto reason = co_await loadKey();
    if (made != kluczeZrobione_)
        co_return; // a key made meanwhile stands
    if (reason && kluczBlad_ && klucz_) {
        klucz_.reset();
        emit kluczChanged();
    }
    if (auto server = co_await loadServer(); !reason)
        reason = std::move(server);
    settleKey(reason);
    takeHeldLink();
}

void Reruvu::takeHeldLink()
{
    if (serwerWczytany_ && wczytany_)
        if (auto link = std::exchange(heldLink_, std::nullopt))
            proposeLink(*link);
}

Task<std::optional<QByteArray>> Reruvu::loadSecret(QString name)
{
    co_return co_await offThread([&store = env_.secrets, name] { return store.load(name); }, &env_.keychain);
}

void Reruvu::writeSecret(QString name, QByteArray value)
{
    spawn([](Reruvu* self, QString name, QByteArray value) -> Task<void> {
        try {
            co_await offThread([&store = self->env_.secrets, name, value] { store.write(value, name); },
                               &self->env_.keychain);
        } catch (const std::exception& error) {
            log.notice("nie zapisano %1: %2", name, QString::fromUtf8(error.what()));
        }
    }(this, std::move(name), std::move(value)));
}

void Reruvu::removeSecret(QString name)
{
    spawn([](Reruvu* self, QString name) -> Task<void> {
        co_await offThread([&store = self->env_.secrets, name] { store.remove(name); }, &self->env_.keychain);
    }(this, std::move(name)));
}

// Setters that tell only of a real change.

void Reruvu::setStan(Stan stan)
{
    if (change(stan_, std::move(stan)))
        emit stanChanged();
}

bool Reruvu::kluczDoZastapienia() const
{
    using Case = KluczBlad::Case;
    return kluczBlad_ == Case::niePasuje || kluczBlad_ == Case::brakSecureEnclave || kluczBlad_ == Case::uszkodzony;
}

void Reruvu::setKluczBlad(std::optional<KluczBlad::Case> value)
{
    if (change(kluczBlad_, value))
        emit doZastapieniaChanged();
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
    setDziennikFiltr(filtr.isEmpty() ? std::nullopt : std::optional(filtr));
}

// The session.

void Reruvu::watchSystem()
{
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

bool Reruvu::handleLink(const QString& link)
{
    const auto url = UrlText::parse(link);
    if (!url || !ServerLink::isConsoleLink(*url))
        return false;
    // Until the stored server is known, a link cannot be told from the server already in use: it waits,
    // so that taking it never wipes what belongs to that server.
    if (serwerWczytany_ && wczytany_)
        proposeLink(*url);
    else
        heldLink_ = *url;
    if (env_.showWindow)
        env_.showWindow();
    return true;
}

void Reruvu::proposeLink(const UrlText& url)
{
    if (const auto proposed = ServerLink::parse(url); proposed && proposed != serwer_)
        setPropozycja(proposed);
}

Task<void> Reruvu::makeKey()
{
    co_await makeOne([create = env_.klucz.create, &worker = env_.keychain] { return create(worker); });
}

Task<void> Reruvu::replaceKey()
{
    const bool unreadable = stan_.kind == Stan::Kind::kluczNieczytelny && kluczDoZastapienia();
    if ((!unreadable && !sekretOdrzucony()) || !env_.klucz.replace)
        co_return;
    const auto forgotten = unreadable ? std::nullopt : std::optional(klucz_->pub());
    bool failed = false;
    try {
        co_await makeOne(
            [replace = env_.klucz.replace, &worker = env_.keychain, forgotten] { return replace(worker, forgotten); });
    } catch (const KluczBlad& error) {
        if (error.which() != KluczBlad::Case::zapisany)
            throw;
        failed = true;
    }
    // What was given up came back, or another key took its place, while the operator was asked: nothing
    // was written, and the stored key shows its own face.
    if (failed)
        co_await readKeyAgain();
}

Task<void> Reruvu::makeOne(std::function<Task<ReruvuKlucz>()> make)
{
    if (robiKlucz_)
        co_return;
    robiKlucz_ = true;
    emit robiKluczChanged();
    std::optional<ReruvuKlucz> made;
    std::exception_ptr error;
    try {
        made.emplace(co_await make());
    } catch (...) {
        error = std::current_exception();
    }
    robiKlucz_ = false;
    emit robiKluczChanged();
    if (error)
        std::rethrow_exception(error);
    takeKey(std::move(*made));
}

Task<bool> Reruvu::settleVoidedKey()
{
    auto reason = co_await loadKey();
    if (!reason)
        co_return false;
    if (klucz_) {
        klucz_.reset();
        emit kluczChanged();
    }
    settleKey(reason);
    co_return true;
}

void Reruvu::takeKey(ReruvuKlucz made)
{
    ++kluczeZrobione_;
    setKluczBlad(std::nullopt);
    klucz_ = std::move(made);
    emit kluczChanged();
    if (!serwerWczytany_)
        return; // the stored server could not be read yet: the retry settles the state once it is
    ponowKlucz_.cancel();
    setStan(serwer_ ? Stan::zamkniety({}) : Stan{Stan::Kind::bezSerwera, {}});
}

void Reruvu::acceptProposedServer()
{
    if (!propozycja_)
        return;
    auto proposed = *propozycja_;
    setPropozycja(std::nullopt);
    close({});
    serwerWczytany_ = true;
    heldLink_.reset();
    writeSecret(serverItem.toString(), proposed.toJson());
    removeSecret(headItem.toString());
    if (change(serwer_, std::optional(proposed)))
        emit serwerChanged();
    // The old server's verdict says nothing of this one.
    setLancuch({});
    if (stan_.kind != Stan::Kind::kluczNieczytelny)
        setStan(klucz_ ? Stan::zamkniety({}) : Stan{Stan::Kind::bezKlucza, {}});
}

Task<void> Reruvu::open()
{
    if (!klucz_ || !serwer_ || stan_.kind == Stan::Kind::otwiera)
        co_return;
    setStan({Stan::Kind::otwiera, {}});
    const auto generation = pokolenie_;
    auto client = std::make_shared<ReruvuKlient>(*serwer_, env_.http, env_.clock);
    const auto key = *klucz_;
    RwWejscie wejscie;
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
    if (!right(ekran_) && ekran_ != Ekran::teraz) {
        ekran_ = Ekran::teraz;
        emit ekranChanged();
    }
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
            if (!model)
                throw KluczBlad(KluczBlad::Case::wycofany);
            return model->signForSession(key, std::move(message), std::move(reason));
        });
    return {key.pub(), key.blob(), key.programowy(), std::move(signer)};
}

void Reruvu::close(const QString& powod)
{
    ++pokolenie_;
    if (auto client = std::exchange(klient_, nullptr))
        spawn([](std::shared_ptr<ReruvuKlient> client) -> Task<void> { co_await client->logout(); }(client));
    emit klientChanged();
    if (zegar_.pending()) {
        zegar_.cancel();
        emit zegarChanged();
    }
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
    if (env_.clock.now() - ostatniRuch_ >= idleLimit) {
        close(tx("Zamknął się sam po 5 minutach bez ruchu."));
        return;
    }
    ++tykniecia_;
    emit tyknieciaChanged();
    if (ekran_ == Ekran::teraz || tykniecia_ % 6 == 0)
        spawn(refresh(true));
    if (tykniecia_ % 3 == 0)
        spawn(pulse());
}

Task<void> Reruvu::pulse()
{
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
