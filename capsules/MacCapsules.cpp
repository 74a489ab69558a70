/*
 * Unlocking, waking, the alarm, the idle watch and the phone's "now" command all lead to land(),
 * which asks the store what is due, passes it to onDue and then settles each record by what is
 * left on disk. It ends in recheck(), which derives the alarm and the idle watch afresh from the
 * stored records. Presence is kept in two flags and in breaks_, and these must be brought up to
 * date before land() runs, since the store judges by them. retryAt_ carries a failed landing over
 * to the next try.
 */
#include "capsules/MacCapsules.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "platform/IdleTime.h"
#include "platform/Power.h"
#include "platform/ScreenLock.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <set>

namespace plivok {

namespace {

constexpr Log log{"kapsuly"};

UnixTime later(UnixTime at, Duration by)
{
    return UnixTime{at.seconds + std::chrono::duration<double>(by).count()};
}

} // namespace

MacCapsules::MacCapsules(std::filesystem::path folder, Clock& clock, Desk desk, QObject* parent)
    : QObject(parent), store_(std::move(folder)), clock_(clock), desk_(std::move(desk))
{
    if (!desk_.asleepSoFar)
        desk_.asleepSoFar = &Power::timeAsleep;
    asleepBase_ = desk_.asleepSoFar();
    // Set before the first store operation, so that records refused during start are logged too.
    store_.onRefused = [](const QString& folder, const QString& why) {
        log.warning("zapis kapsuły %1 pominięty: %2", folder, why);
    };
    std::error_code ignored;
    std::filesystem::create_directories(store_.folder(), ignored);
    store_.cleanUp(now(), staleAge);

    if (desk_.screen) {
        screenLocked_ = desk_.screen->locked();
        connect(desk_.screen, &ScreenLock::changed, this, [this](bool locked) {
            screenLocked_ = locked;
            noteScreenState();
        });
    }
    if (desk_.power) {
        asleep_ = desk_.power->asleep();
        connect(desk_.power, &Power::goingToSleep, this, &MacCapsules::goingToSleep);
        connect(desk_.power, &Power::wokeUp, this, &MacCapsules::wokeUp);
    }
    if (!present())
        breaks_.lock(now());
    // Only sets the alarm, as onDue is still the empty default while the constructor runs. A timed
    // capsule already overdue then lands through the alarm, about 0.05 seconds later.
    recheck();
}

MacCapsules::~MacCapsules() = default;

UnixTime MacCapsules::now() const
{
    return UnixTime::from(clock_.now());
}

void MacCapsules::goingToSleep()
{
    // Without a delay of the sleep this may come only after waking; the time spent suspended since
    // the last reading then tells when the absence began.
    const auto asleep = desk_.asleepSoFar();
    // Example: with a base of 100 s and a reading of 700 s, the machine was suspended for 600 s,
    // so a call at 12:10 dates the absence from 12:00. When the call comes before the sleep the
    // difference is 0 and the absence starts now.
    const auto slept = std::max(asleep - asleepBase_, std::chrono::nanoseconds{0});
    asleepBase_ = asleep;
    asleep_ = true;
    breaks_.lock(UnixTime{now().seconds - std::chrono::duration<double>(slept).count()});
}

void MacCapsules::wokeUp()
{
    // Takes the finished sleep into the base; otherwise the next goingToSleep() would count it
    // again and date that absence too early.
    asleepBase_ = desk_.asleepSoFar();
    asleep_ = false;
    noteScreenState();
}

void MacCapsules::noteScreenState()
{
    const auto at = now();
    if (!present()) {
        breaks_.lock(at);
        return;
    }
    // The absence has to be closed first, because due() reads breaks_ to decide which sit capsules
    // land.
    breaks_.unlock(at);
    land(at);
}

void MacCapsules::recheck()
{
    // The alarm is rebuilt from nothing on each call, so one set for a capsule since removed
    // cannot linger.
    alarm_.cancel();
    const auto at = now();
    std::vector<CapsuleRecord> complete = store_.list();
    std::erase_if(complete, [](const CapsuleRecord& record) { return !record.isComplete(); });

    // A sit capsule's time plays no part in its landing, so it sets no alarm. A time already past sets
    // none while the owner is away either: the return runs the landing.
    std::optional<double> next;
    for (const auto& record : complete) {
        if (record.sit || !record.at)
            continue;
        double when = *record.at;
        // A capsule that is overdue but failed to land waits for the retry instead of setting an
        // immediate alarm again and again.
        if (retryAt_)
            when = std::max(when, retryAt_->seconds);
        if (!present() && when <= at.seconds)
            continue;
        next = next ? std::min(*next, when) : when;
    }
    // Sit capsules were skipped above, so one left behind gets its retry alarm here.
    if (retryAt_ && present() && !complete.empty())
        next = next ? std::min(*next, retryAt_->seconds) : retryAt_->seconds;
    if (next) {
        // A capsule two hours ahead is 7200 s off, so the alarm is set for 900 s. land() then
        // finds nothing due and recheck() sets the next stretch. The extra 0.05 s below keeps the
        // alarm from firing just short of the opening time.
        const double ahead = std::clamp(*next - at.seconds, 0.0, std::chrono::duration<double>(alarmReach).count());
        const auto wake = clock_.now()
                          + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::duration<double>(ahead + 0.05));
        alarm_ = clock_.at(wake, [self = QPointer(this)] {
            if (self)
                self->land(self->now());
        });
    }

