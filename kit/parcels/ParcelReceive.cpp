/*
 * Takes one delivery from its sealed key to files or a card handed to a hook. receive() settles
 * how far the sender is trusted, takes the share for itself, polls the relay until the share is
 * ready, checks sizes and description, then passes on to receiveCard() or receiveObjects(). A
 * returned outcome ends the delivery, while a thrown error goes to run(), which starts over with a
 * fresh Attempt. Shares handed over are kept in accepted_, so a second delivery of one only
 * repeats the outcome. Staged files live no longer than their attempt.
 */
#include "kit/parcels/ParcelReceiver.h"

#include "base/Await.h"
#include "base/Checked.h"
#include "base/CrossThread.h"
#include "base/Log.h"
#include "base/PrivateFile.h"
#include "base/Random.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/model/FileNames.h"
#include "kit/parcels/ArrivalKind.h"
#include "kit/parcels/ParcelAge.h"
#include "kit/parcels/ParcelSeal.h"
#include "kit/parcels/ParcelWatch.h"
#include "kit/parcels/ShareId.h"
#include "kit/relay/ObjectOpening.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayCrypto.h"
#include "kit/relay/RelayError.h"

#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"odbiornik"};

// Bounds each object, and the sum of both, for a sender not received in full: 40,000 and 30,000
// bytes pass singly but are refused together as 70,000.
constexpr std::int64_t strangerLimit = 65'536;
// Checked before the description is fetched, because openMeta() reads that file into memory whole.
constexpr std::int64_t largestMeta = 65'564;
constexpr std::int64_t largestCard = 65'536;
// A parcel whose sealed items total fewer bytes than this leaves downloadRate_ as it was, since so
// short a transfer says little about the speed.
constexpr std::int64_t rateFloor = 262'144;
constexpr std::int64_t versions[] = {1};

double seconds(Uptime span)
{
    return std::chrono::duration<double>(span).count();
}

// A missing or negative size counts as 0, so a stranger's share whose sizes are not filled in yet
// goes on being polled. Once the share is ready, receive() treats such a size as damage.
std::int64_t sizeOrZero(const ShareStatus::Object& object)
{
    return object.size && *object.size > 0 ? *object.size : 0;
}

/// The file's whole content. A file this device cannot read is its own fault, not the parcel's, so it is
/// thrown and the delivery is tried again.
QByteArray readWhole(const fs::path& file)
{
    auto bytes = PrivateFile::read(file);
    if (!bytes)
        throw fs::filesystem_error("read", file, std::make_error_code(std::errc::io_error));
    return *std::move(bytes);
}

// Errors are dropped, which lets destructors call this; a path that does not exist is not an error
// to begin with.
void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

/// Takes the name away at once and leaves freeing the file's blocks, which for a large file takes a
/// good part of a second, to the thread pool: the last descriptor to close pays for it.
void discard(const fs::path& file)
{
    // The descriptor has to be open before the name goes, or the remove itself would free the
    // blocks. If open() fails, the file is still removed, only with that cost paid on this thread.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::error_code ignored;
    fs::remove(file, ignored);
    if (fd >= 0) {
        QThreadPool* pool = QThreadPool::globalInstance();
        CrossThread::released(pool);
        pool->start([fd, pool] {
            CrossThread::acquired(pool);
            ::close(fd);
        });
    }
}

/// A share the relay no longer knows counts as received; one it reports gone is dropped without a
/// receipt. Any other refusal ends nothing.
std::optional<ReceiveOutcome> outcomeOfMissingShare(const RelayAPIError& refusal)
{
    switch (refusal.which()) {
    case RelayAPIError::Case::notFound:
        return ReceiveOutcome::received;
    case RelayAPIError::Case::gone:
        return ReceiveOutcome::discarded;
    // An empty result leaves the decision to the caller: receive() rethrows the refusal,
    // fetchObject() first singles out an invalid response.
    default:
        return std::nullopt;
    }
}

} // namespace

