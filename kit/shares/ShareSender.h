#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/model/ShareSource.h"
#include "kit/relay/ActiveShare.h"
#include "kit/relay/Lifetimes.h"
#include "kit/relay/RelayClient.h"
#include "kit/relay/RelayStore.h"
#include "kit/relay/UploadQueueing.h"
#include "kit/shares/ShareMedia.h"
#include "kit/shares/ShareSenderError.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace plivok {

/// Puts files on the relay as a web share: creates the share with its key and record, turns the files
/// into cleaned, packed and encrypted objects with the sealed description as object 0, hands them to
/// the upload queue, and withdraws the share with everything the device keeps of it.
///
/// A share's folder tells how far a preparation came: a marker means it is complete and its objects are
/// only queued again; a "claim" or an object without a marker means one was cut off, and only
/// withdrawing clears it. One preparation per share at a time, also across processes: the folder is
/// locked while it works, and the claim is made exclusively before the first object is written. Lives on
/// one thread; the heavy work runs off it.
class ShareSender {
public:
    static constexpr std::int64_t maxSealedBytes = std::int64_t{2'147'483'648};
    /// What object 0 is counted as before its size is known.
    static constexpr std::int64_t metaAllowance = 65'564;

    /// Every reference must outlive the sender; the client's account makes the shares and their uploads.
    ShareSender(RelayClient& client, RelayStore& store, UploadQueueing& queue, ShareMedia media, Clock& clock);

    /// A new share on the relay for `itemCount` files, its key stored and its record added to the list.
    /// When the key or the record cannot be written, the key, the password and the relay's share go again
    /// before the error is thrown. RelayAPIError invalidResponse for a share id that is not 22 base64url
    /// characters.
    [[nodiscard]] Task<ActiveShare> createShare(std::int64_t itemCount, ShareTTL ttl, QString title,
                                                std::optional<std::int64_t> bytes = std::nullopt);
    /// Fills the share with the sources, in their order, and queues its objects. `progress` runs from 0 to
    /// 1 on the calling thread. Throws ShareSenderError, `changed` for a source that changed while it was
    /// cleaned; NotAFileError for a source that is not a regular file, before anything reads it; and the
    /// errors of the disk, cleaning and sealing.
    [[nodiscard]] Task<void> prepare(std::vector<ShareSource> sources, ActiveShare share,
                                     std::function<void(double)> progress);
    /// Never fails: every step is taken even when the one before could not be. It wins over a preparation
    /// of the share under way: that one writes and queues nothing more, and ends with `withdrawn`.
    [[nodiscard]] Task<void> withdraw(ActiveShare share);

private:
    struct Work;

    [[nodiscard]] Task<void> build(std::vector<ShareSource> sources, QString id, ShareKey key,
                                   std::filesystem::path folder, std::function<void(double)> progress);

    RelayClient& client_;
    RelayStore& store_;
    UploadQueueing& queue_;
    ShareMedia media_;
    Clock& clock_;
    /// Shares being prepared by this sender.
    std::set<QString> active_;
    /// Shares this sender has withdrawn: none of them is prepared again.
    std::set<QString> withdrawn_;
};

} // namespace plivok
