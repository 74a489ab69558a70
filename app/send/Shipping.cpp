/*
 * Drives each sending from the click to its end. send() and retry() put a new Shipment at the
 * front of list_ through start(), which spawns ship() to prepare the files and hand them to the
 * relay. Once a parcel exists, the watch loop asks the relay for its state through refresh() and
 * apply() while the Outbox is visible. list_ is the state they share, and it can change during
 * each co_await, so coroutines hold copies and go back through find() or update() by id. A parcel
 * obtained for a shipment that is no longer listed is withdrawn.
 */
#include "app/send/Shipping.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "kit/media/MediaSanitizerError.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/parcels/SendFailure.h"
#include "kit/relay/RelayAPIError.h"

#include <cmath>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"wysyłanie"};

// Needs a non-null pointer, as rethrow_exception does; the callers pass only what they caught. Any
// other kind of exception counts as "not gone".
bool isRecipientGone(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ParcelSenderError& refusal) {
        return refusal.which() == ParcelSenderError::Case::recipientGone;
    } catch (...) {
        return false;
    }
}

// A file that the cleaner refused, rather than one it could not reach or a helper that failed.
bool refusedByCleaner(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MediaSanitizerError& refusal) {
        // These two reasons say nothing about the file itself, so they fall through to the general
        // failure words.
        return refusal.reason() != MediaSanitizerError::Reason::helperFailed
               && refusal.reason() != MediaSanitizerError::Reason::fileSystem;
    } catch (...) {
        return false;
    }
}

bool refusedAs(const std::exception_ptr& error, MediaSanitizerError::Reason reason)
{
    try {
        std::rethrow_exception(error);
    } catch (const MediaSanitizerError& refusal) {
        return refusal.reason() == reason;
    } catch (...) {
        return false;
    }
}

/// The owner's words for a failed sending, where there are any.
std::optional<QString> failureText(const std::exception_ptr& error)
{
    // A file that cannot be cleaned does not leave; the owner should know why nothing went.
    if (refusedAs(error, MediaSanitizerError::Reason::tooLarge))
        return tx("Usunięcie danych o miejscu i urządzeniu z tego pliku wymaga więcej pamięci lub czasu, niż "
                  "można na nie przeznaczyć, więc plik nie wyszedł.");
    // tooLarge would also pass this test, so it has to be checked first to keep its own words.
    if (refusedByCleaner(error))
        return tx("Nie da się usunąć z pliku danych o miejscu i urządzeniu, więc nie wyszedł.");
    return SendFailure::message(error);
}

} // namespace

Shipping::Shipping(OutboxPostbox& postbox, OutboxTargets& targets, Clock& clock, fs::path scratch, JpegMaker jpeg)
    : postbox_(postbox), targets_(targets), clock_(clock), scratch_(std::move(scratch)), jpeg_(std::move(jpeg))
{
}

// The pointer goes into list_ and is good only until the list changes, so it must not be kept
// across a co_await or a call to changed.
const Shipment* Shipping::find(const QUuid& id) const
{
    const auto found = std::ranges::find(list_, id, &Shipment::id);
    return found == list_.end() ? nullptr : &*found;
}

// Applies the change to the listed shipment and reports it with false, since the count stays the
// same. When the id is no longer listed nothing happens, which is what lets late results arrive
// after a removal.
template <class Change>
void Shipping::update(const QUuid& id, Change change)
{
    const auto found = std::ranges::find(list_, id, &Shipment::id);
    if (found == list_.end())
        return;
    change(*found);
    if (changed)
        changed(false);
}

bool Shipping::send(std::vector<Outgoing> files, const SendTarget& to)
{
    // Nothing has been added to the list at this point, so a refusal leaves no trace and calls no
    // callback.
    if (files.empty() || !to.card.canReceive() || targets_.isWaiting(to))
        return false;
    start(Shipment{QUuid::createUuid(), std::move(files), to, std::nullopt,
                   Shipment::Phase::of(Shipment::Phase::Case::encrypting)});
    return true;
}