// All that one call of receive() learns about its delivery, shared with the helpers it awaits. It
// lives in that coroutine's frame, so a retry carries nothing over from the failed attempt.
struct ParcelReceiver::Attempt {
    Delivery delivery;
    // When the delivery was listed; the time passed since then is added to its age at the
    // hand-over.
    Uptime since{};
    // Set for known senders and agents only. It lets problem texts reach the user and is required
    // for an ask item.
    bool reports = false;
    // Without it the stranger limits apply and nothing but a lone card is accepted.
    bool full = false;
    bool agentKinds = false;
    bool viaLink = false;
    ShareKey key;
    fs::path parcel;
    fs::path work;
    ShareStatus status;
    std::optional<ShareMeta> meta;
    std::shared_ptr<ParcelWatch> watch;
    TaskRef reporter;
    // Sealed sizes by object number, filled once the share is ready: entry 0 is the description
    // and entry i + 1 belongs to item i.
    std::vector<std::int64_t> sizes;
};

/// Holds a share for one attempt at a time: two deliveries of one share would share its folders.
class ParcelReceiver::ShareLease {
public:
    // The constructor does not take the share; acquireShare() must have returned for it first.
    ShareLease(ParcelReceiver& receiver, QString share) : receiver_(receiver), share_(std::move(share)) {}
    ShareLease(const ShareLease&) = delete;
    ShareLease& operator=(const ShareLease&) = delete;
    ~ShareLease()
    {
        // The receiver sets dying_ before it cancels its tasks, so a frame unwound by that cancel
        // wakes no waiters and leaves the books alone.
        if (!receiver_.dying_)
            receiver_.releaseShare(share_);
    }

private:
    ParcelReceiver& receiver_;
    QString share_;
};

namespace {

/// Whatever an attempt staged goes with it, on every way out.
class Staged {
public:
    // The reporter is held by reference because startWatch() fills it in later; the Attempt that
    // owns it must therefore outlive this object.
    explicit Staged(TaskRef& reporter, fs::path parcel, fs::path work)
        : reporter_(reporter), parcel_(std::move(parcel)), work_(std::move(work))
    {
    }
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;
    ~Staged()
    {
        reporter_.cancel();
        removeQuietly(parcel_);
        removeQuietly(work_);
    }

private:
    TaskRef& reporter_;
    fs::path parcel_;
    fs::path work_;
};

/// Marks a delivery as resting while it lives.
class Resting {
public:
    // settle() does not count a delivery in this set as busy. The flag is held by reference, as
    // its value matters when the object is destroyed, not when it is made.
    Resting(QSet<QString>& set, const bool& dying, QString id) : set_(set), dying_(dying), id_(std::move(id))
    {
        set_.insert(id_);
    }
    Resting(const Resting&) = delete;
    Resting& operator=(const Resting&) = delete;
    ~Resting()
    {
        if (!dying_)
            set_.remove(id_);
    }

private:
    QSet<QString>& set_;
    const bool& dying_;
    QString id_;
};

// A lone card goes through receiveCard() and is never shown as incoming. A card among other items
// is handled by receiveObjects() like the rest.
bool singleCard(const ShareMeta& meta)
{
    return meta.items.size() == 1 && meta.items.front().kind == ItemKind::card;
}

} // namespace

// Returns an outcome instead of throwing, so that run() sends a receipt and does not try again.
// For strangers and links the parcel ends without a text, because reports is false for them.
Task<ReceiveOutcome> ParcelReceiver::damaged(const Attempt& attempt)
{
    if (attempt.reports && hooks_.problem)
        co_await hooks_.problem(ReceiverText::damagedParcel());
    co_return ReceiveOutcome::rejected;
}

// An empty result means the object is on disk. A value is the outcome of the whole delivery, and
// callers return it at once.
Task<std::optional<ReceiveOutcome>> ParcelReceiver::fetchObject(const Attempt& attempt, std::int64_t index,
                                                                std::int64_t size, fs::path to,
                                                                BoxClient::Progress progress)
{
    // co_await is not allowed inside a catch handler, so the handler only clears this flag and
    // damaged() is awaited after it. The other flags set around a try in these coroutines serve
    // the same end.
    bool served = true;
    try {
        co_await client_->downloadObject(attempt.delivery.share, index, size, to, std::move(progress));
    } catch (const RelayAPIError& refusal) {
        if (const auto outcome = outcomeOfMissingShare(refusal))
            co_return *outcome;
        // A reply that is shorter or longer than the listing says is what the parcel holds, not a fault
        // of this device: trying again would only fetch the same bytes.
        if (refusal.which() != RelayAPIError::Case::invalidResponse)
            throw;
        served = false;
    }
    if (!served)
        co_return co_await damaged(attempt);
    co_return std::nullopt;
}

