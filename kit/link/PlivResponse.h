#pragma once

#include "base/Json.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/link/StartedSession.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/CodeAgent.h"
#include "kit/model/ProjectFolder.h"
#include "kit/model/RelayAccount.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace plivok {

/// The Mac's answer to one PlivRequest. Every field is optional; `error` holds a sentence for the owner
/// when the Mac refused or failed.
struct PlivResponse {
    static constexpr qsizetype pubSize = 32;

    std::optional<std::vector<ProjectFolder>> folders;
    std::optional<StartedSession> session;
    std::optional<QString> error;
    /// Device cards the Mac holds.
    std::optional<std::vector<DeviceCard>> cards;
    std::optional<RelayAccount> account;
    std::optional<bool> wantsAccount;
    std::optional<QByteArray> pub;
    std::optional<bool> wantsPerson;
    std::optional<SignedPersonCard> personCard;
    std::optional<QString> link;
    /// Tools this end does not know are left out when read.
    std::optional<std::vector<CodeAgent>> agents;
    std::optional<std::vector<CapsuleTerm>> capsules;

    /// A Mac that does not say which tools it has offers Claude Code alone.
    [[nodiscard]] std::vector<CodeAgent> agentList() const
    {
        return agents.value_or(std::vector<CodeAgent>{CodeAgent::claude});
    }

    [[nodiscard]] static PlivResponse failure(QString error)
    {
        PlivResponse response;
        response.error = std::move(error);
        return response;
    }

    static auto json()
    {
        using R = PlivResponse;
        return Json::fields(
            Json::field("folders", &R::folders), Json::field("session", &R::session), Json::field("error", &R::error),
            Json::field("cards", &R::cards), Json::field("account", &R::account),
            Json::field("wantsAccount", &R::wantsAccount), Json::field("pub", &R::pub, Json::base64url(pubSize)),
            Json::field("wantsPerson", &R::wantsPerson), Json::field("personCard", &R::personCard),
            Json::field("link", &R::link), Json::field("agents", &R::agents, Json::skippingBad<CodeAgent>()),
            Json::field("capsules", &R::capsules));
    }

    friend bool operator==(const PlivResponse&, const PlivResponse&) = default;
};

} // namespace plivok
