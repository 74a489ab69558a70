#pragma once

#include "base/Clock.h"
#include "kit/identity/AgentEntry.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/model/RelayAccount.h"
#include "kit/people/Person.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

class ParcelSender;

/// What the Outbox reads and asks of the relay side. Main thread.
class OutboxPostbox {
public:
    virtual ~OutboxPostbox() = default;

    /// Absent until the relay side is set up.
    [[nodiscard]] virtual ParcelSender* sender() const = 0;
    /// The account senders may use; none while the relay refuses it.
    [[nodiscard]] virtual std::optional<RelayAccount> activeAccount() const = 0;
    /// This computer's mailbox, once known.
    [[nodiscard]] virtual std::optional<QString> box() const = 0;
    /// This computer's device key, once loaded.
    [[nodiscard]] virtual std::optional<Key32> ownKey() const = 0;
    /// Share id to the part of the parcel's objects uploaded, 0 to 1.
    [[nodiscard]] virtual const std::map<QString, double>& uploadProgress() const = 0;
    /// Shares whose upload failed and that nobody has settled yet.
    [[nodiscard]] virtual const std::map<QString, QString>& uploadFailures() const = 0;
    /// Ends the bookkeeping of a parcel's upload.
    virtual void settleUpload(const QString& share) = 0;
    /// Called with a share id when its upload failed; the Outbox sets it once.
    virtual void setUploadFailureHook(std::function<void(const QString&)> hook) = 0;

    [[nodiscard]] virtual std::vector<Person> people() const = 0;
    /// The cards of the owner's confirmed devices, in the device list's order.
    [[nodiscard]] virtual std::vector<DeviceCard> ownCards() const = 0;
    [[nodiscard]] virtual std::vector<AgentEntry> agents() const = 0;
    /// True when the agent's mailbox is known to be gone.
    [[nodiscard]] virtual bool agentGone(const QString& id) const = 0;
    /// Records that the agent's mailbox answered that it is gone.
    virtual void noteAgentGone(const QString& id, const QString& box, WallTime at) = 0;
    /// The name-server keys under which @names count.
    [[nodiscard]] virtual std::vector<QByteArray> trustedNameKeys() const = 0;
};

} // namespace plivok