// Needs attempt.meta. It runs at most once per attempt: from the status loop when the description
// can be read early, otherwise from receiveObjects().
void ParcelReceiver::startWatch(Attempt& attempt)
{
    // The watch is shared with the report task, so its time function captures the clock alone and
    // neither the receiver nor the attempt.
    Clock& clock = clock_;
    attempt.watch =
        std::make_shared<ParcelWatch>(attempt.delivery.id, attempt.delivery.from, *attempt.meta, attempt.viaLink,
                                      downloadRate_, [&clock] { return seconds(clock.uptime()); });
    attempt.watch->noteStatus(attempt.status);
    watching_.insert(attempt.delivery.id);
    attempt.reporter = scope_.spawn(report(attempt.delivery.id, attempt.watch));
}

// Loops until Staged cancels it. The first sleep means that a parcel finished within revealAfter
// is never shown, and later an update is sent only when the snapshot has changed.
Task<void> ParcelReceiver::report(QString id, std::shared_ptr<ParcelWatch> watch)
{
    co_await clock_.sleep(timing.revealAfter);
    std::optional<IncomingParcel> last;
    for (;;) {
        IncomingParcel now = watch->snapshot();
        if (now != last) {
            last = now;
            // The end of a run takes the id out of watching_ before it announces the end, so a
            // late tick cannot bring the parcel back on screen.
            if (started_ && watching_.contains(id)) {
                // Noted before the hook is awaited: even if this task is cancelled during the
                // call, the run knows that it has to announce an end.
                shown_.insert(id);
                if (hooks_.incoming)
                    co_await hooks_.incoming(IncomingParcelEvent::progressOf(std::move(now)));
            }
        }
        co_await clock_.sleep(timing.reportEvery);
    }
}

