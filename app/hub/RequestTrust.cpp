/*
 * Decides whether a phone's request is believed, and carries out the hello, sync and account
 * requests that pass. Each entry point resolves the device id, looks up the paired entry and its
 * key, and then checks a proof. hello needs only the pairing key, while the others also need the
 * relay side's identity. The steps build on each other: hello confirms the entry, sync remembers
 * the phone's card, and checkSession demands both. Refusals in sync, account and checkSession log
 * their cause; hello refuses without a log line.
 */
#include "app/hub/RequestTrust.h"

#include "app/hub/StationPorts.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "kit/identity/AccountProof.h"
#include "kit/identity/DeviceNaming.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/SessionProof.h"
#include "kit/identity/SyncProof.h"
#include "kit/link/Pairing.h"

namespace plivok {

namespace {

constexpr Log log{"sync"};

// Only the log gets `detail`; the phone sees `reply`. Several causes share one reply text, so the
// log is where they can be told apart.
PlivResponse rejectSync(const char* detail, QString reply)
{
    log.notice("sync odrzucony: %1", QString::fromUtf8(detail));
    return PlivResponse::failure(std::move(reply));
}

PlivResponse rejectAccount(const char* detail)
{
    log.notice("konto odrzucone: %1", QString::fromUtf8(detail));
    return PlivResponse::failure(tx("Nieznane urządzenie"));
}

bool refuseSession(const char* detail)
{
    log.notice("sesja odrzucona: %1", QString::fromUtf8(detail));
    return false;
}

bool isPhone(DeviceKind kind)
{
    return kind == DeviceKind::iphone || kind == DeviceKind::ipad;
}

} // namespace

QString RequestTrust::deviceID(const PlivRequest& request)
{
    // A request that names no device speaks for the entry kept under the legacy id, and then goes
    // through the same lookups and checks as the rest.
    return request.device.value_or(legacyPairingID.toString());
}

std::optional<QByteArray> RequestTrust::pairingKey(QStringView id) const
{
    auto key = keys_(id);
    // An empty key counts as no key, so callers need a single test and no proof is checked against
    // zero bytes.
    if (key && key->isEmpty())
        return std::nullopt;
    return key;
}

std::optional<DeviceCard> RequestTrust::phoneCard(const PlivRequest& request) const
{
    return request.card;
}

PlivResponse RequestTrust::hello(const PlivRequest& request)
{
    const QString id = deviceID(request);
    const PairedDevice* entry = devices_.find(id);
    const auto key = entry ? pairingKey(id) : std::nullopt;
    if (!entry || !key)
        return PlivResponse::failure(tx("Nieznane urządzenie"));
    // The id goes into the key of a regular entry but not of a legacy one, so the kind of entry
    // decides which hello proof can match.
    const DeviceKey deviceKey = entry->isLegacy() ? DeviceKey::legacy(*key) : DeviceKey::device(id, *key);
    if (!request.proof || !Pairing::checkHello(*request.proof, deviceKey))
        return PlivResponse::failure(tx("Nieznane urządzenie"));
    // A code whose ten minutes are over confirms nothing, even before the next start prunes it.
    if (!entry->confirmed && entry->expires && *entry->expires <= ReferenceTime::from(clock_.now()))
        return PlivResponse::failure(tx("Nieznane urządzenie"));

    // The model ends up in the stored list, so just two values are taken as sent; anything else,
    // or none, becomes the general word for a device.
    const QString model = request.model == u"iPhone" || request.model == u"iPad" ? *request.model : tx("Urządzenie");
    // Names of other confirmed devices only. The phone's own entry is left out so that keeping its
    // name is no clash, and an unconfirmed entry reserves nothing.
    std::set<QString> taken;
    for (const auto& other : devices_.list())
        if (other.id != id && other.confirmed)
            taken.insert(other.name);
    const auto proposed = DeviceNaming::cleaned(request.deviceName, model);
    const QString name =
        DeviceNaming::unique(proposed, model, entry->confirmed ? std::optional(entry->name) : std::nullopt, taken);
    // A confirmation that is not saved would be gone at the next start while the phone thinks it paired.
    if (!(entry->confirmed && entry->name == name && entry->model == model) && !devices_.confirm(id, name, model))
        return PlivResponse::failure(tx("Mac nie może zapisać listy urządzeń"));
    // Ends the pending pairing only if it is this one; a hello from another phone leaves a code
    // that is still waiting in place.
    if (devices_.pending() && devices_.pending()->id == id)
        devices_.setPending(std::nullopt);

    PlivResponse reply;
    // The public key is an extra: without a relay side or an identity the hello still succeeds,
    // and the reply just lacks `pub`.
    if (relay_ && relay_->identity()) {
        const auto pub = relay_->identity()->publicKey();
        reply.pub = bytesOf(pub).toByteArray();
    }
    return reply;
}

// The request is taken by value because the coroutine reads it again after several waits, when a
// caller's object could be gone.
Task<PlivResponse> RequestTrust::sync(PlivRequest request)
{
    const QString id = deviceID(request);
    const PairedDevice* entry = devices_.find(id);
    if (!entry)
        co_return rejectSync("nieznane urządzenie", tx("Nieznane urządzenie"));
    const auto key = pairingKey(id);
    if (!key)
        co_return rejectSync("nieznane urządzenie", tx("Nieznane urządzenie"));
    const DeviceIdentity* identity = relay_ ? relay_->identity() : nullptr;
    if (!identity)
        co_return rejectSync("brak tożsamości Maca", tx("Nieznane urządzenie"));
    const auto card = phoneCard(request);
    // True only when the phone said outright that it has no account. With `hasAccount` absent the
    // comparison is false, so no account is minted for a phone that did not mention it.
    const bool noAccount = request.hasAccount == false;
    // The card's id must follow from its own public key, and the proof covers that key, the id and
    // `noAccount`. It is given `request.device` as sent, not the legacy id filled in above.
    const bool proven = card && card->id == DeviceIdentity::shortID(bytesOf(card->pub))
                        && SyncProof::isValid(request.proof, identity->privateKey(), bytesOf(card->pub), *key,
                                              request.device, card->id, noAccount);
    if (!proven)
        co_return rejectSync("dowód", tx("Nieznane urządzenie"));
    // Tested after the proof, so the distinct "not paired" reply reaches only a sender that has
    // proven it holds the key.
    if (!entry->confirmed)
        co_return rejectSync("niepotwierdzone urządzenie", tx("Urządzenie nie jest sparowane"));
    if (!isPhone(card->kind) || card->pub == identity->publicKey())
        co_return rejectSync("wizytówka", tx("Zła wizytówka"));
    // The first card remembered for an entry fixes its public key. With no card yet a proven key
    // passes; later a different one is refused until the device is paired anew.
    if (entry->card && entry->card->pub != card->pub)
        co_return rejectSync("inny klucz niż zapamiętana wizytówka", tx("Połącz to urządzenie z Makiem od nowa"));

    // The first write, and therefore below every refusal that depends on the request. If the list
    // cannot be saved, nothing goes on to the relay side.
    if (!devices_.remember(*card, id))
        co_return rejectSync("zapis listy urządzeń", tx("Mac nie może zapisać listy urządzeń"));
    auto personCard = co_await relay_->adoptPerson(request.person, request.personKey, request.personCard);
    // Filled only when the card proves the very person the request names. Otherwise the name still
    // goes to adoptName(), but without a proven key beside it.
    std::optional<QByteArray> provenKey;
    if (request.person) {
        if (const auto person = card->provenPerson(relay_->trustedNameKeys(), clock_.now());
            person && bytesOf(person->person) == *request.person)
            provenKey = *request.person;
    }
    // A card that comes back from adopting the name replaces the one from adopting the person, so
    // this order decides which the phone receives.
    if (auto named = co_await relay_->adoptName(request.name, provenKey))
        personCard = std::move(named);

    PlivResponse reply;
    if (noAccount) {
        const DeviceKind kind = card->kind;
        RelaySide* relay = relay_;
        reply.account = co_await relay->mintAccount(id, kind);
        // The relay side may be gone meanwhile only with the Station, whose tasks then end here.
    }
    std::vector<DeviceCard> cards;
    if (const auto own = relay_->cardForPhones())
        cards.push_back(*own);
    for (const auto& remembered : devices_.confirmedCards())
        cards.push_back(remembered);
    reply.cards = std::move(cards);
    reply.wantsAccount = relay_->wantsAccount();
    // The relay side is asked, and waited for, only when the request names a person; otherwise
    // `wantsPerson` stays unset.
    if (request.person && co_await relay_->waitingForIdentity() == true)
        reply.wantsPerson = true;
    reply.personCard = std::move(personCard);
    co_return reply;
}

Task<PlivResponse> RequestTrust::account(PlivRequest request)
{
    // Checked before any lookup: an account nobody asked for is refused however good its proof.
    if (!relay_ || !relay_->wantsAccount())
        co_return rejectAccount("Mac nie prosi o konto");
    const QString id = deviceID(request);
    const PairedDevice* entry = devices_.find(id);
    if (!entry)
        co_return rejectAccount("nieznane urządzenie");
    const auto key = pairingKey(id);
    if (!key)
        co_return rejectAccount("nieznane urządzenie");
    const DeviceIdentity* identity = relay_->identity();
    if (!identity)
        co_return rejectAccount("brak tożsamości Maca");
    const auto card = phoneCard(request);
    // `request.account` is tested ahead of the proof, which reads its server and token. Both are
    // covered by the proof, so changing either makes it fail.
    const bool proven =
        card && request.account && card->id == DeviceIdentity::shortID(bytesOf(card->pub))
        && AccountProof::isValid(request.proof, identity->privateKey(), bytesOf(card->pub), *key, request.device,
                                 card->id, request.account->server.text(), request.account->token);
    if (!proven)
        co_return rejectAccount("dowód");
    if (!entry->confirmed)
        co_return rejectAccount("niepotwierdzone urządzenie");
    if (!isPhone(card->kind) || card->pub == identity->publicKey())
        co_return rejectAccount("wizytówka");
    co_return co_await relay_->adopt(request.account);
}

// A session request is measured against the card that sync remembered, not one it brings along. A
// device that has said hello but never synced is therefore refused.
bool RequestTrust::checkSession(const PlivRequest& request) const
{
    const QString id = deviceID(request);
    const PairedDevice* entry = devices_.find(id);
    if (!entry)
        return refuseSession("nieznane urządzenie");
    const auto key = pairingKey(id);
    if (!key)
        return refuseSession("nieznane urządzenie");
    if (!entry->confirmed)
        return refuseSession("niepotwierdzone urządzenie");
    const DeviceIdentity* identity = relay_ ? relay_->identity() : nullptr;
    if (!entry->card || !identity)
        return refuseSession("urządzenie bez wizytówki albo Mac bez tożsamości");
    const auto action = rawValue(request.action);
    // The proof spans the action, folder, prompt and agent, so one made for a certain prompt does
    // not serve for another.
    if (!SessionProof::isValid(request.proof, identity->privateKey(), bytesOf(entry->card->pub), *key, request.device,
                               QString::fromUtf8(action.data(), qsizetype(action.size())), request.folder,
                               request.prompt, request.agent))
        return refuseSession("dowód");
    return true;
}

} // namespace plivok
