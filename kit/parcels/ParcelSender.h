#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/media/SanitizedFile.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/RelayAccount.h"
#include "kit/model/ShareSource.h"
#include "kit/parcels/CardSender.h"
#include "kit/parcels/ParcelSenderError.h"
#include "kit/parcels/SentParcel.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/ShareKey.h"
#include "kit/relay/UploadQueueing.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// Turns files into an end-to-end encrypted parcel for one recipient device: a fresh share id and key,
/// optionally cleaned copies, one object per file, the sealed description as object 0, the ticket for the
/// recipient, the post on the recipient's relay and the objects handed to the upload queue. The relay learns
/// the object count, their bytes, the recipient's mailbox and post and this device's key; names, types and
/// the title stay inside the seals. Holds no state of its own, so sends may run at the same time, each under
/// its own share id; encryption runs off the calling thread.
class ParcelSender final : public CardSender {
public:
    static constexpr qsizetype maxFiles = 100;
    static constexpr std::int64_t maxBytes = std::int64_t{2'147'483'648};

    /// Writes the cleaned copy of one file inside the given folder.
    using Sanitizer = std::function<Task<SanitizedFile>(ShareSource, std::filesystem::path)>;
    /// The relay client for a server.
    using Clients = std::function<std::shared_ptr<BoxClient>(const UrlText&)>;

    ParcelSender(DeviceIdentity identity, UploadQueueing& queue, std::filesystem::path workFolder, Clients clients,
                 Sanitizer sanitizer, std::function<WallTime()> now);

    /// `clean` asks for every file's metadata to be taken out first. The account's token goes with the post
    /// only to the account's own server. A source that is not a regular file fails as NotAFileError before
    /// anything reads it; one that changes while it is cleaned or encrypted fails as
    /// ParcelSenderError::changed.
    [[nodiscard]] Task<SentParcel> send(std::vector<ShareSource> sources, DeviceCard to, QString title, bool clean,
                                        std::optional<RelayAccount> account, std::optional<CapsuleTerm> capsule,
                                        std::optional<UnixTime> opensAt, std::function<void(double)> progress);
    /// Once the parcel is past waiting, its uploads stop and its folder goes.
    [[nodiscard]] Task<ParcelState> state(SentParcel parcel);
    /// Never fails: the uploads stop and the folder goes even when the relay cannot be told.
    [[nodiscard]] Task<void> withdraw(SentParcel parcel);
    [[nodiscard]] Task<void> setActivity(std::optional<QString> handle, SentParcel parcel);
    [[nodiscard]] Task<void> setOpening(std::optional<UnixTime> at, SentParcel parcel);

    /// The card as "wizytowka.json", uncleaned and without an account.
    [[nodiscard]] Task<SentParcel> send(DeviceCard card, DeviceCard to) override;

    [[nodiscard]] std::filesystem::path shareFolder(const QString& share) const;

private:
    struct Prepared;
    [[nodiscard]] Task<Prepared> prepare(std::vector<ShareSource> sources, std::filesystem::path folder, ShareKey key,
                                         bool clean, std::optional<CapsuleTerm> capsule,
                                         std::function<void(double)> progress);

    DeviceIdentity identity_;
    UploadQueueing& queue_;
    std::filesystem::path workFolder_;
    Clients clients_;
    Sanitizer sanitizer_;
    std::function<WallTime()> now_;
};

} // namespace plivok