Task<std::optional<ReceiveOutcome>> ParcelReceiver::receive(Delivery delivery, Uptime since)
{
    // The share was handed over before, for example under another delivery id, so nothing is
    // fetched and run() only has the receipt to send.
    if (accepted_.contains(delivery.share))
        co_return ReceiveOutcome::received;

    Attempt attempt;
    attempt.delivery = delivery;
    attempt.since = since;
    // A link delivery does not ask the trust hook. It is received in full, but reports stays false
    // and kindsAllowed() holds it to stricter rules.
    if (links_ && delivery.via == QStringLiteral("link")) {
        attempt.full = attempt.viaLink = true;
    } else {
        // With no trust hook set, the sender counts as unknown.
        const SenderTrust trust = hooks_.trust ? co_await hooks_.trust(delivery.from) : SenderTrust::unknown;
        switch (trust) {
        case SenderTrust::held:
            co_return ReceiveOutcome::held;
        case SenderTrust::known:
            attempt.reports = attempt.full = true;
            break;
        case SenderTrust::agent:
            attempt.reports = attempt.full = attempt.agentKinds = true;
            break;
        case SenderTrust::unknown:
            break;
        }
    }

    // The share id becomes a folder name under staging_ below, so its form is checked before any
    // path is built from it.
    if (!isShareId(delivery.share))
        co_return co_await damaged(attempt);
    bool opened = false;
    try {
        attempt.key =
            ParcelSeal::open(delivery.sealed, delivery.from, identity_.privateKey(), delivery.share, keys_.box);
        opened = true;
    } catch (const ParcelSealError&) {
        log.notice("bilet paczki się nie otwiera");
    }
    if (!opened)
        co_return co_await damaged(attempt);

    co_await acquireShare(delivery.share);
    const ShareLease lease{*this, delivery.share};
    if (accepted_.contains(delivery.share))
        co_return ReceiveOutcome::received; // another delivery of the same share handed it over meanwhile

    // Opened files are published into the parcel folder under their final names; sealed objects
    // and unfinished files stay in the work folder.
    attempt.parcel = staging_ / delivery.share.toStdString();
    attempt.work = staging_ / (delivery.share + QStringLiteral(".work")).toStdString();
    for (const fs::path& folder : {attempt.parcel, attempt.work}) {
        // Clears what an attempt left behind if it ended without its destructors running, such as
        // when the process was killed.
        removeQuietly(folder);
        fs::create_directories(folder);
    }
    // Declared after the lease and so destroyed before it: the folders are gone by the time
    // another delivery of this share can create them again.
    const Staged staged{attempt.reporter, attempt.parcel, attempt.work};
    const fs::path metaFile = attempt.work / "meta";

    // Checks of the description that do not need the object sizes of a ready share.
    const auto metaRules = [&](std::size_t objects) {
        const ShareMeta& meta = *attempt.meta;
        // One object is the description and each item has one of its own, so 3 items need exactly
        // 4 objects.
        return !meta.items.empty() && objects == meta.items.size() + 1;
    };
    // Each object holds exactly the sealed form of the plain size its item declares.
    const auto sizesAgree = [&] {
        const std::vector<ShareMeta::Item>& items = attempt.meta->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].size < 0)
                return false;
            try {
                if (RelayCrypto::sealedSize(items[i].size) != attempt.sizes[i + 1])
                    return false;
            } catch (const ArithmeticError&) {
                return false;
            }
        }
        return true;
    };
    // A known sender may send any kind, an agent the plain kinds and asks, a link the plain kinds
    // only and with a sent time. An unknown sender passes here as well, but further down only a
    // lone card is let through.
    const auto kindsAllowed = [&] {
        const ShareMeta& meta = *attempt.meta;
        const UnixTime now = UnixTime::from(clock_.now());
        if (ParcelAge::isTooOld(meta.sent, now))
            return false;
        for (const ShareMeta::Item& item : meta.items) {
            const ItemKind k = item.kind;
            const bool plain =
                k == ItemKind::photo || k == ItemKind::video || k == ItemKind::file || k == ItemKind::text;
            if (attempt.agentKinds && !plain && k != ItemKind::ask)
                return false;
            if (attempt.viaLink && !plain)
                return false;
        }
        return !attempt.viaLink || meta.sent.has_value();
    };
    // Reads and opens the description. Nothing when it is damaged.
    const auto openMeta = [&]() -> bool {
        // A disk failure leaves here as a filesystem_error and is retried; only RelayError and
        // JsonError from the opening count as damage.
        const QByteArray sealed = readWhole(metaFile);
        try {
            attempt.meta = RelayCrypto::openMeta(sealed, attempt.key, versions);
        } catch (const RelayError&) {
            return false;
        } catch (const JsonError&) {
            return false;
        }
        return true;
    };

    for (;;) {
        try {
            attempt.status = co_await client_->shareStatus(delivery.share);
        } catch (const RelayAPIError& refusal) {
            if (const auto outcome = outcomeOfMissingShare(refusal))
                co_return *outcome;
            throw;
        }
        const auto& objects = attempt.status.objects;
        // Repeated on every poll, because objects and sizes may still appear while the share is
        // not ready. More than two objects are refused outright, since a lone card needs just the
        // description and one item.
        if (!attempt.full) {
            const std::int64_t first = objects.empty() ? 0 : sizeOrZero(objects[0]);
            const std::int64_t second = objects.size() == 2 ? sizeOrZero(objects[1]) : 0;
            if (objects.size() > 2 || first > strangerLimit || second > strangerLimit || first + second > strangerLimit)
                co_return ReceiveOutcome::rejected;
        }
        // Once object 0 has arrived completely, the description is fetched while the items are
        // still being uploaded, so that progress can be shown early. Strangers' descriptions wait
        // until the share is ready.
        if (attempt.full && !attempt.meta && attempt.status.state != QStringLiteral("ready") && objects.size() >= 2
            && objects[0].size && *objects[0].size >= 0 && *objects[0].size == objects[0].received) {
            if (*objects[0].size > largestMeta)
                co_return co_await damaged(attempt);
            if (const auto outcome = co_await fetchObject(attempt, 0, *objects[0].size, metaFile))
                co_return *outcome;
            // The object count can be checked already, but sizesAgree() has to wait, as
            // attempt.sizes is still empty.
            if (!openMeta() || !metaRules(attempt.status.objects.size()))
                co_return co_await damaged(attempt);
            if (!kindsAllowed())
                co_return ReceiveOutcome::rejected;
            if (!singleCard(*attempt.meta))
                startWatch(attempt);
        }
        if (attempt.watch)
            attempt.watch->noteStatus(attempt.status);
        if (attempt.status.state == QStringLiteral("ready"))
            break;
        // Lives for this one sleep only, so the delivery counts as busy again during the next
        // poll.
        const Resting resting{resting_, dying_, delivery.id};
        co_await clock_.sleep(attempt.watch ? timing.watchEvery : timing.statusEvery);
    }

    const auto& objects = attempt.status.objects;
    // A usable share has a description and at least one item, and every object states a size that
    // is not negative.
    bool ready = objects.size() >= 2 && objects[0].size && *objects[0].size <= largestMeta;
    std::int64_t total = 0;
    for (const ShareStatus::Object& object : objects) {
        ready = ready && object.size && *object.size >= 0;
        if (!ready)
            break;
        attempt.sizes.push_back(*object.size);
        try {
            // The sum itself is not used. Proving that it fits lets receiveObjects() add up the
            // same sizes without checks.
            total = checkedAdd(total, *object.size);
        } catch (const ArithmeticError&) {
            ready = false;
        }
    }
    if (!ready)
        co_return co_await damaged(attempt);

    // The result is not used, so a refusal can only come as an exception; it ends the attempt
    // before it queues for a slot.
    ReceiveSpace::check(freeSpace ? freeSpace(staging_) : std::nullopt, attempt.sizes);
    // Taken only now, so a share that waits long for its upload holds no slot. The early fetch of
    // the description above runs without one.
    co_await acquireSlot();
    SlotLease slot{*this};

    if (!attempt.meta) {
        if (const auto outcome = co_await fetchObject(attempt, 0, attempt.sizes[0], metaFile))
            co_return *outcome;
        if (!openMeta())
            co_return co_await damaged(attempt);
    }
    // metaRules() must come first: it proves that there is one size per item, which sizesAgree()
    // relies on when it reads entry i + 1. A description opened early is checked again too, since
    // the object count may have changed.
    if (!metaRules(objects.size()) || !sizesAgree())
        co_return co_await damaged(attempt);
    if (!kindsAllowed())
        co_return ReceiveOutcome::rejected;

    const ShareMeta& meta = *attempt.meta;
    const auto asks = std::ranges::count(meta.items, ItemKind::ask, &ShareMeta::Item::kind);
    // An ask must be the only one in its parcel, be small enough, and come from a sender with
    // reports set whom the askers hook accepts. A missing hook refuses it.
    if (asks > 0) {
        const auto ask = std::ranges::find(meta.items, ItemKind::ask, &ShareMeta::Item::kind);
        if (!attempt.reports || asks != 1 || ask->size > ArrivalKind::maxAsk || !hooks_.askers
            || !co_await hooks_.askers(delivery.from))
            co_return ReceiveOutcome::rejected;
    }
    // Stands before the check of full because a lone card is the one thing an unknown sender can
    // deliver.
    if (singleCard(meta))
        co_return co_await receiveCard(attempt, attempt.sizes[1]);
    if (!attempt.full)
        co_return ReceiveOutcome::rejected;
    co_return co_await receiveObjects(attempt);
}

