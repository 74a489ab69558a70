#pragma once

#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/model/RelayAccount.h"
#include "kit/model/ShareSource.h"

#include <QString>

#include <optional>

namespace plivok {

/// What asking a phone needs of the relay side. Main thread.
class AskPost {
public:
    virtual ~AskPost() = default;
    /// False until parcels can be sent.
    [[nodiscard]] virtual bool canSend() const = 0;
    /// The account a send may use; nothing while there is none that the relay takes.
    [[nodiscard]] virtual std::optional<RelayAccount> account() const = 0;
    /// Sends the one file to the device, uncleaned and with no capsule; gives the parcel's share id.
    virtual Task<QString> send(ShareSource source, DeviceCard to, QString title,
                               std::optional<RelayAccount> account) = 0;
    /// The upload of that share is no longer shown anywhere.
    virtual void settleUpload(const QString& share) = 0;
};

} // namespace plivok
