#include "kit/console/Reruvu.h"

#include "base/Await.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "kit/console/OperatorPrompt.h"
#include "kit/console/ReruvuBlad.h"
#include "kit/console/ReruvuChange.h"
#include "kit/console/ServerLink.h"
#include "platform/SecretStore.h"

// What the console keeps on this computer: the operator key, made, replaced and looked for again, the
// server with the links that propose another, and the keyring items they are kept in.

namespace plivok {

namespace {

using rw::change;

constexpr Log log{"reruvu"};
constexpr QStringView serverItem = u"reruvu.serwer";
constexpr QStringView headItem = u"reruvu.glowa";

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

} // namespace plivok