// Fetches, opens and publishes the items one after another, then hands them over together. If one
// fails, none is delivered, and Staged removes those already published.
Task<std::optional<ReceiveOutcome>> ParcelReceiver::receiveObjects(Attempt& attempt)
{
    if (!attempt.watch)
        startWatch(attempt);
    const Delivery& delivery = attempt.delivery;
    std::int64_t total = 0;
    for (std::size_t n = 1; n < attempt.sizes.size(); ++n)
        total += attempt.sizes[n];
    const Uptime t0 = clock_.uptime();

    std::vector<ReceivedParcel::Item> items;
    const std::vector<ShareMeta::Item> described = attempt.meta->items;
    for (std::size_t i = 0; i < described.size(); ++i) {
        const auto n = std::int64_t(i + 1);
        // The names in the work folder are built from the item number; the name the sender chose
        // is used only for the published file, after FileNames::safe().
        const fs::path object = attempt.work / ("obj-" + std::to_string(n));
        const fs::path plain =
            attempt.work / ("plain-" + std::to_string(n) + "-" + Random::bytes(6).toHex().toStdString());
        const std::int64_t sealedSize = attempt.sizes[std::size_t(n)];
        // Each segment is opened as soon as it is on disk, so the object is whole soon after its last byte.
        const auto opening = std::make_shared<ObjectOpening>(object, sealedSize, plain, attempt.key, n);
        const std::shared_ptr<ParcelWatch> watch = attempt.watch;
        // The callback holds shared pointers by value, so the opening and the watch last as long
        // as the download may report bytes.
        if (const auto outcome =
                co_await fetchObject(attempt, n, sealedSize, object, [watch, opening, n](std::int64_t bytes) {
                    opening->reached(bytes);
                    watch->noteFetched(n, bytes);
                }))
            co_return *outcome;

        bool opened = true;
        try {
            co_await opening->finish();
        } catch (const RelayError&) {
            opened = false; // the parcel's fault; any failure of this device's disk passes on and is tried again
        }
        if (!opened)
            co_return co_await damaged(attempt);
        // Removed before the next item is fetched, so sealed objects do not pile up beside the
        // opened files.
        discard(object);
        // Every segment opened, so the bytes made exactly the size the description declares (their
        // sealed sizes were checked against it): a file of any other size was cut by this device's disk.
        std::error_code sizeError;
        const auto written = fs::file_size(plain, sizeError);
        if (sizeError || std::int64_t(written) != described[i].size)
            throw fs::filesystem_error("the opened file is not whole", plain,
                                       sizeError ? sizeError : std::make_error_code(std::errc::io_error));

        fs::path target;
        // The name found by unique() can be taken before the file is published. In that case
        // nothing is replaced and another name is sought; any other error ends the attempt.
        for (;;) {
            target = FileNames::unique(FileNames::safe(described[i].name), attempt.parcel);
            try {
                PrivateFile::publishNoReplace(plain, target);
                break;
            } catch (const PrivateFileError& error) {
                if (error.reason() != PrivateFileError::Case::exists)
                    throw;
            }
        }
        const std::int64_t bytes = described[i].size;
        items.push_back({target, QString::fromStdString(target.filename().string()),
                         ArrivalKind::of(described[i].kind, bytes), bytes});
    }

    // For example, 1,000,000 sealed bytes in 4 seconds give a rate of 250,000 bytes per second.
    // The time includes opening and publishing, and the check for more than 0 guards the division.
    const double elapsed = seconds(clock_.uptime() - t0);
    if (total >= rateFloor && elapsed > 0)
        downloadRate_ = double(total) / elapsed;

    ReceivedParcel parcel;
    parcel.delivery = delivery.id;
    parcel.share = delivery.share;
    parcel.from = delivery.from;
    parcel.items = std::move(items);
    // A delivery that was 30 seconds old when listed and took 12 more is handed over with an age
    // of 42.
    parcel.age = delivery.age + std::max(0.0, seconds(clock_.uptime() - attempt.since));
    if (attempt.meta->sent)
        parcel.sent = UnixTime{double(*attempt.meta->sent)};
    parcel.viaLink = attempt.viaLink;
    if (attempt.viaLink)
        parcel.signature = attempt.meta->signature;
    else
        parcel.capsule = attempt.meta->capsule;
    // The hook must have secured the files by the time it returns, because Staged deletes the
    // parcel folder when the attempt ends. If it throws, the share is not yet in accepted_ and the
    // whole attempt is repeated.
    if (hooks_.deliver)
        co_await hooks_.deliver(std::move(parcel));
    accepted_.insert(delivery.share);
    co_return ReceiveOutcome::received;
}

