/*
 * Builds the requests a phone sends over the local link and checks the proofs they carry. The
 * factories fill in an action and the fields it needs; hello, enroll, relayAccount and sync also
 * set a proof, while folder and session requests get theirs from provenForSession afterwards. The
 * hasValid methods feed the request's own fields and the keys they are given to the matching proof
 * type, so maker and checker must pass the same values in the same order. Changing a field the
 * proof covers after proving makes the check fail.
 */
#include "kit/link/PlivRequest.h"

#include "kit/identity/AccountProof.h"
#include "kit/identity/SessionProof.h"
#include "kit/identity/SyncProof.h"
#include "kit/identity/SyncProofError.h"
#include "kit/link/Pairing.h"

namespace plivok {

namespace {

// Keeps absent text distinct from empty text. The result points into the caller's string, which
// must stay unmoved until the proof is computed.
std::optional<QStringView> view(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return QStringView(*text);
}

// Refuses a card that names another key. The sync and account checks take the sender's key from
// the card, so it has to belong to the private key used for the proof.
void requireOwnCard(const DeviceCard& card, const X25519::PrivateKey& privateKey)
{
    if (card.pub != privateKey.publicKey())
        throw SyncProofError(SyncProofError::Case::cardMismatch);
}

QString actionText(PlivRequest::Action action)
{
    return rawText(action);
}

} // namespace

std::optional<CodeAgent> PlivRequest::agentKind() const
{
    // startSession leaves the agent out for Claude, so absence has to read as Claude here.
    if (!agent)
        return CodeAgent::claude;
    return fromRawText<CodeAgent>(*agent);
}

PlivRequest PlivRequest::folders()
{
    return PlivRequest{};
}

PlivRequest PlivRequest::startSession(QString prompt, QString folder, CodeAgent agent)
{
    PlivRequest request;
    request.action = Action::startSession;
    request.prompt = std::move(prompt);
    request.folder = std::move(folder);
    if (agent == CodeAgent::codex)
        request.agent = rawText(CodeAgent::codex);
    return request;
}

PlivRequest PlivRequest::handOver(QString folder, QString session, CodeAgent agent)
{
    // The session takes the prompt's place, hence the swapped arguments: folder "/a" and session
    // "s1" become folder "/a" and prompt "s1".
    PlivRequest request = startSession(std::move(session), std::move(folder), agent);
    request.action = Action::handOver;
    return request;
}

PlivRequest PlivRequest::capsuleCommand(CapsuleCommand command)
{
    PlivRequest request;
    request.action = Action::capsule;
    request.capsule = std::move(command);
    return request;
}

PlivRequest PlivRequest::hello(std::optional<QString> device, std::optional<QString> model,
                               std::optional<QString> deviceName, const DeviceKey& key)
{
    PlivRequest request;
    request.action = Action::hello;
    request.device = std::move(device);
    request.model = std::move(model);
    request.deviceName = std::move(deviceName);
    request.proof = Pairing::helloProof(key);
    return request;
}

PlivRequest PlivRequest::enroll(const QString& invite, const QByteArray& inviteKey, std::optional<QString> model)
{
    PlivRequest request;
    request.action = Action::enroll;
    request.device = invite;
    request.model = std::move(model);
    // The key is made under the same invitation id that goes out as the device, so the two must
    // stay in step.
    request.proof = Pairing::enrollProof(DeviceKey::device(invite, inviteKey));
    return request;
}

PlivRequest PlivRequest::relayAccount(RelayAccount account, DeviceCard card, const X25519::PrivateKey& privateKey,
                                      QByteArrayView peerKey, std::optional<QString> pairingID,
                                      QByteArrayView pairingKey)
{
    requireOwnCard(card, privateKey);
    PlivRequest request;
    request.action = Action::account;
    // Has to come before the moves below: it reads pairingID, card.id and the account's fields,
    // which are moved from afterwards.
    request.proof = AccountProof::mac(privateKey, peerKey, pairingKey, view(pairingID), card.id, account.server.text(),
                                      account.token);
    request.device = std::move(pairingID);
    request.card = std::move(card);
    request.account = std::move(account);
    return request;
}

PlivRequest PlivRequest::sync(DeviceCard card, const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                              bool hasAccount, std::optional<QString> pairingID, QByteArrayView pairingKey,
                              std::optional<QByteArray> person, std::optional<QByteArray> personKey,
                              std::optional<SignedPersonCard> personCard, std::optional<NameGift> name)
{
    requireOwnCard(card, privateKey);
    PlivRequest request;
    request.action = Action::sync;
    // The last argument means "no account", the reverse of the field: hasAccount true passes
    // false. As in relayAccount, the proof is computed before its inputs are moved.
    request.proof = SyncProof::mac(privateKey, peerKey, pairingKey, view(pairingID), card.id, !hasAccount);
    request.device = std::move(pairingID);
    request.card = std::move(card);
    request.hasAccount = hasAccount;
    request.person = std::move(person);
    request.personKey = std::move(personKey);
    request.personCard = std::move(personCard);
    request.name = std::move(name);
    return request;
}

PlivRequest PlivRequest::provenForSession(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                          std::optional<QString> pairingID, QByteArrayView pairingKey) const
{
    // Works on a copy and replaces any device and proof already set, leaving this request as it
    // was. The action is not checked here; hasValidSessionProof refuses one that carries no
    // session proof.
    PlivRequest request = *this;
    request.proof = SessionProof::mac(privateKey, peerKey, pairingKey, view(pairingID), actionText(action),
                                      view(folder), view(prompt), view(agent));
    request.device = std::move(pairingID);
    return request;
}

bool PlivRequest::hasValidSyncProof(const X25519::PrivateKey& privateKey, QByteArrayView pairingKey) const
{
    if (action != Action::sync || !card || !proof)
        return false;
    // Only a phone that says it has no account proves "no account"; saying nothing reads as having one.
    const bool noAccount = hasAccount == false;
    // The mirror of the call in sync: the checker's private key with the sender's public key, and
    // the device field where the maker passed the pairing id.
    return SyncProof::isValid(view(proof), privateKey, bytesOf(card->pub), pairingKey, view(device), card->id,
                              noAccount);
}

bool PlivRequest::hasValidAccountProof(const X25519::PrivateKey& privateKey, QByteArrayView pairingKey) const
{
    // The card and account are read below, so a request lacking either is refused before they are
    // dereferenced.
    if (action != Action::account || !card || !account || !proof)
        return false;
    return AccountProof::isValid(view(proof), privateKey, bytesOf(card->pub), pairingKey, view(device), card->id,
                                 account->server.text(), account->token);
}

bool PlivRequest::hasValidSessionProof(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                       QByteArrayView pairingKey) const
{
    if (action != Action::folders && action != Action::startSession && action != Action::handOver)
        return false;
    if (!proof)
        return false;
    return SessionProof::isValid(view(proof), privateKey, peerKey, pairingKey, view(device), actionText(action),
                                 view(folder), view(prompt), view(agent));
}

} // namespace plivok