    const bool sitWaits = std::ranges::any_of(complete, &CapsuleRecord::sit);
    if (sitWaits && desk_.idle) {
        // A running watch is left alone; restarting it on each recheck would put off its next
        // reading.
        if (!idleWatch_.running())
            idleWatch_ = scope_.spawn(watchIdle());
    } else if (idleWatch_.running()) {
        idleWatch_.cancel();
        idleWatch_ = {};
        // Nobody sees this absence end any more; a return found later would be one that never was.
        breaks_.dropIdle();
    }
}

Task<void> MacCapsules::watchIdle()
{
    for (;;) {
        co_await clock_.sleep(idlePoll);
        // Taken before update() so that the step from away to back shows. Only that step lands
        // capsules, not each reading that finds the owner active.
        const bool wasAway = breaks_.isAway();
        const std::optional<double> idle = co_await desk_.idle->seconds();
        if (!idle)
            continue; // not known is not the same as active
        const auto at = now();
        breaks_.update(at, *idle);
        if (wasAway && !breaks_.isAway())
            land(at);
    }
}

void MacCapsules::land(UnixTime at)
{
    bool leftBehind = false;
    for (const auto& record : store_.due(at, present(), breaks_)) {
        std::vector<CapsuleStore::Item> items;
        std::vector<std::int64_t> indexes;
        const auto all = store_.items(record);
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::error_code error;
            // Looks at the entry itself without following a link, so a dangling link still counts
            // as an item that is there.
            if (std::filesystem::symlink_status(all[i].second, error).type() == std::filesystem::file_type::not_found)
                continue; // gone in an earlier landing whose record could not be rewritten
            items.push_back(all[i]);
            indexes.push_back(record.files[i].index);
        }
        log.notice("kapsuła ląduje: %1 rzeczy", qint64(record.files.size()));
        try {
            onDue(record, items);
        } catch (const std::exception& error) {
            log.error("kapsuła nie wylądowała cała: %1", QString::fromUtf8(error.what()));
        }
        // The disk decides what has landed, not whether onDue returned or threw. If three files
        // were due and only the second is still there, the first and third are forgotten and the
        // second waits for the retry.
        std::vector<std::int64_t> landed;
        for (const auto& file : record.files) {
            std::error_code error;
            const auto where = store_.folder() / record.id.toStdString() / file.path.toStdString();
            if (std::filesystem::symlink_status(where, error).type() == std::filesystem::file_type::not_found)
                landed.push_back(file.index);
        }
        if (landed.size() == record.files.size()) {
            store_.remove(record.id);
            // A capsule whose folder would not go is still due; it waits for the retry like any other.
            std::error_code error;
            if (std::filesystem::symlink_status(store_.folder() / record.id.toStdString(), error).type()
                != std::filesystem::file_type::not_found)
                leftBehind = true;
        } else {
            store_.forget(record.id, landed);
            leftBehind = true;
        }
    }
    // A landing without leftovers clears only a retry time already reached; an earlier one leaves
    // it in place for the capsules still waiting on it.
    if (leftBehind)
        retryAt_ = later(at, retryDelay);
    else if (retryAt_ && retryAt_->seconds <= at.seconds)
        retryAt_.reset();
    recheck();
}

bool MacCapsules::keep(const ReceivedItem& item, const CapsuleTerm& term)
{
    if (!item.file)
        return false;
    try {
        store_.keep(*item.file, item.header, term, now());
    } catch (const std::exception& error) {
        log.error("kapsuła odrzucona: %1", QString::fromUtf8(error.what()));
        return false;
    }
    // The alarm and the idle watch belong to the main thread and this may run on another, so the
    // recheck is queued to the object's own thread.
    QMetaObject::invokeMethod(this, &MacCapsules::recheck, Qt::QueuedConnection);
    return true;
}

void MacCapsules::keep(const ReceivedParcel& parcel)
{
    if (!parcel.capsule)
        throw CapsuleStoreError(CapsuleStoreError::Case::badTerm);
    const auto count = std::int64_t(parcel.items.size());
    for (std::int64_t i = 0; i < count; ++i) {
        const auto& item = parcel.items[std::size_t(i)];
        ItemHeader header;
        header.name = item.name;
        header.kind = item.kind;
        // A negative size becomes 0; cast directly, -1 would turn into the largest 64-bit value.
        header.size = std::uint64_t(std::max<std::int64_t>(item.size, 0));
        CapsuleTerm term = *parcel.capsule;
        // Index and count come from the place in the parcel, whatever the term held: three items
        // get 0, 1 and 2, each with a count of 3.
        term.index = i;
        term.count = count;
        store_.keep(item.url, header, term, now());
    }
    recheck();
}

PlivResponse MacCapsules::listReply() const
{
    PlivResponse reply;
    std::vector<CapsuleTerm> terms;
    // Incomplete capsules are listed too; there is no isComplete() filter as in recheck().
    for (const auto& record : store_.list())
        terms.push_back(record.term());
    reply.capsules = std::move(terms);
    return reply;
}

PlivResponse MacCapsules::answer(const std::optional<CapsuleCommand>& command)
{
    if (!command)
        return PlivResponse::failure(tx("Zaktualizuj Plivok na iPhonie"));
    switch (command->verb) {
    case CapsuleCommand::Verb::now:
        if (!command->capsule || !store_.openNow(*command->capsule))
            return PlivResponse::failure(tx("Tej kapsuły już nie ma"));
        // While the owner is away nothing lands here, but the record is already marked, so the
        // return lands it.
        land(now());
        break;
    case CapsuleCommand::Verb::cancel:
        if (command->capsule)
            store_.remove(*command->capsule);
        // The removed capsule may have been the reason for the alarm or the idle watch.
        recheck();
        break;
    case CapsuleCommand::Verb::list:
        break;
    }
    // Built after the command has run, so a capsule that has just landed whole or been cancelled
    // is no longer in the list.
    return listReply();
}

} // namespace plivok
