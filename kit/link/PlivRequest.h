#pragma once

#include "base/Json.h"
#include "base/X25519.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/link/DeviceKey.h"
#include "kit/model/CapsuleCommand.h"
#include "kit/model/CodeAgent.h"
#include "kit/model/NameGift.h"
#include "kit/model/RelayAccount.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// What a phone asks of the Mac over the local link, answered by one PlivResponse on the same connection.
/// What each field means, and whether the Mac believes it, is for whoever answers the request.
struct PlivRequest {
    enum class Action { folders, startSession, hello, sync, account, enroll, capsule, handOver };

    static constexpr qsizetype personSize = 32;

    Action action = Action::folders;
    std::optional<QString> prompt;
    std::optional<QString> folder;
    /// The sending device's id; a request without one comes from the first-generation phone.
    std::optional<QString> device;
    std::optional<QString> model;
    std::optional<QString> deviceName;
    /// The sending device's card.
    std::optional<DeviceCard> card;
    std::optional<RelayAccount> account;
    std::optional<bool> hasAccount;
    std::optional<QString> proof;
    std::optional<QByteArray> person;
    std::optional<QByteArray> personKey;
    /// The owner's signed person card.
    std::optional<SignedPersonCard> personCard;
    std::optional<NameGift> name;
    /// Written only for Codex.
    std::optional<QString> agent;
    std::optional<CapsuleCommand> capsule;

    /// No text or "claude" is Claude Code; a tool this end does not know is nothing.
    [[nodiscard]] std::optional<CodeAgent> agentKind() const;

    [[nodiscard]] static PlivRequest folders();
    [[nodiscard]] static PlivRequest startSession(QString prompt, QString folder, CodeAgent agent);
    /// `session` names the session to hand over; it travels as the prompt.
    [[nodiscard]] static PlivRequest handOver(QString folder, QString session, CodeAgent agent);
    [[nodiscard]] static PlivRequest capsuleCommand(CapsuleCommand command);
    /// Proven with the key the phone dials with.
    [[nodiscard]] static PlivRequest hello(std::optional<QString> device, std::optional<QString> model,
                                           std::optional<QString> deviceName, const DeviceKey& key);
    /// Proven with the invitation's key, under the invitation's id.
    [[nodiscard]] static PlivRequest enroll(const QString& invite, const QByteArray& inviteKey,
                                            std::optional<QString> model);

    // Requests that bind themselves to the pairing and to the sender's X25519 key. `privateKey` is the
    // maker's own device key, `peerKey` the Mac's public key, `pairingKey` the pairing's pre-shared key.
    // Each throws SyncProofError: cardMismatch when `card` is not the maker's own, badMacKey when the
    // Mac's key is unusable.

    /// Hands a relay account to the Mac.
    [[nodiscard]] static PlivRequest relayAccount(RelayAccount account, DeviceCard card,
                                                  const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                                  std::optional<QString> pairingID, QByteArrayView pairingKey);
    [[nodiscard]] static PlivRequest sync(DeviceCard card, const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                          bool hasAccount, std::optional<QString> pairingID, QByteArrayView pairingKey,
                                          std::optional<QByteArray> person = {},
                                          std::optional<QByteArray> personKey = {},
                                          std::optional<SignedPersonCard> personCard = {},
                                          std::optional<NameGift> name = {});
    /// This request under the pairing id with a session proof over its action, folder, prompt and agent.
    [[nodiscard]] PlivRequest provenForSession(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                               std::optional<QString> pairingID, QByteArrayView pairingKey) const;

    // The Mac's checks of those proofs: false for any failure, never a throw. The sender's key comes from
    // the card inside a sync or account request; for a session request the checker gives the key it has
    // on record for the device.

    [[nodiscard]] bool hasValidSyncProof(const X25519::PrivateKey& privateKey, QByteArrayView pairingKey) const;
    [[nodiscard]] bool hasValidAccountProof(const X25519::PrivateKey& privateKey, QByteArrayView pairingKey) const;
    /// Only folders, startSession and handOver requests carry a session proof.
    [[nodiscard]] bool hasValidSessionProof(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                            QByteArrayView pairingKey) const;

    static auto json()
    {
        using R = PlivRequest;
        return Json::fields(Json::field("action", &R::action), Json::field("prompt", &R::prompt),
                            Json::field("folder", &R::folder), Json::field("device", &R::device),
                            Json::field("model", &R::model), Json::field("deviceName", &R::deviceName),
                            Json::field("card", &R::card), Json::field("account", &R::account),
                            Json::field("hasAccount", &R::hasAccount), Json::field("proof", &R::proof),
                            Json::field("person", &R::person, Json::base64url(personSize)),
                            Json::field("personKey", &R::personKey, Json::base64url(personSize)),
                            Json::field("personCard", &R::personCard), Json::field("name", &R::name),
                            Json::field("agent", &R::agent), Json::field("capsule", &R::capsule));
    }

    friend bool operator==(const PlivRequest&, const PlivRequest&) = default;
};

constexpr auto rawValues(PlivRequest::Action)
{
    using namespace std::string_view_literals;
    using A = PlivRequest::Action;
    return std::array{std::pair{A::folders, "folders"sv}, std::pair{A::startSession, "startSession"sv},
                      std::pair{A::hello, "hello"sv},     std::pair{A::sync, "sync"sv},
                      std::pair{A::account, "account"sv}, std::pair{A::enroll, "enroll"sv},
                      std::pair{A::capsule, "capsule"sv}, std::pair{A::handOver, "handOver"sv}};
}

} // namespace plivok
