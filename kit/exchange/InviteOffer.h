#pragma once

#include "base/Clock.h"
#include "base/Log.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/exchange/PeopleExchangeHost.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/InviteKey.h"
#include "kit/relay/BoxKeys.h"
#include "kit/relay/PosterRegistry.h"
#include "platform/SecretStore.h"

#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace plivok {

/// The own card as it is offered to others: its post is an invitation key registered on the relay, so
/// that whoever holds the card can post their own card back, and it carries a freshly signed proof.
/// A key is used again while it is at most 23 days old; a new one is registered at most once per
/// preparation, and when that fails an older key younger than 30 days keeps the card on offer. Main
/// thread; the secret store is used on `keychain`.
class InviteOffer {
public:
    using Posters = std::function<std::shared_ptr<PosterRegistry>(const UrlText& server)>;
    static constexpr auto posterKind = "invite";

    /// `changed` hears of every real change of the offered card or of the problem.
    InviteOffer(PeopleExchangeHost& host, SecretStore& secrets, QThreadPool& keychain, Posters posters,
                const Clock& clock, std::function<void()> changed);

    [[nodiscard]] const std::optional<DeviceCard>& invite() const { return invite_; }
    /// The card for nearby use: always the same as `invite`.
    [[nodiscard]] const std::optional<DeviceCard>& inviteNearby() const { return inviteNearby_; }
    /// Why there is no card to offer; nothing when there is one or nothing to say.
    [[nodiscard]] const std::optional<QString>& problem() const { return problem_; }
    [[nodiscard]] const std::optional<InviteKey>& current() const { return current_; }

    /// Brings the offered card in line with the own card. Callers for the same own card share one
    /// preparation; a preparation overtaken by a change of the own card publishes nothing.
    [[nodiscard]] Task<void> prepare();
    /// Registers the key in use again while it is younger than 30 days; a relay that refuses it for
    /// good makes it go, and with it the card that carried it, and a new one is prepared.
    [[nodiscard]] Task<void> keep(UrlText server, QString box, BoxKeys keys);

private:
    struct Run;

    [[nodiscard]] Task<void> make(std::optional<DeviceCard> own);
    void publish(std::optional<DeviceCard> card, std::optional<QString> problem, const std::optional<DeviceCard>& own);
    /// The key in use, else the stored one; nothing at all when the store cannot say.
    [[nodiscard]] Task<std::optional<std::optional<InviteKey>>> inUse();
    void set(std::optional<DeviceCard> invite, std::optional<QString> problem);

    PeopleExchangeHost& host_;
    SecretStore& secrets_;
    QThreadPool& keychain_;
    Posters posters_;
    const Clock& clock_;
    std::function<void()> changed_;
    Log log_{"ludzie"};

    std::optional<DeviceCard> invite_;
    std::optional<DeviceCard> inviteNearby_;
    std::optional<QString> problem_;
    std::optional<InviteKey> current_;
    std::optional<DeviceCard> preparingFor_;
    std::shared_ptr<Run> preparing_;
    Scope scope_;
};

} // namespace plivok
