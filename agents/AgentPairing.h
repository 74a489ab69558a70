#pragma once

#include "agents/AgentLink.h"
#include "agents/AgentStore.h"
#include "base/Clock.h"
#include "base/Json.h"
#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/parcels/SentParcel.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/BoxKeys.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

namespace plivok {

class AgentPairingError : public std::exception {
public:
    enum class Case {
        wrongServer,  ///< the link names another relay than this device's; `server` is this device's
        expired,      ///< the offer ended, nothing is under way, or the hello was not taken in time
        alreadyAdded, ///< an active entry has the agent's id
        noAccount,    ///< no relay account token
        rejected,     ///< a derivation failed, the hello was refused or is gone, or the pairing was cancelled
        tooManyBoxes, ///< the relay takes no further mailbox for the account
        badLink,      ///< the link's mailbox is this device's own or a stored agent's
    };
    explicit AgentPairingError(Case which, QString server = {}) : which_(which), server_(std::move(server)) {}
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const QString& server() const { return server_; }
    [[nodiscard]] const char* what() const noexcept override { return "agent pairing failed"; }

    friend bool operator==(const AgentPairingError& a, const AgentPairingError& b)
    {
        return a.which_ == b.which_ && a.server_ == b.server_;
    }

private:
    Case which_;
    QString server_;
};

/// Pairs a coding agent from its link over the relay: places the agent's mailbox under the owner's
/// account with a post id, lets the agent post into this device's mailbox, sends it a hello with a
/// fresh seed, a new read key for its mailbox and this device's card, and gives four emoji to compare.
/// On the owner's confirmation the agent is stored for all the owner's devices, and once the agent has
/// taken the hello its mailbox is switched to the new key. Every failure before that undoes what the
/// relay was told; only a failed switch stays, for a later resume. The state under way goes to
/// `persist` after every change, so a pairing survives a restart. One pairing per instance, on one
/// thread; the instance must outlive its tasks.
class AgentPairing {
public:
    struct Timing {
        /// Between two questions about the hello.
        Duration poll = std::chrono::seconds{1};
        /// How long after the offer's end the hello may still be taken.
        std::chrono::seconds grace{120};
    };

    /// The pairing under way. It holds the seed and the agent's next key: keep it private.
    struct Pending {
        AgentLink link;
        QString post;
        QString seed;
        QString newKey;
        SentParcel sent;
        bool confirmed = false;

        static auto json()
        {
            return Json::fields(Json::field("link", &Pending::link), Json::field("post", &Pending::post),
                                Json::field("seed", &Pending::seed), Json::field("newKey", &Pending::newKey),
                                Json::field("sent", &Pending::sent), Json::field("confirmed", &Pending::confirmed));
        }

        friend bool operator==(const Pending&, const Pending&) = default;
    };
    using Persist = std::function<void(const std::optional<Pending>&)>;

    struct Parts {
        DeviceIdentity identity;
        /// This device's own card: its id, kind, name, server and asks are used.
        DeviceCard me;
        BoxKeys keys;
        std::optional<QString> token;
        /// For this device's relay; it and the sender must outlive the pairing.
        BoxClient& client;
        ParcelSender& sender;
        AgentStore store;
        Clock& clock;
        /// Private scratch space for the hello's files.
        std::filesystem::path work;
        Persist persist;
        Timing timing{};
    };

    AgentPairing(AgentLink link, Parts parts);

    [[nodiscard]] const AgentLink& link() const { return link_; }
    [[nodiscard]] const std::optional<Pending>& pending() const { return pending_; }

    /// Up to the hello; gives the four emoji (none when they cannot be made).
    [[nodiscard]] Task<QStringList> pair();
    /// Stores the agent and waits until it has taken the hello and its mailbox has the new key.
    [[nodiscard]] Task<void> confirm();
    /// Undoes the pairing under way; never fails.
    [[nodiscard]] Task<void> cancel();

    /// Goes on with a stored state after a restart: a confirmed one waits for the hello again, any
    /// other is undone.
    [[nodiscard]] static Task<void> resume(Pending pending, Parts parts);

    /// The address as text, lower case, without trailing "/".
    [[nodiscard]] static QString normalizedServer(const UrlText& server);

private:
    [[nodiscard]] Task<SentParcel> sendHello(QString post, QString seed, QString newKey, DeviceCard hello);
    [[nodiscard]] Task<void> finishDelivery();
    [[nodiscard]] Task<void> abandon();
    [[nodiscard]] Task<void> undoRegistration(QString contactPost);
    void setPending(std::optional<Pending> pending);

    AgentLink link_;
    Parts parts_;
    std::optional<Pending> pending_;
};

} // namespace plivok
