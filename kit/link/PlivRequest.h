#pragma once

#include "base/Json.h"
#include "kit/link/DeviceKey.h"
#include "kit/link/ForeignRecord.h"
#include "kit/model/CapsuleCommand.h"
#include "kit/model/CodeAgent.h"
#include "kit/model/NameGift.h"
#include "kit/model/RelayAccount.h"

#include <QByteArray>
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
    std::optional<ForeignRecord> card;
    std::optional<RelayAccount> account;
    std::optional<bool> hasAccount;
    std::optional<QString> proof;
    std::optional<QByteArray> person;
    std::optional<QByteArray> personKey;
    /// The owner's signed person card.
    std::optional<ForeignRecord> personCard;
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