Task<ReceiveOutcome> ParcelReceiver::receiveCard(Attempt& attempt, std::int64_t size)
{
    if (size > largestCard)
        co_return co_await damaged(attempt);
    const Delivery& delivery = attempt.delivery;
    const fs::path object = attempt.work / "obj-1";
    if (const auto outcome = co_await fetchObject(attempt, 1, size, object))
        co_return *outcome;
    const fs::path plain = attempt.work / "card";
    const ShareKey key = attempt.key;
    bool opened = true;
    try {
        // The paths and the key are copied into the lambda, so the other thread does not touch
        // this coroutine's frame. The last argument is the object's number in the share.
        co_await offThread([object, plain, key] { RelayCrypto::decryptFile(object, plain, key, 1); });
    } catch (const RelayError&) {
        opened = false;
    }
    if (!opened)
        co_return co_await damaged(attempt);
    const QByteArray json = readWhole(plain);
    std::optional<DeviceCard> card;
    try {
        // Unreadable JSON leaves the card empty, and the next check treats that like a card of the
        // wrong sender.
        card = DeviceCard::fromJson(json);
    } catch (const DeviceCardError&) {
    }
    // The card has to carry the same public key that the delivery came from, so one device cannot
    // introduce itself with the card of another.
    if (!card || bytesOf(card->pub) != QByteArrayView(delivery.from))
        co_return co_await damaged(attempt);
    if (hooks_.card)
        co_await hooks_.card(*card, delivery.from, delivery.via);
    accepted_.insert(delivery.share);
    co_return ReceiveOutcome::received;
}

} // namespace plivok
