#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/SenderTrust.h"
#include "kit/parcels/IncomingParcel.h"
#include "kit/parcels/ReceiveError.h"
#include "kit/parcels/ReceiveOutcome.h"
#include "kit/parcels/ReceivedParcel.h"
#include "kit/parcels/Recent.h"
#include "kit/parcels/Timing.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/BoxKeys.h"
#include "kit/relay/Delivery.h"
#include "kit/relay/ShareKey.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

class ParcelWatch;

/// The receiving half of the relay road. It lists this device's mailbox, runs every delivery to its end
/// (sender, ticket, upload, description, downloads, decryption, hand-over) and only then answers the relay
/// with a receipt, so the relay learns that a parcel arrived only once its owner holds it. Refusals are
/// answered "rejected"; failures of this device (a full disk, a folder it cannot write) are tried again and
/// never lose the parcel. One attempt per share runs at a time; at most three parcels download at once.
///
/// Lives on one thread's event loop, which runs every step; decryption runs off it. It says everything
/// through its hooks, and nothing is kept across its life.
class ParcelReceiver {
public:
    static constexpr int slotCount = 3;
    static constexpr qsizetype finishedLimit = 1000;
    static constexpr qsizetype acceptedLimit = 500;
    static constexpr qsizetype stuckLimit = 100;

    struct Hooks {
        /// The verdict on a sender key.
        std::function<Task<SenderTrust>(QByteArray)> trust;
        /// Takes the parcel; its files must be moved or copied before it returns. An error leaves the
        /// delivery to be tried again.
        std::function<Task<void>(ReceivedParcel)> deliver;
        /// A device card that came as a parcel, with the sender key and how it came.
        std::function<Task<void>(DeviceCard, QByteArray, std::optional<QString>)> card;
        /// One of the texts of ReceiverText, or its mailboxGone word.
        std::function<Task<void>(QString)> problem;
        std::function<Task<void>(IncomingParcelEvent)> incoming;
        /// Whether a sender may ask this device for something.
        std::function<Task<bool>(QByteArray)> askers;
    };

    /// `staging` is this receiver's own folder. `client` and `clock` must outlive it. With `links`, a
    /// delivery that came by link is taken as a link parcel without asking who sent it.
    ParcelReceiver(BoxKeys keys, DeviceIdentity identity, std::filesystem::path staging,
                   std::shared_ptr<BoxClient> client, Clock& clock, Hooks hooks, bool links = false);
    ~ParcelReceiver();
    ParcelReceiver(const ParcelReceiver&) = delete;
    ParcelReceiver& operator=(const ParcelReceiver&) = delete;

    Timing timing;
    std::function<std::optional<std::int64_t>(const std::filesystem::path&)> freeSpace = &ReceiveSpace::volumeFree;

    void start();
    /// Stops every run at once; what they staged goes, and nothing is answered for them.
    void stop();
    /// Lists again now, and ends the short pauses of runs waiting to try again.
    void listNow();
    /// Waits up to `within` until nothing is being worked on and the mailbox looks quiet; gives the sender
    /// keys of deliveries still at work, sorted by delivery id.
    [[nodiscard]] Task<std::vector<QByteArray>> settle(Duration within);

    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] int generation() const { return generation_; }
    [[nodiscard]] std::int64_t cursor() const { return cursor_; }
    [[nodiscard]] std::size_t queued() const { return queued_.size(); }
    [[nodiscard]] bool isFinished(const QString& delivery) const { return finished_.contains(delivery); }
    /// The delivery waits between two looks at its share.
    [[nodiscard]] bool isResting(const QString& delivery) const { return resting_.contains(delivery); }
    [[nodiscard]] int downloading() const { return downloading_; }
    [[nodiscard]] std::optional<double> downloadRate() const { return downloadRate_; }

    [[nodiscard]] static QString damagedParcelText() { return ReceiverText::damagedParcel(); }
    [[nodiscard]] static QString receiveFailedText() { return ReceiverText::receiveFailed(); }
    [[nodiscard]] static QString noSpaceText() { return ReceiverText::noSpace(); }

private:
    struct Stuck {
        int failures = 0;
        int rounds = 0;
        std::optional<Uptime> retryAt;
        bool reported = false;
    };
    struct Attempt;
    class RunEnd;
    class SlotLease;
    class ShareLease;

    Task<void> listLoop();
    void startPending();
    Task<void> run(Delivery delivery, Uptime listed, int generation);
    Task<void> finish(Delivery delivery, std::optional<ReceiveOutcome> outcome, int generation);

    Task<std::optional<ReceiveOutcome>> receive(Delivery delivery, Uptime since);
    Task<std::optional<ReceiveOutcome>> receiveObjects(Attempt& attempt);
    Task<ReceiveOutcome> receiveCard(Attempt& attempt, std::int64_t size);
    /// A reply that disagrees with the listing ends the attempt as a damaged parcel.
    Task<std::optional<ReceiveOutcome>> fetchObject(const Attempt& attempt, std::int64_t index, std::int64_t size,
                                                    std::filesystem::path to, BoxClient::Progress progress = {});
    Task<ReceiveOutcome> damaged(const Attempt& attempt);
    void startWatch(Attempt& attempt);

    Task<bool> noteFailure(Delivery delivery, std::exception_ptr error);
    void clearStuck(const QString& id);
    Task<void> pause(Duration duration);
    Task<void> pauseUntil(Uptime deadline);
    void wakeSleepers();
    Task<void> acquireSlot();
    void releaseSlot();
    Task<void> acquireShare(QString share);
    void releaseShare(const QString& share);
    Task<void> report(QString id, std::shared_ptr<ParcelWatch> watch);

    BoxKeys keys_;
    DeviceIdentity identity_;
    std::filesystem::path staging_;
    std::shared_ptr<BoxClient> client_;
    Clock& clock_;
    Hooks hooks_;
    bool links_;

    bool started_ = false;
    bool dying_ = false;
    int generation_ = 0;
    std::int64_t cursor_ = 0;
    TaskRef loop_;
    std::deque<std::pair<Delivery, Uptime>> pending_;
    QSet<QString> queued_;
    std::map<QString, TaskRef> running_;
    int downloading_ = 0;
    std::deque<Completion<void>> slotWaiters_;
    Recent finished_{finishedLimit};
    Recent accepted_{acceptedLimit};
    std::uint64_t nextSleeper_ = 0;
    std::map<std::uint64_t, Completion<void>> sleepers_;
    std::map<QString, Stuck> stuck_;
    std::deque<QString> stuckOrder_;
    QSet<QString> watching_;
    QSet<QString> shown_;
    std::optional<double> downloadRate_;
    int listsStarted_ = 0;
    int lists_ = 0;
    std::optional<Uptime> listingSince_;
    QSet<QString> resting_;
    std::map<QString, QByteArray> senders_;
    QSet<QString> busyShares_;
    std::map<QString, std::vector<Completion<void>>> shareWaiters_;
    Scope scope_;
};

/// A download slot held while it lives.
class ParcelReceiver::SlotLease {
public:
    explicit SlotLease(ParcelReceiver& receiver) : receiver_(&receiver) {}
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;
    ~SlotLease()
    {
        if (receiver_ && !receiver_->dying_)
            receiver_->releaseSlot();
    }

private:
    ParcelReceiver* receiver_;
};

} // namespace plivok
