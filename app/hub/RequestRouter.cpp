/*
 * Dispatches a phone's request by its action and returns the reply. Session checks for folders,
 * startSession and handOver happen here before agents_ is used, while capsules are gated by the
 * connection's key instead. Enrolment stores a key, lists the device and schedules a listener
 * restart. agents_ is a plain pointer that may be cleared during a wait, so it is tested again
 * after one before its next use.
 */
#include "app/hub/RequestRouter.h"

#include "app/hub/DeviceBook.h"
#include "base/Await.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "base/Text.h"
#include "kit/link/Pairing.h"
#include "kit/link/PairingLink.h"
#include "platform/Keychain.h"

#include <algorithm>

namespace plivok {

namespace {

constexpr Log syncLog{"sync"};

constexpr auto enrolRestart = std::chrono::milliseconds{300};

} // namespace

RequestRouter::RequestRouter(Parts parts)
    : trust_(parts.trust),
      devices_(parts.devices),
      pairing_(parts.pairing),
      clock_(parts.clock),
      macID_(std::move(parts.macID)),
      macName_(std::move(parts.macName))
{
}

Task<PlivResponse> RequestRouter::handle(PlivRequest request, std::vector<std::filesystem::path> attachments,
                                         QByteArray caller)
{
    using A = PlivRequest::Action;
    static const QString unrecognised = tx("Mac nie rozpoznał tego urządzenia. Zaktualizuj Plivok i połącz ponownie.");
    switch (request.action) {
    case A::folders: {
        if (!trust_.checkSession(request))
            co_return PlivResponse::failure(unrecognised);
        PlivResponse reply;
        if (agents_) {
            reply.folders = co_await agents_->projectFolders();
            reply.agents = std::vector<CodeAgent>{};
            if (agents_) // read again: the wait may have outlasted them
                reply.agents = co_await agents_->installedAgents();
        } else {
            // Both lists are set but empty, so the reply differs from one that leaves the fields
            // unset.
            reply.folders = std::vector<ProjectFolder>{};
            reply.agents = std::vector<CodeAgent>{};
        }
        co_return reply;
    }
    case A::startSession: {
        const QString prompt = Text::trimmed(request.prompt.value_or(QString{}));
        // A prompt of blanks only is refused too, since it was trimmed first. Turning away a
        // missing folder here is what makes the later dereference of request.folder valid.
        if (prompt.isEmpty() || request.folder.value_or(QString{}).isEmpty())
            co_return PlivResponse::failure(tx("Brakuje promptu albo folderu"));
        if (!trust_.checkSession(request))
            co_return PlivResponse::failure(unrecognised);
        // No agent named means claude. An unknown name leaves this empty and gets the same reply
        // as absent agents.
        std::optional<CodeAgent> agent;
        if (!request.agent || *request.agent == u"claude")
            agent = CodeAgent::claude;
        else if (*request.agent == u"codex")
            agent = CodeAgent::codex;
        if (!agent || !agents_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        auto offered = co_await agents_->projectFolders();
        if (!agents_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        // Taken before the request is handed on: the arguments may be made in any order.
        QString folder = *request.folder;
        co_return co_await agents_->startSession(std::move(request), std::move(attachments), prompt, std::move(folder),
                                                 *agent, std::move(offered));
    }
    case A::hello:
        co_return trust_.hello(request);
    case A::sync:
        co_return co_await trust_.sync(std::move(request));
    case A::account:
        co_return co_await trust_.account(std::move(request));
    case A::enroll:
        co_return co_await enroll(std::move(request));
    case A::capsule:
        // A pending code or the invitation's key opens the link too, but lists and releases nothing.
        if (!isConfirmedKey(caller))
            co_return PlivResponse::failure(tx("Nieznane urządzenie"));
        if (!capsules_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        co_return capsules_->answer(request.capsule);
    case A::handOver:
        if (!trust_.checkSession(request))
            co_return PlivResponse::failure(unrecognised);
        if (!agents_)
            co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
        co_return co_await agents_->handOver(std::move(request), std::move(attachments));
    }
    co_return PlivResponse::failure(tx("Zaktualizuj Plivok na Macu"));
}

bool RequestRouter::isConfirmedKey(QByteArrayView caller) const
{
    // Keys are rebuilt from the device list only for their identity, which is compared with the
    // caller's. Unconfirmed devices are skipped, so a pending one does not match.
    return std::ranges::any_of(devices_.list(), [&](const PairedDevice& device) {
        if (!device.confirmed)
            return false;
        const auto key = device.isLegacy() ? DeviceKey::legacy({}) : DeviceKey::device(device.id, {});
        return key.identity == caller;
    });
}

Task<PlivResponse> RequestRouter::enroll(PlivRequest request)
{
    // This refers to state held by pairing_, so it is read only before the first co_await.
    const auto& invite = pairing_.invite();
    // The order matters: the proof is dereferenced only after the test that it is present. Each
    // mismatch gives the same reply.
    if (!invite || request.device != invite->invite || !request.proof
        || !Pairing::checkEnroll(*request.proof, invite->deviceKey()))
        co_return PlivResponse::failure(tx("Nieznane zaproszenie"));
    const auto now = clock_.now();
    // Stale entries go first so that abandoned attempts do not fill the places counted below.
    // Their keys are kept separately and have to be removed as well.
    for (const auto& id : devices_.pruneStale(now))
        pairing_.forgetKey(id);
    const auto waiting = [this] {
        return std::ranges::count_if(
            devices_.list(), [](const PairedDevice& device) { return device.viaInvite == true && !device.confirmed; });
    };
    if (waiting() >= 3)
        co_return PlivResponse::failure(tx("Za dużo prób naraz. Spróbuj za kilka minut."));
    PairedDevice made = DeviceBook::pendingEntry(now);
    QByteArray key;
    try {
        // The key is stored before the device is listed, so a failed save leaves no entry without
        // a key. The failures after this point must therefore forget the key again.
        key = co_await pairing_.storeNewKey(made.id);
    } catch (const KeychainError& error) {
        syncLog.error("klucz nowego urządzenia: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
        co_return PlivResponse::failure(tx("Mac nie może zapisać klucza"));
    }
    // With two devices waiting, two requests can both pass the first test and then wait for their
    // keys. The first to resume makes it three, and the second is turned away here. No co_await
    // may come between this test and append(), or the limit could be passed.
    if (waiting() >= 3) {
        pairing_.forgetKey(made.id); // another enrolment took the last place meanwhile
        co_return PlivResponse::failure(tx("Za dużo prób naraz. Spróbuj za kilka minut."));
    }
    made.viaInvite = true;
    if (!devices_.append(made)) {
        pairing_.forgetKey(made.id);
        co_return PlivResponse::failure(tx("Mac nie może zapisać listy urządzeń"));
    }
    syncLog.notice("enroll: nowe urządzenie z zaproszenia");
    // The restart has its own task, so the reply does not wait out the 300 ms. The router is a
    // parameter and not a capture because the lambda object is gone once this statement ends,
    // while parameters live in the coroutine's frame.
    scope_.spawn([](RequestRouter& router) -> Task<void> {
        co_await router.clock_.sleep(enrolRestart);
        if (router.restart)
            router.restart();
    }(*this));
    PlivResponse reply;
    reply.link = PairingLink{key, macName_, made.id, macID_}.url().text();
    co_return reply;
}

} // namespace plivok