void Shipping::start(Shipment shipment)
{
    // The list gets a copy; the local shipment is still needed below for its id, files and target,
    // and is later moved into ship().
    list_.insert(list_.begin(), shipment);
    trim();
    if (changed)
        changed(true);
    // The shipment is already listed, so the failure shows up there instead of the sending
    // vanishing silently.
    if (!postbox_.sender()) {
        update(shipment.id, [](Shipment& s) { s.phase = Shipment::Phase::failed(); });
        return;
    }
    std::vector<ShareSource> sources;
    sources.reserve(shipment.files.size());
    for (const Outgoing& item : shipment.files)
        sources.push_back(
            {item.url,
             item.kind == ItemKind::text ? tx("Tekst.txt") : QString::fromStdString(item.url.filename().string()),
             item.kind});
    // A person's routes begin with the card already tried first; it is not tried twice.
    std::vector<DeviceCard> cards{shipment.target.card};
    // Cards that cannot receive are left out too. With card A and routes A, B, C where B cannot
    // receive, the tried order is A, C.
    for (const DeviceCard& card : shipment.target.routes)
        if (card.canReceive() && !(card.pub == shipment.target.card.pub && card.box == shipment.target.card.box))
            cards.push_back(card);
    // The account is read now and travels with the coroutine, so a switch of accounts during the
    // waits does not change who sends. The other arguments are moved in and owned by the coroutine
    // as well.
    scope_.spawn(ship(std::move(shipment), std::move(sources), std::move(cards), postbox_.activeAccount()));
}

// Drops the oldest settled shipments until at most `keep` are left. Active ones are not dropped,
// so with 21 active shipments the list stays at 21.
void Shipping::trim()
{
    while (list_.size() > keep) {
        const auto oldest =
            std::find_if(list_.rbegin(), list_.rend(), [](const Shipment& s) { return s.phase.settled(); });
        if (oldest == list_.rend())
            return;
        // Must come before the erase, because `parcel` refers into the element being removed.
        if (const auto& parcel = oldest->parcel)
            postbox_.settleUpload(parcel->share);
        // A reverse iterator's base() points one element past it, so stepping on by one first
        // gives the forward iterator to the same shipment.
        list_.erase(std::next(oldest).base());
    }
}

// Replaces photos by their JPEG copies where the maker gives one; other sources, and photos it
// gives nothing for, go on unchanged. The copies live in `folder`, which must therefore outlast
// the sending.
Task<std::vector<ShareSource>> Shipping::jpegSources(std::vector<ShareSource> sources, fs::path folder)
{
    fs::create_directories(folder);
    for (auto& source : sources) {
        if (source.kind != ItemKind::photo || !jpeg_)
            continue;
        if (auto copy = co_await jpeg_(source.url, source.name, folder))
            source = {copy->first, copy->second, ItemKind::photo};
    }
    co_return sources;
}

// Makes the parcel and records the outcome. Exceptions from preparing and sending are kept in
// `error`, so the scratch folder is removed on success and failure alike before either is handled.
Task<void> Shipping::ship(Shipment shipment, std::vector<ShareSource> sources, std::vector<DeviceCard> cards,
                          std::optional<RelayAccount> account)
{
    // A fresh name for each sending keeps two that run at once from deleting each other's copies.
    const fs::path folder = scratch_ / ("jpg-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    const SendTarget& target = shipment.target;
    std::optional<SentParcel> parcel;
    std::exception_ptr error;
    try {
        if (target.isAgent)
            sources = co_await jpegSources(std::move(sources), folder);
        const QString title = shipment.files.size() == 1 ? shipment.files.front().title()
                                                         : tx("%lld rzeczy", qint64(shipment.files.size()));
        for (std::size_t i = 0; i < cards.size() && !parcel; ++i) {
            // Asked for again in each round, since the sender may have changed or gone during the
            // previous wait.
            ParcelSender* sender = postbox_.sender();
            if (!sender)
                throw ParcelSenderError(ParcelSenderError::Case::cannotReceive);
            std::exception_ptr attempt;
            try {
                parcel = co_await sender->send(sources, cards[i], title, target.isPersonOrAgent(), account,
                                               std::nullopt, std::nullopt, [](double) {});
            } catch (...) {
                attempt = std::current_exception();
            }
            if (!attempt)
                break;
            // Only an unknown mailbox leads on to the next card; any other error ends the
            // attempts. With three cards all gone, the first two are skipped and the third's error
            // is rethrown and reported.
            if (isRecipientGone(attempt) && i + 1 < cards.size()) {
                log.notice("skrzynka odbiorcy nieznana, próbuję następnego urządzenia");
                continue;
            }
            std::rethrow_exception(attempt);
        }
    } catch (...) {
        error = std::current_exception();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    if (parcel) {
        // The shipment may have been removed during the waits above.
        if (find(shipment.id)) {
            update(shipment.id, [&](Shipment& s) {
                s.parcel = parcel;
                s.phase = Shipment::Phase::of(Shipment::Phase::Case::sending);
            });
            // The upload may have failed before the shipment carried its parcel, when
            // uploadFailed() could not yet find it by share. The recorded failure is therefore
            // replayed here.
            if (postbox_.uploadFailures().contains(parcel->share))
                uploadFailed(parcel->share);
            watchIfNeeded();
        } else {
            // remove() saw no parcel at that time and so could not withdraw it; it falls to this
            // branch.
            postbox_.settleUpload(parcel->share);
            if (ParcelSender* sender = postbox_.sender())
                co_await sender->withdraw(*parcel);
        }
        co_return;
    }
    if (!error)
        co_return;
    // An agent that is gone is noted with the present box and time, and gets words of its own
    // instead of those of failureText().
    if (isRecipientGone(error) && target.isAgent) {
        if (const auto box = postbox_.box())
            postbox_.noteAgentGone(target.id, *box, clock_.now());
        update(shipment.id,
               [](Shipment& s) { s.phase = Shipment::Phase::failed(tx("Agent odłączył się w terminalu.")); });
        co_return;
    }
    log.error("wysyłka nie wyszła: %1", SendFailure::logReason(error));
    update(shipment.id, [&](Shipment& s) { s.phase = Shipment::Phase::failed(failureText(error)); });
}

void Shipping::withdrawLater(SentParcel parcel)
{
    ParcelSender* sender = postbox_.sender();
    if (!sender)
        return;
    // The sender and parcel are parameters, not captures: parameters are kept in the coroutine's
    // frame, while captures would die with the temporary lambda at the first suspension.
    scope_.spawn([](ParcelSender* sender, SentParcel parcel) -> Task<void> {
        co_await sender->withdraw(std::move(parcel));
    }(sender, std::move(parcel)));
}

// Sends the same files under a new id to the target as targets_ gives it now, then removes the old
// entry. A target that is waiting leaves the old entry untouched.
void Shipping::retry(const Shipment& old)
{
    if (targets_.isWaiting(old.target)) {
        log.notice("ponowienie: osoba czeka na „Zgadza się”, wysyłka zostaje na liście");
        return;
    }
    start(Shipment{QUuid::createUuid(), old.files, targets_.current(old.target), std::nullopt,
                   Shipment::Phase::of(Shipment::Phase::Case::encrypting)});
    remove(old);
}

// Takes the shipment off the list and ends its upload. A parcel not yet received is withdrawn,
// even when its phase is failed; without a parcel, a ship() still running finds the entry gone and
// does the withdrawing.
void Shipping::remove(const Shipment& shipment)
{
    const auto before = list_.size();
    std::erase_if(list_, [&](const Shipment& s) { return s.id == shipment.id; });
    if (changed)
        changed(list_.size() != before);
    if (!shipment.parcel)
        return;
    postbox_.settleUpload(shipment.parcel->share);
    if (shipment.phase.which != Shipment::Phase::Case::received)
        withdrawLater(*shipment.parcel);
}

void Shipping::uploadFailed(const QString& share)
{
    const auto found =
        std::ranges::find_if(list_, [&](const Shipment& s) { return s.parcel && s.parcel->share == share; });
    // A failure for an unknown share or an already settled shipment changes nothing.
    if (found == list_.end() || !found->phase.active())
        return;
    log.error("wgrywanie stanęło");
    // Copied out, because update() calls changed, after which `found` may no longer be valid.
    const SentParcel parcel = *found->parcel;
    update(found->id, [](Shipment& s) { s.phase = Shipment::Phase::failed(); });
    postbox_.settleUpload(share);
    withdrawLater(parcel);
}

QString Shipping::phaseText(const Shipment& shipment) const
{
    switch (shipment.phase.which) {
    case Shipment::Phase::Case::encrypting:
        return tx("Szyfruję…");
    case Shipment::Phase::Case::sending: {
        double progress = 0;
        if (shipment.parcel) {
            const auto& table = postbox_.uploadProgress();
            // A share without an entry counts as 0%.
            if (const auto found = table.find(shipment.parcel->share); found != table.end())
                progress = found->second;
        }
        if (progress >= 1)
            return tx("W drodze");
        // Rounded down, so 0.999 shows 99 and the display never reaches 100 before the text above
        // takes over; negative progress shows 0.
        return tx("Wysyłam %lld%", qint64(std::floor(std::max(0.0, progress) * 100)));
    }
    case Shipment::Phase::Case::onTheWay:
        return tx("W drodze");
    case Shipment::Phase::Case::received:
        return tx("Odebrano");
    case Shipment::Phase::Case::failed:
        break;
    }
    return tx("Nie doszło");
}

// ---- Watch

bool Shipping::anyWatched() const
{
    return std::ranges::any_of(list_, &Shipment::watched);
}

// Hiding cancels the loop and clears its handle, so showing again can start a new one at once.
void Shipping::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (visible) {
        watchIfNeeded();
    } else {
        watcher_.cancel();
        watcher_ = {};
    }
}

// May be called at any time: it starts a loop only when visible, none is running and some shipment
// is worth asking about.
void Shipping::watchIfNeeded()
{
    if (!visible_ || watcher_.running() || !anyWatched())
        return;
    ++watchGeneration_;
    watcher_ = scope_.spawn(watch(watchGeneration_));
}

Task<void> Shipping::watch(std::int64_t generation)
{
    while (visible_ && anyWatched()) {
        co_await refresh();
        // Checked again after the wait, so the loop ends at once when the last watched shipment
        // settled instead of sleeping one more interval.
        if (!visible_ || !anyWatched())
            break;
        co_await clock_.sleep(watchEvery);
    }
    // A loop that was cancelled and replaced must not clear the handle of its successor. If loop 1
    // ends after loop 2 began, the generations differ and watcher_ stays.
    if (watchGeneration_ == generation)
        watcher_ = {};
}

Task<void> Shipping::refresh()
{
    if (!postbox_.sender())
        co_return;
    // Iterated as a copy, since list_ may be changed while the relay is asked.
    const std::vector<Shipment> copy = list_;
    for (const Shipment& shipment : copy) {
        if (!shipment.watched())
            continue;
        ParcelSender* sender = postbox_.sender();
        if (!sender)
            co_return;
        std::optional<ParcelState> state;
        std::exception_ptr error;
        try {
            state = co_await sender->state(*shipment.parcel);
        } catch (const RelayAPIError& refusal) {
            // A parcel the relay does not know is treated as expired, so the shipment fails
            // instead of being asked about forever. Other errors are only logged, and the phase
            // stays for the next round.
            if (refusal.which() == RelayAPIError::Case::notFound)
                state = ParcelState::expired;
            else
                error = std::current_exception();
        } catch (...) {
            error = std::current_exception();
        }
        if (state)
            apply(*state, shipment.id);
        else
            log.notice("stan paczki nieznany: %1", SendFailure::logReason(error));
    }
}

void Shipping::apply(ParcelState state, const QUuid& id)
{
    const Shipment* shipment = find(id);
    // The shipment may have been removed or settled while the relay answered; a settled phase is
    // never reopened.
    if (!shipment || !shipment->phase.active())
        return;
    // Copied before update(), whose callback may change the list and leave `shipment` dangling.
    const std::optional<SentParcel> parcel = shipment->parcel;
    using Case = Shipment::Phase::Case;
    switch (state) {
    case ParcelState::uploading:
        // Both this state and waiting leave the shipment active and return before the upload is
        // settled.
        return;
    case ParcelState::waiting:
        update(id, [](Shipment& s) { s.phase = Shipment::Phase::of(Case::onTheWay); });
        return;
    case ParcelState::received:
        update(id, [](Shipment& s) { s.phase = Shipment::Phase::of(Case::received); });
        break;
    case ParcelState::rejected:
    case ParcelState::abandoned:
    case ParcelState::expired:
        update(id, [](Shipment& s) { s.phase = Shipment::Phase::failed(); });
        break;
    }
    if (parcel)
        postbox_.settleUpload(parcel->share);
}

} // namespace plivok
